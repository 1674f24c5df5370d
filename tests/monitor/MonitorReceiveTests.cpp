// The receive road of the monitor core, without any widget: reports in,
// readings, notices and history records out.
#include "monitor/CoreFixture.h"

#include "serial/Comm.h"
#include "support/HistoryText.h"

#include <QDir>

#include <QTimer>
#include <cmath>

namespace {

const QByteArray AllOptionsOn = "[Debug]\nRDD=1\nRDM=1\n[SYSTEM]\nVIEW=1\nCSV-DATA=1\n[LogFile]\ndiffentDataOnly=1\nData_Log=1\n";

} // namespace

TEST_F(CoreFixture, AReportBecomesAReadingWithItsValuesInTheirUnits)
{
    Start();
    // Bytes are given to the core directly, so no port is needed and the reading is complete when
    // the call returns. The checks below need no waiting.
    core->AssembleReceived(ExampleReport());

    ASSERT_TRUE(log.lastReading);
    const Reading& reading = *log.lastReading;
    const ReportValues expected{220, 4.5, 12.3, 50.0, 20.0, 35, 40};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(reading.values[i], expected[i]) << ReportValueName(static_cast<ReportValue>(i));
    EXPECT_EQ(reading.Status1(), 0xF0);
    EXPECT_EQ(reading.Status2(), 0xFF);
    EXPECT_EQ(reading.page.LEDC, "220V");
    EXPECT_TRUE(reading.page.LampOn[0]) << "Ready";
    EXPECT_EQ(reading.raw, ExampleReport());
    // The core takes its time from the clock it was given, which stands still unless the test
    // moves it. That allows an exact comparison, both as a date and in milliseconds.
    EXPECT_EQ(reading.time, clock.now);
    EXPECT_EQ(reading.timeMilliseconds, clock.now.toMSecsSinceEpoch());
    EXPECT_EQ(core->ReceivedCount(), 1);
    EXPECT_EQ(log.notices.mid(log.notices.size() - 2), (QStringList{"arrived", "decoded shown"}));
}

TEST_F(CoreFixture, OneReportWithEveryOptionOnWritesItsRecordsInOrder)
{
    Start(AllOptionsOn);
    // The start writes records of its own. Their number is noted so that the comparison covers
    // just what this one report adds.
    const int before = HistoryTexts().size();
    core->AssembleReceived(ExampleReport());

    // The order is the dump of the received bytes, the CSV line, the raw bytes in decimal and then
    // the real-time dump. The raw line holds the first nine bytes: its 50 is the 32 of the
    // hexadecimal dump. The report has 29 bytes, so the second dump row has 13 and is filled with
    // blanks to the width of 16.
    const QStringList expected{
        "Recive DATA",
        "ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F",
        "0000: 32 32 30 30 34 35 31 32 33 30 35 30 30 30 32 30",
        "0010: 30 30 33 35 30 34 30 30 46 46 46 78 0A         ",
        "0.0,0.0,0.0,0.0,0.0,0.0,0.0,32,33",
        "50,50,48,48,52,53,49,50,51",
        "RealTime Read",
        "ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F",
        "0000: 32 32 30 30 34 35 31 32 33 30 35 30 30 30 32 30",
        "0010: 30 30 33 35 30 34 30 30 46 46 46 78 0A         ",
    };
    EXPECT_EQ(HistoryTexts().mid(before), expected);
}

