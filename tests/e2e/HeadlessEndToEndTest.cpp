// The real program without a window, and what keeps it recording
// unattended: the same records as with the window, a unit that goes away
// and comes back, a silent unit, one program per settings file, and a stop
// signal while the first-run prompt is open.
#include "HistoryLog.h"
#include "MonitorFolder.h"
#include "MonitorRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Mode = MonitorRun::Mode;
using Args = std::vector<std::string>;

// Records without their stamps: what must be equal between two runs.
std::vector<std::string> Unstamped(const HistoryLog& log)
{
    // The continuation count is dropped along with the stamp, and lines that did not parse are not
    // in records() at all, so a difference in either goes unseen here.
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        lines.push_back(std::to_string(record.type) + "," + std::to_string(record.code) + "," + record.text);
    return lines;
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, so two reads of a missing file compare equal.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long long CsvRecords(const HistoryLog& log)
{
    return log.count(HistoryRecord::Received, HistoryRecord::CsvCode);
}

// Runs `count` reports through the program in `mode` and returns its
// history once it holds them all; the program ended by SIGTERM.
std::vector<std::string> RecordStream(Mode mode, int count)
{
    // The checks are EXPECT because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value. After a failed step the run goes on, and the caller compares whatever was
    // recorded.
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    MonitorFolder::Options options;
    options.realTimeDump = false;  // how the bytes fall into notifications differs from run to run
    folder.writeSettings(folder.settingsText(options) + "[Alarm]\nSilenceSeconds=0\n");
    MonitorRun run(folder);
    // Both modes get the same count, interval and --random-start value, since the caller compares
    // the two histories text by text.
    const Args simulator{"--count", std::to_string(count), "--interval-ms", "10", "--random-start", "7"};
    EXPECT_TRUE(run.startSimulator(simulator)) << run.diagnostics();
    EXPECT_TRUE(run.startMonitor({}, mode)) << run.diagnostics();
    EXPECT_TRUE(run.waitForSimulator()) << run.diagnostics();
    // The simulator's end does not prove that its last reports are in the file, so the history is
    // awaited as well.
    EXPECT_TRUE(run.waitForHistory([count](const HistoryLog& log) { return CsvRecords(log) >= count; }))
        << run.diagnostics();
    EXPECT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();
    if (mode == Mode::Headless) {
        EXPECT_EQ(run.monitor().errors().find("qt.qpa"), std::string::npos) << "no platform plugin is loaded";
    }
    return Unstamped(run.history());
}

} // namespace

TEST(HeadlessEndToEnd, RecordsTheSameHistoryAsTheWindowWithoutADisplay)
{
    const auto window = RecordStream(Mode::Window, 40);
    const auto headless = RecordStream(Mode::Headless, 40);
    // Two empty or broken-off histories would also be equal, so the window run first has to show
    // more than 40 * 6 = 240 records, over six for each report.
    ASSERT_GT(window.size(), 40u * 6);
    EXPECT_EQ(headless, window);
}

