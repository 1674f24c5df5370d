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
    const auto ports = ListSystemPorts(devices_, sysfsTtyDir_);
    if (!ports) {
        setEditText(QStringLiteral("GET NG"));
        return;
    }
    for (const auto& port : *ports) {
        addItem(QStringLiteral("COM%1").arg(port.Number));
        setItemData(count() - 1, QString::fromStdString(port.Device), Qt::ToolTipRole);
    }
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