TEST_F(CoreFixture, EveryReportReachesTheListenersWhateverTheChangeFilterAndTheAnalysisSwitch)
{
    struct Case {
        const char* name;
        bool analysis, changesOnly;
        QStringList decoded;  // the decoded notices of three reports: example, example, other
        int counted;
    };
    // With the filter on, the repeated example is decoded but neither shown nor counted, which
    // leaves 2 of 3. With it off all 3 count. With analysis off none counts, yet the listeners
    // still hear of each report.
    const Case cases[] = {
        {"filter on", true, true, {"decoded shown", "decoded", "decoded shown"}, 2},
        {"filter off", true, false, {"decoded shown", "decoded shown", "decoded shown"}, 3},
        {"analysis off", false, true, {"decoded", "decoded", "decoded"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.notices.clear();
        Start();
        core->Switches.analysis = c.analysis;
        core->Switches.changesOnly = c.changesOnly;
        const QString rawExample = QStringLiteral("50,50,48,48,52,53,49,50,51");
        // Counted before the reports are fed, so that records from an earlier round cannot enter
        // the difference taken below.
        const auto rawBefore = HistoryTexts().count(rawExample);
        for (const std::string& report : {ExampleReport(), ExampleReport(), OtherReport()})
            core->AssembleReceived(report);
        EXPECT_EQ(log.notices.filter(QStringLiteral("decoded")), c.decoded);
        EXPECT_EQ(core->ReceivedCount(), c.counted);
        // The last of the three reports has other bytes and so another raw line, hence one less
        // than the count: 2 - 1 = 1 with the filter on and 3 - 1 = 2 with it off. With analysis
        // off the count is 0 and no raw line is expected, so the subtraction is not used.
        EXPECT_EQ(HistoryTexts().count(rawExample) - rawBefore, c.analysis ? c.counted - 1 : 0)
            << "raw byte records follow the decoder";
        ASSERT_TRUE(log.lastReading);
        EXPECT_EQ(log.lastReading->page.LEDC, "199V") << "the last reading is always the newest report";
        core.reset();
    }
}

TEST_F(CoreFixture, ABrokenLineIsDroppedByTheTimeOutWhichCountsOneNg)
{
    Start();
    const std::string report = ExampleReport();
    core->AssembleReceived(report.substr(0, 10));
    EXPECT_TRUE(core->ReceiveTimeoutRunning()) << "the receive handler starts the time-out";
    EXPECT_EQ(core->TimeOut_1->interval(), 300);
    // 10 + 17 = 27 bytes, two short of the full 29, so the report stays incomplete and the
    // time-out keeps running.
    core->AssembleReceived(report.substr(10, 17));  // 27 bytes, and then nothing
    EXPECT_EQ(core->ReceivedCount(), 0);

    // The handler is called directly, which spares the wait of 300 ms and makes the moment exact.
    // The next test covers the timer itself.
    core->TimeOut_1Timer();
    EXPECT_FALSE(core->ReceiveTimeoutRunning());
    EXPECT_EQ(core->NgCount(), 1);
    EXPECT_EQ(core->Assembler().RxCount(), 0);
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("TimeOut"));
    EXPECT_EQ(log.notices.constLast(), QStringLiteral("refused 1"));

    // This whole report is accepted only if the time-out emptied the assembler. With the 27 old
    // bytes still in it, the new ones would be joined to a broken line.
    core->AssembleReceived(report);
    EXPECT_EQ(core->ReceivedCount(), 1);
    EXPECT_FALSE(core->ReceiveTimeoutRunning()) << "a completed report stops the time-out";

    core->ResetCounters();
    EXPECT_EQ(core->ReceivedCount(), 0);
    EXPECT_EQ(core->NgCount(), 0);
    EXPECT_EQ(log.notices.constLast(), QStringLiteral("reset"));
}

TEST_F(CoreFixture, TheTimeOutFiresByItselfThroughTheEventLoop)
{
    Start();
    core->AssembleReceived(ExampleReport().substr(0, 5));
    // Nobody calls the handler here. The five bytes start the time-out, and the event loop run
    // while waiting has to deliver it.
    EXPECT_TRUE(WaitFor([this] { return core->NgCount() == 1; }));
}

TEST_F(CoreFixture, RemarksAndRecordsReachTheListenersAsWritten)
{
    Start();
    log.notices.clear();
    core->WriteRemark(QStringLiteral("炉 1 点検"));
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("炉 1 点検"));
    EXPECT_TRUE(temp.read(QStringLiteral("history.Log")).contains("0003,00,000,07/17/2007/20:39:05,"));
}

TEST_F(CoreFixture, AVanishedHistoryFolderIsToldOnceAndItsRecordsFollowWhenItIsBack)
{
    const QString folder = temp.file(QStringLiteral("logs"));
    QDir().mkpath(folder);
    temp.write(QStringLiteral("quenmark.ini"), "[LogFile]\nLogName=" + (folder + "/press.log").toUtf8() + "\n");
    // Built by hand because the settings must name a history file in a folder that the test can
    // remove. The listener is added before the settings are loaded and the core starts, so it also
    // hears what those steps report.
    core = std::make_unique<MonitorCore>(
        MonitorCore::Environment{clock, counter, temp.file(QStringLiteral("quenmark.ini"))});
    core->addObserver(log);
    core->LoadSettings();
    core->Start();

    QDir(folder).removeRecursively();
    core->WriteSysLog(0, "while away");
    // The 2 is the system's error number for a missing file or folder, and it appears again in the
    // text of the event below. It is not the number of waiting records: it is the same after the
    // first and the second.
    EXPECT_EQ(log.notices.constLast(), QStringLiteral("history failed 2"));
    core->WriteSysLog(0, "still away");
    EXPECT_EQ(log.notices.filter(QStringLiteral("history failed 2")).size(), 2) << "each record that waits";
    EXPECT_EQ(log.notices.filter(QStringLiteral("history_failed")).size(), 1) << "the event, once";
    EXPECT_TRUE(log.events.back().TextUtf8().starts_with("I/O Error :2 (")) << log.events.back().TextUtf8();
    QDir().mkpath(folder);
    core->Tick();
    EXPECT_FALSE(log.notices.contains(QStringLiteral("history_recovered"))) << "a retry waits a second";
    // The folder is already back, but the first Tick came at the same clock time as the failed
    // write. One second more makes the retry due, and the waiting records are written in their old
    // order.
    AdvanceSeconds(1);
    core->Tick();
    EXPECT_EQ(log.notices.constLast(), QStringLiteral("history_recovered"));
    // The settings say press.log, but the file written is press.Log. The records of the start went
    // with the removed folder, so the two that waited are all it holds.
    EXPECT_EQ(HistoryTextsOf(temp.read(QStringLiteral("logs/press.Log"))),
              (QStringList{QStringLiteral("while away"), QStringLiteral("still away")}));
}