TEST(HeadlessEndToEnd, AUnitThatGoesAwayAndComesBackIsOpenedAgainAndEveryReportAfterwardsIsRecorded)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    folder.writeSettings(folder.settingsText({}) + "[Alarm]\nSilenceSeconds=0\n");
    MonitorRun run(folder);
    // The program's device is a line of the test's that it can unplug: it
    // vanishes with its relay, and a new one appears under the same name.
    auto plugIn = [&folder] {
        auto relay = std::make_unique<LineRelay>();
        // create_symlink throws if the name is taken, while remove just returns false when there
        // is nothing to remove, so the same steps serve the first plug-in and the later one.
        std::filesystem::remove(folder.port());
        std::filesystem::create_symlink(relay->programDevice(), folder.port());
        return relay;
    };
    auto line = plugIn();
    // 100000 reports 20 ms apart would take over half an hour, so this simulator should still be
    // sending when it is killed below.
    ASSERT_TRUE(run.startSimulator({"--count", "100000", "--interval-ms", "20"})) << run.diagnostics();
    run.startProgram(Mode::Headless);
    ASSERT_TRUE(run.waitForPortOpened(1)) << run.diagnostics();
    line->start(folder.simulatorLine().string());
    ASSERT_TRUE(run.waitForHistory([](const HistoryLog& log) { return CsvRecords(log) >= 5; })) << run.diagnostics();

    // The unit goes first, then its relay, then the link. SIGKILL can strike in the middle of a
    // report, so the number delivered is read from the history afterwards.
    run.simulator().signal(SIGKILL);
    run.simulator().waitForExit(MonitorRun::Patience);
    line.reset();
    std::filesystem::remove(folder.port());
    ASSERT_TRUE(run.waitForHistory([](const HistoryLog& log) { return log.countSystem("Comm Lost Port.1") == 1; }))
        << run.diagnostics();
    const long long before = CsvRecords(run.history());

    line = plugIn();
    // The port has to be open before the second simulator starts: its 30 reports are counted
    // exactly, and one sent too early could be lost.
    ASSERT_TRUE(run.waitForPortOpened(2)) << "opened again by itself\n" << run.diagnostics();
    ASSERT_TRUE(run.startSimulator({"--count", "30", "--interval-ms", "10"})) << run.diagnostics();
    line->start(folder.simulatorLine().string());
    const auto summary = run.waitForSimulator();
    ASSERT_TRUE(summary) << run.diagnostics();
    EXPECT_EQ((*summary)["good"], 30);
    // This wait ends as soon as enough reports are in; the exact test follows after the stop. With
    // 7 records before, it ends at 37, and a report recorded twice would make the final count 38.
    EXPECT_TRUE(run.waitForHistory([&](const HistoryLog& log) { return CsvRecords(log) >= before + 30; }))
        << run.diagnostics();
    EXPECT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();
    EXPECT_EQ(CsvRecords(run.history()), before + 30) << "every report of the unit that came back, once";
    EXPECT_NE(run.monitor().errors().find("Comm Lost Port.1"), std::string::npos) << "told on standard error";
}

TEST(HeadlessEndToEnd, ASilenceIsRecordedOnceAndSoIsItsEnd)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    folder.writeSettings(folder.settingsText({}) + "[Alarm]\nSilenceSeconds=2\n");
    MonitorRun run(folder);
    // The pause of 4500 ms is more than twice the 2 s limit, so an alarm repeated every 2 s would
    // come again at 4 s and break the comparison below.
    ASSERT_TRUE(run.startSimulator({"--count", "6", "--interval-ms", "10", "--fault", "silence:4500"}))
        << run.diagnostics();
    ASSERT_TRUE(run.startMonitor({}, Mode::Headless)) << run.diagnostics();
    ASSERT_TRUE(run.waitForSimulator()) << run.diagnostics();
    ASSERT_TRUE(run.waitForHistory([](const HistoryLog& log) { return CsvRecords(log) >= 6; })) << run.diagnostics();
    EXPECT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();

    // Up to the last report: after it the unit is silent for good.
    const HistoryLog log = run.history();
    const auto& records = log.records();
    // The wait above has already made sure of six reports, so last does point at one. Whether
    // another "No Report 2s" follows it depends on how soon the stop comes, so later records are
    // cut off.
    std::size_t last = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].is(HistoryRecord::Received, HistoryRecord::CsvCode))
            last = i;
    std::vector<std::string> silence;
    for (std::size_t i = 0; i <= last; ++i)
        if (records[i].isSystem("No Report 2s") || records[i].isSystem("Report Resumed"))
            silence.push_back(records[i].text);
    EXPECT_EQ(silence, (std::vector<std::string>{"No Report 2s", "Report Resumed"}));
    EXPECT_NE(run.monitor().errors().find("No Report 2s"), std::string::npos) << "told on standard error";
}

TEST(HeadlessEndToEnd, ASecondProgramOnTheSameSettingsFileIsRefusedAndChangesNoFile)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    folder.writeSettings(folder.settingsText({}) + "[Alarm]\nSilenceSeconds=0\n");
    MonitorRun first(folder);
    first.startProgram(Mode::Headless);
    ASSERT_TRUE(first.waitForPortOpened()) << first.diagnostics();
    // Both snapshots are taken once the port is open, so records written before that are already
    // in them. No simulator runs here, so no report can arrive between the two reads.
    const std::string settings = folder.readSettings();
    const std::string history = ReadFile(folder.historyFile());

    ChildProcess second({folder.executable().string(), {"--headless"}, folder.path().string(), {}, {"DISPLAY"}});
    EXPECT_EQ(second.waitForExit(MonitorRun::Patience), 3);
    EXPECT_NE(second.errors().find("another Quenmark already runs"), std::string::npos) << second.errors();
    EXPECT_EQ(folder.readSettings(), settings);
    EXPECT_EQ(ReadFile(folder.historyFile()), history);
    EXPECT_EQ(first.stopMonitor(SIGTERM), 0);
}

