#include "serial/CommPortNoBox.h"

#include "serial/SystemPorts.h"
#include "serial/UsbAdapters.h"

#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <map>

namespace {

// An adapter's node and its sysfs entries appear one after the other: the
// list is made once they are all there.
constexpr int SettleMs = 100;

// What each USB adapter is, by its device's name ("ttyUSB0").
std::map<std::string, std::string> AdapterDescriptions(const std::string& sysfsTtyDir)
{
    const auto sysfsRoot = std::filesystem::path(sysfsTtyDir).parent_path().parent_path();
    std::map<std::string, std::string> descriptions;
    for (const UsbAdapter& adapter : ListUsbAdapters({.sysfs = sysfsRoot.string()}))
        descriptions[std::filesystem::path(adapter.Device).filename().string()] = adapter.Description();
    return descriptions;
}

} // namespace

TCommPortNoBox::TCommPortNoBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // A typed text is a port choice, not a new list entry.
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TCommPortNoBox::userChangedText);
    connect(this, &QComboBox::activated, this, &TCommPortNoBox::TakeChoice);
}

void TCommPortNoBox::TakeChoice(int index)
{
    // The description's own digits ("FT232R") are no part of the port's number.
    const QString name = QStringLiteral("COM%1").arg(itemData(index, Qt::UserRole).toInt());
    setEditText(name);
    emit userChangedText(name);
}

void TCommPortNoBox::AppendPorts(bool& systemRead)
{
    const auto list = ListSystemPorts(devices_, sysfsTtyDir_);
    const auto descriptions = AdapterDescriptions(sysfsTtyDir_);
    for (const auto& port : list.Ports) {
        // An entry naming an adapter by identity shows the device it has now.
        const std::string found = devices_.pathOf(port.Number);
        const std::string device = found.empty() ? port.Device : found;
        const auto description = descriptions.find(std::filesystem::path(device).filename().string());
        QString text = QStringLiteral("COM%1").arg(port.Number);
        if (description != descriptions.end())
            text += QStringLiteral(" — ") + QString::fromStdString(description->second);
        addItem(text, port.Number);
        setItemData(count() - 1, QString::fromStdString(device), Qt::ToolTipRole);
    }
    systemRead = list.SystemRead;
}

void TCommPortNoBox::RefreshPorts()
{
    bool systemRead = true;
    AppendPorts(systemRead);
    // The settings file's entries are listed all the same: "GET NG" speaks
    // only of the system's part.
    if (!systemRead)
        setEditText(QStringLiteral("GET NG"));
    else
        setEditText(count() > 0 ? QStringLiteral("COM%1").arg(itemData(0, Qt::UserRole).toInt()) : QString());
}

void TCommPortNoBox::ReplacePorts()
{
    const QString chosen = currentText();
    clear();
    bool systemRead = true;
    AppendPorts(systemRead);
    setEditText(chosen);
    emit portsReplaced();
}

void TCommPortNoBox::FollowPlugs(const QString& devFolder)
{
    if (!plugs_) {
        plugs_ = new QFileSystemWatcher(this);
        settle_ = new QTimer(this);
        settle_->setSingleShot(true);
        settle_->setInterval(SettleMs);
        connect(plugs_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
        connect(settle_, &QTimer::timeout, this, &TCommPortNoBox::ReplacePorts);
    }
    plugs_->removePaths(plugs_->directories());
    plugs_->addPath(devFolder);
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
