// The port as the monitor core keeps it: opening, a lost device opened again
// once it is back, the unit's silence, and the end of a run.
#include "monitor/CoreFixture.h"

#include "serial/Comm.h"
#include "serial_ports/FakeSysfs.h"
#include "support/PseudoTerminal.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A link standing for the device node: it vanishes with an unplugged adapter
// and comes back, pointing at a new line, when it is plugged in again.
void PointLink(const QString& link, const std::string& target)
{
    // The old link goes first because QFile::link does not replace a name that exists. On first
    // use there is nothing to remove, so that result is ignored. A failed assertion here returns
    // from this helper and not from the test that called it.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(QString::fromStdString(target), link));
}

} // namespace

TEST_F(CoreFixture, APortThatOpensIsRecordedAndAFailedOneIsToo)
{
    PseudoTerminal line;
    StartOnDevice(7, QString::fromStdString(line.slavePath()));
    EXPECT_TRUE(core->PortOpened());
    EXPECT_EQ(HistoryTexts(), (QStringList{"System Started", "Comm Open Complete Port.7"}));
    EXPECT_TRUE(log.notices.contains(QStringLiteral("port_opened 7")));

    // The first core is destroyed and the notices are cleared, so the second start can be checked
    // against a full list of notices. Of the history only the last two texts are compared, as a
    // start writes other records before them.
    core.reset();
    log.notices.clear();
    StartOnDevice(8, temp.file(QStringLiteral("nothing-here")));
    EXPECT_FALSE(core->PortOpened());
    EXPECT_EQ(HistoryTexts().mid(HistoryTexts().size() - 2), (QStringList{QStringLiteral("Comm Open Error Port.8"),
                                                  QStringLiteral("Port.8 %1: no such device").arg(temp.file("nothing-here"))}));
    EXPECT_EQ(log.notices, (QStringList{QStringLiteral("started"), QStringLiteral("port_open_failed 8"),
                                        QStringLiteral("port_open_reason 8")}));
}

