/*
 * Drives a real combo box against a made-up tty class folder and compares its item texts, tool
 * tips and current text with what the folder holds. The first fixture lists fixed ports and
 * simulates keys to tell the user's changes from the program's. The second moves an adapter's
 * entry in and out of the folder and runs the event loop until the box has replaced its items. In
 * both, `userChanges` gathers what userChangedText reported.
 */
#include "serial/CommPortNoBox.h"
#include "serial_ports/FakeSysfs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

QStringList Items(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

QStringList ToolTips(const QComboBox& box)
{
    QStringList tips;
    for (int i = 0; i < box.count(); ++i)
        tips << box.itemData(i, Qt::ToolTipRole).toString();
    return tips;
}

void PressKey(QWidget* widget, int key, const QString& text = {})
{
    // sendEvent delivers at once, so the effect of the key can be checked right after the call,
    // without running an event loop.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

class CommPortNoBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These entries are expected as COM34, COM65 and COM1: the number follows from the kind of
        // device plus its index. They are added out of order, so a sorted list is not a matter of
        // luck.
        sysfs.AddDevice("ttyUSB1");
        sysfs.AddDevice("ttyACM0");
        sysfs.AddLegacyPort("ttyS0", 4);
        box.setSysfsTtyDir(sysfs.Path());
        QObject::connect(&box, &TCommPortNoBox::userChangedText,
                         [this](const QString& text) { userChanges << text; });
    }

    FakeSysfs sysfs;
    TCommPortNoBox box;
    QStringList userChanges;
};

} // namespace

TEST_F(CommPortNoBoxTest, ListsPortsByNumberWithTheirDevicesAsToolTipsAndShowsTheFirst)
{
    PortDevices devices;
    devices.set(40, "/dev/serial/by-id/press");
    box.setPortDevices(devices);
    EXPECT_TRUE(box.isEditable());
    EXPECT_TRUE(box.TryRefreshPorts());
    // Port 40 comes from the devices table and the others from the folder; both sources are merged
    // into one order by number.
    EXPECT_EQ(Items(box), (QStringList{"COM1", "COM34", "COM40", "COM65"}));
    EXPECT_EQ(ToolTips(box), (QStringList{"/dev/ttyS0", "/dev/ttyUSB1", "/dev/serial/by-id/press", "/dev/ttyACM0"}));
    EXPECT_EQ(box.currentText(), "COM1");
}

TEST_F(CommPortNoBoxTest, RefreshingTwiceListsEveryPortTwiceAndShowsTheFirstItem)
{
    box.RefreshPorts();
    // Moves the text away from the first item, so that the return to COM1 must come from the
    // second refresh.
    box.setEditText("COM65");
    box.RefreshPorts();
    EXPECT_EQ(Items(box), (QStringList{"COM1", "COM34", "COM65", "COM1", "COM34", "COM65"}));
    EXPECT_EQ(box.currentText(), "COM1");
}

TEST_F(CommPortNoBoxTest, UnreadableSystemListShowsGetNgAndStillListsTheDevicesEntries)
{
    box.RefreshPorts();
    box.setSysfsTtyDir(sysfs.Path() + "/missing");
    // Still reports success: an unreadable folder shows in the text, not in the return value.
    EXPECT_TRUE(box.TryRefreshPorts());
    EXPECT_EQ(box.currentText(), "GET NG");
    EXPECT_EQ(Items(box), (QStringList{"COM1", "COM34", "COM65"}));

    PortDevices devices;
    devices.set(40, "/dev/serial/by-id/press");
    devices.set(7, "unit-line", "/opt/quenmark");
    box.setPortDevices(devices);
    EXPECT_TRUE(box.TryRefreshPorts());
    EXPECT_EQ(box.currentText(), "GET NG");
    // This refresh adds to the items already there, so COM7 and COM40 follow COM65. The order by
    // number holds only among the newly added ones, whatever order they were set in.
    EXPECT_EQ(Items(box), (QStringList{"COM1", "COM34", "COM65", "COM7", "COM40"}));
    EXPECT_EQ(ToolTips(box).mid(3), (QStringList{"/opt/quenmark/unit-line", "/dev/serial/by-id/press"}));
}

TEST(CommPortNoBox, NoPortsGivesNoItemsAndAnEmptyText)
{
    FakeSysfs sysfs;
    // A virtual console is in the tty class too but is no serial port, so it must not be listed.
    sysfs.AddDevice("tty0");
    TCommPortNoBox box;
    // Text from before the refresh must not survive when there is no first item to show.
    box.setEditText("COM3");
    box.setSysfsTtyDir(sysfs.Path());
    box.RefreshPorts();
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentText(), "");
}

TEST_F(CommPortNoBoxTest, ProgramChangesOfTheTextDoNotCountAsTheUsers)
{
    box.RefreshPorts();
    // Each step changes the text by a different way: free text, another item and the error text.
    // None may reach userChangedText.
    box.setEditText("COM12");
    box.setCurrentIndex(2);
    box.setSysfsTtyDir(sysfs.Path() + "/missing");
    box.RefreshPorts();
    EXPECT_TRUE(userChanges.isEmpty()) << userChanges.join(",").toStdString();
}

TEST_F(CommPortNoBoxTest, TypingInTheBoxCountsAsTheUsersChange)
{
    box.RefreshPorts();
    // With the old text selected the digit replaces it; otherwise "7" would be added to "COM1".
    box.lineEdit()->selectAll();
    PressKey(box.lineEdit(), Qt::Key_7, "7");
    EXPECT_EQ(userChanges, QStringList{"7"});
    EXPECT_EQ(box.currentText(), "7");
}

