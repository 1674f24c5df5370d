#include "serial/CommPortNoBox.h"

#include "serial/SystemPorts.h"

#include <QLineEdit>

TCommPortNoBox::TCommPortNoBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // A typed text is a port choice, not a new list entry.
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TCommPortNoBox::userChangedText);
    connect(this, &QComboBox::textActivated, this, &TCommPortNoBox::userChangedText);
}

void TCommPortNoBox::RefreshPorts()
{
    const auto list = ListSystemPorts(devices_, sysfsTtyDir_);
    for (const auto& port : list.Ports) {
        addItem(QStringLiteral("COM%1").arg(port.Number));
        setItemData(count() - 1, QString::fromStdString(port.Device), Qt::ToolTipRole);
    }
    // The settings file's entries are listed all the same: "GET NG" speaks
    // only of the system's part.
    if (!list.SystemRead)
        setEditText(QStringLiteral("GET NG"));
    else
        setEditText(count() > 0 ? itemText(0) : QString());
}

bool TCommPortNoBox::TryRefreshPorts()
{
    try {
        RefreshPorts();
        return true;
    } catch (...) {
        return false;
    }
}

void TCommPortNoBox::setPortDevices(const PortDevices& devices)
{
    devices_ = devices;
}

void TCommPortNoBox::setSysfsTtyDir(const std::string& directory)
{
    sysfsTtyDir_ = directory;
}
