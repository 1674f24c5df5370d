#pragma once
// An editable drop-down list of the serial ports the system offers, as
// "COM<n>" items with the device path as each item's tooltip.
#include "serial/PortDevices.h"

#include <QComboBox>
#include <string>

class TCommPortNoBox : public QComboBox {
    Q_OBJECT

public:
    explicit TCommPortNoBox(QWidget* parent = nullptr);

    // Appends the ports of ListSystemPorts (ordered by number) to the items,
    // then shows the first item in the edit field (empty when there are no
    // items). Items already there stay: calling it twice lists every port
    // twice. When the system's port list cannot be read, the settings file's
    // entries are still appended, but the text becomes "GET NG".
    void RefreshPorts();

    // RefreshPorts with every exception swallowed: false when one escaped.
    bool TryRefreshPorts();

    void setPortDevices(const PortDevices& devices);
    void setSysfsTtyDir(const std::string& directory);

signals:
    // Only the user's own changes: typing in the edit field or picking an
    // item. The program's assignments (RefreshPorts, setEditText,
    // setCurrentIndex) do not emit it, so a handler connected here never runs
    // for them. The box stays editable; its line edit is the one made here.
    void userChangedText(const QString& text);

private:
    PortDevices devices_;
    std::string sysfsTtyDir_ = "/sys/class/tty";
};