TEST_F(CommPortNoBoxTest, PickingAnItemCountsAsTheUsersChange)
{
    box.RefreshPorts();
    // Down moves from COM1, the first item, to the next one, as a user picking from the box would.
    PressKey(&box, Qt::Key_Down);
    EXPECT_EQ(userChanges, QStringList{"COM34"});
    EXPECT_EQ(box.currentText(), "COM34");
    EXPECT_EQ(Items(box).size(), 3);
}

namespace {

// The box on a sysfs tree captured in the test virtual machine and a device
// folder of the test's, where adapters are plugged in and pulled out.
class PortListFollowingPlugs : public ::testing::Test {
protected:
    void SetUp() override
    {
        sysfs.LoadTree("ftdi-and-uarts.tree");
        // The folder has to exist before FollowPlugs is pointed at it.
        std::filesystem::create_directories(dev);
        // Pulled out until the test plugs it in.
        std::filesystem::rename(classTty() / "ttyUSB0", away());
        box.setSysfsTtyDir(sysfs.Path());
        QObject::connect(&box, &TCommPortNoBox::userChangedText, [this](const QString& text) { userChanges << text; });
    }

    std::filesystem::path classTty() const { return sysfs.Path(); }
    std::filesystem::path away() const { return std::filesystem::path(sysfs.RootPath()) / "away"; }

    void plugIn()
    {
        // The class entry moves first and the device file follows. FollowPlugs is given the device
        // folder, so when a change shows there, the entry describing the adapter is already in
        // place; pulling out keeps the same order.
        std::filesystem::rename(away(), classTty() / "ttyUSB0");
        std::ofstream(dev / "ttyUSB0") << "";
    }
    void pullOut()
    {
        std::filesystem::rename(classTty() / "ttyUSB0", away());
        std::filesystem::remove(dev / "ttyUSB0");
    }
    // Handles events until the box made its items again; the limit only
    // keeps a broken build from hanging.
    bool waitForReplacedItems()
    {
        // Created after the plug or pull, yet it misses nothing as long as the box learns of the
        // change through events: none are handled before wait runs the loop.
        QSignalSpy replaced(&box, &TCommPortNoBox::portsReplaced);
        return replaced.wait(static_cast<int>(std::chrono::milliseconds(SafetyLimitOfBox).count()));
    }

    static constexpr std::chrono::seconds SafetyLimitOfBox{10};
    FakeSysfs sysfs;
    TemporaryFolder folder;
    // Built from `folder`, so it must be declared after it. The box comes later still and is
    // destroyed before the folders it looks at vanish.
    std::filesystem::path dev = std::filesystem::path(folder.Path()) / "dev";
    TCommPortNoBox box;
    QStringList userChanges;
};

} // namespace

TEST_F(PortListFollowingPlugs, AnAdapterPluggedInAppearsWithWhatItIsAndGoesWhenPulledOut)
{
    box.RefreshPorts();
    box.FollowPlugs(QString::fromStdString(dev.string()));
    EXPECT_EQ(Items(box), (QStringList{"COM1", "COM2"}));
    // Picks an item other than the first, so that a replacement which fell back to COM1 would be
    // noticed.
    box.setEditText("COM2");

    plugIn();
    ASSERT_TRUE(waitForReplacedItems());
    // Here the items are replaced: the old two appear once, unlike after a second RefreshPorts,
    // which would list them again.
    EXPECT_EQ(Items(box), (QStringList{"COM1", "COM2", "COM33 — QEMU USB SERIAL (A1B2C3)"}));
    EXPECT_EQ(ToolTips(box).constLast(), "/dev/ttyUSB0");
    EXPECT_EQ(box.currentText(), "COM2") << "the choice stays as it was";
    EXPECT_TRUE(userChanges.isEmpty());

    pullOut();
    ASSERT_TRUE(waitForReplacedItems());
    EXPECT_EQ(Items(box), (QStringList{"COM1", "COM2"}));
}

TEST_F(PortListFollowingPlugs, PickingADescribedAdapterChoosesItsPortNumberOnly)
{
    plugIn();
    box.RefreshPorts();
    EXPECT_EQ(box.currentText(), "COM1");
    // Steps to COM2 so that one Down lands on the adapter. This step is the program's, so it
    // leaves no entry in `userChanges`.
    box.setCurrentIndex(1);
    PressKey(&box, Qt::Key_Down);
    // The item text also holds the digits of "A1B2C3"; only the number in front of the description
    // may reach the text and the signal.
    EXPECT_EQ(userChanges, QStringList{"COM33"}) << "not the digits of the description";
    EXPECT_EQ(box.currentText(), "COM33");
}

TEST_F(PortListFollowingPlugs, AnEntryNamingAnAdapterByIdentityShowsItAndTheDeviceItHasNow)
{
    plugIn();
    PortDevices devices;
    // The last part is the serial number that the item shows in brackets. The entry names no
    // device path, so the path in the tool tip has to be looked up.
    devices.set(7, "usb:0403:6001:A1B2C3");
    // Points the lookup at the test's folders, so the result doesn't depend on the adapters of the
    // machine running it.
    devices.setSystemFolders({.sysfs = sysfs.RootPath(), .dev = dev.string()});
    box.setPortDevices(devices);
    box.RefreshPorts();
    // Stops here if the list is too short, as the next checks read the item at index 2: COM7,
    // after COM1 and COM2.
    ASSERT_GE(box.count(), 3);
    EXPECT_EQ(box.itemText(2), "COM7 — QEMU USB SERIAL (A1B2C3)");
    EXPECT_EQ(box.itemData(2, Qt::ToolTipRole).toString().toStdString(), (dev / "ttyUSB0").string());
}
