#pragma once
// An editable drop-down list of the serial ports the system offers, as
// "COM<n>" items with the device path as each item's tooltip; a USB
// adapter's item also says what it is ("COM33 — FT232R USB UART (A1B2C3)").
// Picking an item puts only its "COM<n>" into the edit field.
#include "serial/PortDevices.h"

#include <QComboBox>
#include <string>

class QFileSystemWatcher;
class QTimer;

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

    // Keeps the items in step with the plugs: whenever an entry of
    // `devFolder` appears or goes (inotify), the items are made again, the
    // edit field keeping its text.
    void FollowPlugs(const QString& devFolder = QStringLiteral("/dev"));
    // The items made again from the system's ports, not appended.
    void ReplacePorts();

signals:
    // The items were made again after a plug or an unplug.
    void portsReplaced();

    // Only the user's own changes: typing in the edit field or picking an
    // item. The program's assignments (RefreshPorts, setEditText,
    // setCurrentIndex) do not emit it, so a handler connected here never runs
    // for them. The box stays editable; its line edit is the one made here.
    void userChangedText(const QString& text);

private:
    void AppendPorts(bool& systemRead);
    void TakeChoice(int index);

    PortDevices devices_;
    std::string sysfsTtyDir_ = "/sys/class/tty";
    QFileSystemWatcher* plugs_ = nullptr;
    QTimer* settle_ = nullptr;
};