TEST(HeadlessEndToEnd, WithoutAHistoryNameHeadlessSaysSoAndEndsWithStatusTwo)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    folder.writeSettings("[Port]\nComm=1\n");
    ChildProcess program({folder.executable().string(), {"--headless"}, folder.path().string(), {}, {"DISPLAY"}});
    EXPECT_EQ(program.waitForExit(MonitorRun::Patience), 2);
    EXPECT_NE(program.errors().find("no history file name is set"), std::string::npos) << program.errors();
    EXPECT_EQ(folder.readSettings(), "[Port]\nComm=1\n") << "nothing is written back";
}

TEST(HeadlessEndToEnd, AStopSignalWhileTheFirstRunPromptIsOpenEndsLikeAConfirmedExit)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    // The test sets just a caption, so the CSV-DATA key looked for at the end can only come from
    // the program's own writing.
    folder.writeSettings("[SYSTEM]\nFormCaption=Press 4\n");
    ChildProcess program({folder.executable().string(), {}, folder.path().string(),
                          {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + folder.path().string()}});
    // The lock is taken after the stop signals are handled, before the prompt.
    const auto lock = folder.settingsFile().string() + ".lock";
    // The wait lasts at most 600 * 50 ms = 30 s.
    for (int i = 0; i < 600 && !std::filesystem::exists(lock); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Without the lock the stop signals may not be handled yet, and SIGTERM's default action would
    // kill the process instead of letting it end in order.
    ASSERT_TRUE(std::filesystem::exists(lock));
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(MonitorRun::Patience), 0) << program.errors();
    const std::string settings = folder.readSettings();
    EXPECT_NE(settings.find("FormCaption=Press 4"), std::string::npos);
    EXPECT_NE(settings.find("CSV-DATA=1"), std::string::npos) << "the settings were written back\n" << settings;
    EXPECT_FALSE(std::filesystem::exists(folder.historyFile()));
}

TEST(HeadlessEndToEnd, ASettingsFileThatCannotBeWrittenAfterAStopSignalIsToldAndTheWindowEnds)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    folder.writeSettings(folder.settingsText({}) + "[Alarm]\nSilenceSeconds=0\n");
    MonitorRun run(folder);
    run.startProgram(Mode::Window);
    ASSERT_TRUE(run.waitForPortOpened()) << run.diagnostics();
    // The file becomes read-only after the port is open, so the start is undisturbed and the
    // failure falls on the writing after the stop signal.
    std::filesystem::permissions(folder.settingsFile(), std::filesystem::perms::owner_read);
    EXPECT_EQ(run.stopMonitor(SIGTERM), 1) << "no box waits for an operator\n" << run.diagnostics();
    const std::string message = folder.settingsFile().string() + " に書き込めません";
    EXPECT_NE(run.monitor().errors().find(message), std::string::npos) << run.monitor().errors();
    // The same words in the history's code page 932.
    const std::string recorded = folder.settingsFile().string()
                                 + " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1";
    // The path is put into both messages unchanged, which fits as long as it is ASCII; the
    // Japanese words are what differs in bytes.
    EXPECT_EQ(run.history().countSystem(recorded), 1);
}

// Nothing can change the settings without a window, so the administrator's
// file stays as it was written, even one the program could not write.
TEST(HeadlessEndToEnd, ARecordingLeavesItsSettingsFileByteForByteAsItWas)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    // A comment line and CR LF endings are details that rewriting the file from parsed values
    // could change, and the byte comparison at the end would notice.
    const std::string settings = "; press 1, as the administrator wrote it\r\n" + folder.settingsText({})
                                 + "[Alarm]\r\nSilenceSeconds=0\r\n";
    folder.writeSettings(settings);
    std::filesystem::permissions(folder.settingsFile(), std::filesystem::perms::owner_read);
    MonitorRun run(folder);
    run.startProgram(Mode::Headless);
    ASSERT_TRUE(run.waitForPortOpened()) << run.diagnostics();
    // The same read-only file gives status 1 and a message with the window in the test above;
    // status 0 and no message here show that no failed write was reported.
    EXPECT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();
    EXPECT_EQ(folder.readSettings(), settings);
    EXPECT_EQ(run.monitor().errors().find("に書き込めません"), std::string::npos) << run.monitor().errors();
}