TEST_F(CoreFixture, AFailedOpeningIsFollowedByWhyWithTheErrorCodeOfItsRecord)
{
    PseudoTerminal line;
    // flock locks belong to an open file description, so this second descriptor shuts the core out
    // although both are in one process. LOCK_NB makes a lock that cannot be had fail at once
    // instead of hanging the test, and O_NOCTTY keeps the line from becoming the controlling
    // terminal.
    const int other = ::open(line.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    StartOnDevice(4, QString::fromStdString(line.slavePath()));
    EXPECT_FALSE(core->PortOpened());
    const QString why = QStringLiteral("Port.4 %1: in use by another program").arg(line.slavePath().c_str());
    EXPECT_EQ(HistoryTexts().constLast(), why);
    // HistoryTexts gives the texts alone, so the file itself is read to check the fields that
    // stand before the text in the last record.
    EXPECT_TRUE(temp.read(QStringLiteral("history.Log")).trimmed().split('\n').constLast().startsWith("0002,01,"));
    EXPECT_EQ(log.events.back().port, 4);

    // The retry after the other program let go opens, and says nothing more.
    ::close(other);
    EXPECT_TRUE(core->OpenCommPort());
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Comm Open Complete Port.4"));
}

TEST_F(CoreFixture, ABadPortNumberIsRecordedAndToldWithoutStoppingTheStart)
{
    Start("[Port]\nComm=300\n");
    EXPECT_EQ(core->Port(), 0);
    // 300 lies outside 0-255, so the core goes on with port 0. No device is named for it, which
    // adds the failed opening and its reason to the record about the setting. The start still
    // completes, with four records in all.
    EXPECT_EQ(HistoryTexts(), (QStringList{"System Started", "Comm=300 is not a port number", "Comm Open Error Port.0",
                                           "Port.0: names no device"}));
    EXPECT_EQ(log.notices.mid(0, 3), (QStringList{QStringLiteral("started"), QStringLiteral("settings_problem"),
                                                   QStringLiteral("problem: Comm=300 is not a port number (0-255); "
                                                                  "port 0 is used")}));
}

TEST_F(CoreFixture, ALostDeviceIsOpenedAgainOnceItIsBackAndItsReportsAreRecorded)
{
    const QString link = temp.file(QStringLiteral("unit-line"));
    // Held by pointer so that the line can be destroyed in the middle of the test, while the name
    // in the link stays the one the core was started with.
    auto first = std::make_unique<PseudoTerminal>();
    PointLink(link, first->slavePath());
    StartOnDevice(3, link);
    ASSERT_TRUE(core->PortOpened());

    // Closing the master hangs up the side the core holds, as a pulled adapter would. The loss has
    // to be noticed while waiting, since no Tick is called before the port counts as closed.
    first->closeMaster();
    ASSERT_TRUE(WaitFor([this] { return !core->PortOpened(); }));
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Comm Lost Port.3"));
    QFile::remove(link);
    first.reset();
    // Counted after the "Comm Lost" record, so a single record written by the three failed
    // attempts that follow would show as a difference.
    const int recordsWhileAway = HistoryTexts().size();
    for (int second = 0; second < 3; ++second) {
        AdvanceSeconds(1);
        core->Tick();
    }
    EXPECT_EQ(HistoryTexts().size(), recordsWhileAway) << "a missing device costs no records";

    PseudoTerminal second;
    PointLink(link, second.slavePath());
    core->Tick();
    EXPECT_TRUE(core->PortOpened());
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Comm Open Complete Port.3"));
    EXPECT_EQ(log.notices.constLast(), QStringLiteral("port_reopened 3"));

    // The bytes go through the new line and not straight into AssembleReceived, which shows that
    // the reopened port is really being read and not just marked as open.
    second.send(ExampleReport());
    EXPECT_TRUE(WaitFor([this] { return core->ReceivedCount() == 1; }));
}

TEST_F(CoreFixture, AnAdapterNamedByWhatItIsIsOpenedAgainUnderTheNameItComesBackWith)
{
    FakeSysfs sysfs;
    sysfs.LoadTree("two-ftdi.tree");
    const QString dev = temp.file(QStringLiteral("dev"));
    ASSERT_TRUE(QDir().mkpath(dev));
    // The folders are set before the start, so that the usb: identity is looked up in the test's
    // own tree and device folder and not in those of the machine.
    systemFolders = SystemFolders{.sysfs = sysfs.RootPath(), .dev = dev.toStdString()};
    auto first = std::make_unique<PseudoTerminal>();
    PointLink(dev + "/ttyUSB0", first->slavePath());
    StartOnDevice(33, QStringLiteral("usb:0403:6001:A1B2C3"));
    ASSERT_TRUE(core->PortOpened());

    // Unplugged: the device and its sysfs entry go.
    first->closeMaster();
    ASSERT_TRUE(WaitFor([this] { return !core->PortOpened(); }));
    // The entry is moved out of class/tty rather than deleted. The same entry can then return
    // under another name with its identity unchanged.
    const std::filesystem::path classTty = sysfs.RootPath() + "/class/tty";
    std::filesystem::rename(classTty / "ttyUSB0", sysfs.RootPath() + "/away");
    QFile::remove(dev + "/ttyUSB0");
    AdvanceSeconds(1);
    core->Tick();
    EXPECT_FALSE(core->PortOpened());

    // Another adapter takes the old name; ours comes back as ttyUSB2.
    PseudoTerminal other;
    // The old name now leads to a different line. A core that had remembered ttyUSB0 instead of
    // looking the identity up again would open this one.
    PointLink(dev + "/ttyUSB0", other.slavePath());
    PseudoTerminal second;
    PointLink(dev + "/ttyUSB2", second.slavePath());
    std::filesystem::rename(sysfs.RootPath() + "/away", classTty / "ttyUSB2");
    AdvanceSeconds(1);
    core->Tick();
    ASSERT_TRUE(core->PortOpened());
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Comm Open Complete Port.33"));
    // Sent through the line behind ttyUSB2. A count of 1 proves that the core opened that line and
    // not the one that took the name ttyUSB0, where nothing is sent.
    second.send(ExampleReport());
    EXPECT_TRUE(WaitFor([this] { return core->ReceivedCount() == 1; }));
}

TEST_F(CoreFixture, AnAdapterThatIsNotPluggedInSaysSoByItsIdentity)
{
    // No tree is loaded, so no adapter matches the identity and there is no device path to report.
    // The reason therefore names the port by the usb: text of the settings.
    FakeSysfs sysfs;
    systemFolders = SystemFolders{.sysfs = sysfs.RootPath(), .dev = temp.file(QStringLiteral("dev")).toStdString()};
    StartOnDevice(33, QStringLiteral("usb:0403:6001:A1B2C3"));
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("Port.33 usb:0403:6001:A1B2C3: no such device"));
}

TEST_F(CoreFixture, APortThatCouldNotBeOpenedAtStartIsOpenedOnceItAppearsUnlessSwitchedOff)
{
    for (const bool autoReopen : {true, false}) {
        SCOPED_TRACE(autoReopen ? "AutoReopen=1" : "AutoReopen=0");
        const QString link = temp.file(QStringLiteral("late-line"));
        // The first round leaves its link behind. It is removed so that the second round also
        // starts with no device under that name.
        QFile::remove(link);
        StartOnDevice(4, link, autoReopen ? "" : "AutoReopen=0\n");
        ASSERT_FALSE(core->PortOpened());
        PseudoTerminal line;
        PointLink(link, line.slavePath());
        core->Tick();
        EXPECT_EQ(core->PortOpened(), autoReopen);
        // The core goes while the line still exists: the line ends with this round of the loop,
        // whereas the core is a member of the fixture and would outlive it.
        core.reset();
    }
}

TEST_F(CoreFixture, SilenceIsRecordedOnceAndTheReportThatEndsItToo)
{
    PseudoTerminal line;
    StartOnDevice(2, QString::fromStdString(line.slavePath()));
    // Handed straight to the core, this report sets the moment from which silence is counted. The
    // clock is then moved by hand: at 4 seconds nothing is called, at 5 silence begins.
    core->AssembleReceived(ExampleReport());
    AdvanceSeconds(4);
    core->Tick();
    EXPECT_FALSE(core->Silent()) << "four seconds are not yet five";

    AdvanceSeconds(1);
    core->Tick();
    // At 15 seconds the unit is still silent. This second Tick past the limit must not add another
    // record, which is why exactly one "No Report 5s" is expected below.
    AdvanceSeconds(10);
    core->Tick();
    EXPECT_TRUE(core->Silent());
    EXPECT_EQ(HistoryTexts().filter(QStringLiteral("No Report")), QStringList{QStringLiteral("No Report 5s")});
    EXPECT_EQ(log.notices.filter(QStringLiteral("silence")), QStringList{QStringLiteral("silence")});

    core->AssembleReceived(OtherReport());
    EXPECT_FALSE(core->Silent());
    EXPECT_EQ(HistoryTexts().filter(QStringLiteral("Report Resumed")).size(), 1);
    const int resumed = HistoryTexts().indexOf(QStringLiteral("Report Resumed"));
    EXPECT_EQ(resumed, HistoryTexts().size() - 1);
    // Counted back from the last record: the CSV line is at -6, the raw bytes at -5, "RealTime
    // Read" at -4, the column heading at -3 and the two dump rows at -2 and -1. The CSV line ends
    // in 34,35 here and so cannot be mistaken for that of the first report.
    EXPECT_EQ(HistoryTexts().indexOf(QStringLiteral("0.0,0.0,0.0,0.0,0.0,0.0,0.0,34,35")), resumed - 6)
        << "the report's CSV, raw bytes and real-time dump first, then resumed";
}

TEST_F(CoreFixture, SilenceIsNotCalledWhileThePortIsClosedOrWhenSwitchedOff)
{
    struct Case {
        const char* name;
        QByteArray extra;
        bool openPort;
    };
    // Each case takes away one condition for calling silence. In the first the device does not
    // exist, so the port never opens; in the second the port is open but the limit is 0. Sixty
    // seconds would be far past the 5 seconds used otherwise.
    const Case cases[] = {{"port closed", "", false}, {"SilenceSeconds=0", "[Alarm]\nSilenceSeconds=0\n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PseudoTerminal line;
        const QString device = c.openPort ? QString::fromStdString(line.slavePath()) : temp.file("none");
        StartOnDevice(2, device, c.extra);
        AdvanceSeconds(60);
        core->Tick();
        EXPECT_FALSE(core->Silent());
        core.reset();
    }
    EXPECT_TRUE(HistoryTexts().filter(QStringLiteral("No Report")).isEmpty());
}

TEST_F(CoreFixture, FinishClosesThePortAndWritesTheSettingsBackOnce)
{
    PseudoTerminal line;
    StartOnDevice(6, QString::fromStdString(line.slavePath()));
    // Both values are changed after the start, so finding CSV-DATA=0 and BPS=3 in the file shows
    // that Finish writes the current state and not what was loaded.
    core->Switches.csvData = false;
    core->setSpeedIndex(3);
    EXPECT_TRUE(core->Finish().isEmpty());
    EXPECT_FALSE(core->Comm1->IsOpen());
    const QByteArray settings = temp.read(QStringLiteral("quenmark.ini"));
    // "COM6=" is checked without its value, because the path of the pseudo terminal differs from
    // run to run.
    for (const char* key : {"CSV-DATA=0", "BPS=3", "Comm=6", "COM6="})
        EXPECT_TRUE(settings.contains(key)) << key;
    EXPECT_TRUE(core->Finish().isEmpty()) << "a second finish does nothing";
}

TEST_F(CoreFixture, ASettingsFileThatCannotBeWrittenIsToldAndRecorded)
{
    Start();
    ::chmod(temp.fileStd(QStringLiteral("quenmark.ini")).c_str(), 0444);
    // The start is over before the file is made read-only, so the failure met here is that of
    // writing the settings back. Finish reports it in its return value, and the same text must be
    // the last history record.
    const QString error = core->Finish();
    EXPECT_EQ(error, temp.file(QStringLiteral("quenmark.ini")) + QStringLiteral(" に書き込めません"));
    EXPECT_EQ(HistoryTexts().constLast(), error);
}

TEST_F(CoreFixture, AStopRequestClosesThePortAtOnce)
{
    PseudoTerminal line;
    StartOnDevice(5, QString::fromStdString(line.slavePath()));
    core->RequestStop();
    EXPECT_TRUE(core->StopRequested());
    EXPECT_FALSE(core->Comm1->IsOpen());
    // The device is still there and reopening is not switched off, so a Tick at this point would
    // normally open the port again. Only the stop request stands against it.
    AdvanceSeconds(5);
    core->Tick();
    EXPECT_FALSE(core->PortOpened()) << "a stopping core opens nothing again";
}
