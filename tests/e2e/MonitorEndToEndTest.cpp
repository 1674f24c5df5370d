// The real program fed by the power unit simulator through a pseudo-terminal,
// checked by what it wrote into its history and settings files.
#include "ExpectedStream.h"
#include "HistoryLog.h"
#include "MonitorFolder.h"
#include "MonitorRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <map>
#include <sstream>

namespace {

using Args = std::vector<std::string>;

constexpr std::uint64_t RandomStart = 3;
constexpr int SettingPercent = 50;
// Above the receiver's 300 ms time-out with room to spare, so that a broken
// line is always discarded before the next good report arrives, even when a
// busy machine (a full parallel test run) holds the program up for a second.
constexpr int RecoverMs = 1600;
// A fault's bytes must reach the program in a notification apart from the
// good report before them; a generous gap keeps them apart on a busy machine.
constexpr int FaultGapMs = 250;
// A paced line keeps bytes waiting in the simulator's line at its end; it
// may wait this long for them to be taken before it closes the line.
constexpr int DrainMs = 20000;

// How the simulator spaces what it sends.
struct Spacing {
    int intervalMs = 10;
    int recoverMs = RecoverMs;
    int faultGapMs = FaultGapMs;
};

// A unit that sends back to back: no pause between reports, before a fault
// or after it.
constexpr Spacing BackToBack{0, 0, 0};
// The line at 38400 bit/s: ten bits a byte.
const LineRelay::Pace LineRate{16, std::chrono::nanoseconds(16 * 10 * 1'000'000'000LL / 38400)};

std::string hexByte(unsigned char byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// With every scale at zero, seven "0.0" values and bytes 8 and 9 in hex.
std::string csvRecordOf(const std::string& report)
{
    return "0.0,0.0,0.0,0.0,0.0,0.0,0.0," + hexByte(report[7]) + "," + hexByte(report[8]);
}

std::string rawBytesRecordOf(const std::string& report)
{
    std::string text;
    for (int i = 0; i < 9; ++i)
        text += (i ? "," : "") + std::to_string(static_cast<unsigned char>(report[i]));
    return text;
}

std::vector<std::string> mapped(const std::vector<std::string>& reports, std::string (*recordOf)(const std::string&))
{
    std::vector<std::string> records;
    for (const auto& report : reports)
        records.push_back(recordOf(report));
    return records;
}

std::string joined(const std::vector<std::string>& blocks)
{
    std::string all;
    for (const auto& block : blocks)
        all += block;
    return all;
}

std::vector<Fault> faultsOf(const Args& texts)
{
    std::vector<Fault> faults;
    for (const auto& text : texts)
        faults.push_back(Fault::parse(text));
    return faults;
}

// Faults go one after each good report but never after the last one, and
// a burst's reports count as good ones: enough reports to carry them all.
long long reportsToCarry(const std::vector<Fault>& faults)
{
    long long count = static_cast<long long>(faults.size()) + 3;
    for (const auto& fault : faults)
        count += fault.kind == Fault::Kind::Burst ? fault.amount : 0;
    return count;
}

long long timeOutsNeeded(const std::vector<Fault>& faults)
{
    long long count = 0;
    for (const auto& fault : faults)
        count += fault.needsTimeOut() ? 1 : 0;
    return count;
}

class MonitorEndToEnd : public testing::Test {
protected:
    // Runs the simulator until it has sent `count` good reports (and the
    // faults), waits until the history holds those that the receiver can
    // tell apart, and ends the program with SIGTERM. Returns the simulator's
    // summary.
    std::optional<SimSummary> runStream(long long count, const Spacing& spacing, const Args& faults,
                                        std::optional<LineRelay::Pace> pace = std::nullopt)
    {
        Args arguments{"--count", std::to_string(count), "--interval-ms", std::to_string(spacing.intervalMs),
                       "--random-start", std::to_string(RandomStart), "--setting", std::to_string(SettingPercent),
                       "--recover-ms", std::to_string(spacing.recoverMs), "--fault-gap-ms",
                       std::to_string(spacing.faultGapMs), "--drain-ms", std::to_string(DrainMs)};
        for (const auto& fault : faults)
            arguments.insert(arguments.end(), {"--fault", fault});
        if (!run_.startSimulator(arguments)) {
            ADD_FAILURE() << "the simulator made no line\n" << run_.diagnostics();
            return std::nullopt;
        }
        if (!run_.startMonitor(pace)) {
            ADD_FAILURE() << "the program never opened its port\n" << run_.diagnostics();
            return std::nullopt;
        }
        const auto summary = run_.waitForSimulator();
        if (!summary) {
            ADD_FAILURE() << "no summary from the simulator\n" << run_.diagnostics();
            return std::nullopt;
        }
        const long long readable = (*summary)["good"] - (*summary)["spoiled"];
        const bool recorded = run_.waitForHistory([&](const HistoryLog& log) {
            return log.count(HistoryRecord::Received, HistoryRecord::CsvCode) >= readable
                   && log.countSystem("TimeOut") >= (*summary)["timeouts"];
        });
        EXPECT_TRUE(recorded) << "the history never held what was sent\n" << run_.diagnostics();
        EXPECT_EQ(run_.stopMonitor(SIGTERM), 0) << run_.diagnostics();
        return summary;
    }

    MonitorFolder folder_{QUENMARK_EXECUTABLE};
    MonitorRun run_{folder_};
};

// Each report's records in the file: the four lines of its dump, its CSV
// record and, if it was decoded, its raw byte record right after.
void expectRecordsOfEachReportTogether(const HistoryLog& log, const std::vector<bool>& decoded)
{
    const auto& records = log.records();
    std::size_t report = 0;
    for (const auto& dump : log.dumps()) {
        if (dump.title != "Recive DATA")
            continue;
        SCOPED_TRACE("report " + std::to_string(report + 1));
        ASSERT_LT(report, decoded.size());
        EXPECT_EQ(dump.last - dump.first + 1, 4u);
        ASSERT_LT(dump.last + 2, records.size());
        EXPECT_TRUE(records[dump.last + 1].is(HistoryRecord::Received, HistoryRecord::CsvCode));
        EXPECT_EQ(records[dump.last + 2].is(HistoryRecord::Received, HistoryRecord::RawBytesCode), decoded[report]);
        ++report;
    }
}

// Walks the file in order and checks that each report is dispatched before
// the real-time dump of the notification that completed it, within that
// notification's bytes, and that the time-outs fall between the right
// reports: exactly as many after each good report as its faults cost.
void expectDispatchAndTimeOutsInStreamOrder(const HistoryLog& log, const ExpectedStream& expected)
{
    const auto& ends = expected.goodReportEnds();
    std::vector<int> timeOutsAfter(ends.size(), 0);
    std::vector<std::size_t> waiting;  // reports dispatched, not yet dumped
    std::size_t dumped = 0;
    std::size_t dispatched = 0;
    const auto dumps = log.dumps();
    auto dump = dumps.begin();
    for (std::size_t i = 0; i < log.records().size(); ++i) {
        if (dump != dumps.end() && dump->first == i) {
            if (dump->title == "Recive DATA") {
                ASSERT_LT(dispatched, ends.size()) << "more reports dispatched than sent";
                waiting.push_back(ends[dispatched++]);
            } else if (dump->title == "RealTime Read") {
                const auto from = dumped;
                dumped += dump->bytes.size();
                for (const auto end : waiting)
                    EXPECT_TRUE(end > from && end <= dumped)
                        << "a report ending at byte " << end << " dispatched with the bytes " << from << " to " << dumped;
                waiting.clear();
            }
            i = dump->last;
            ++dump;
            continue;
        }
        if (log.records()[i].isSystem("TimeOut") && dispatched > 0)
            ++timeOutsAfter[dispatched - 1];
    }
    EXPECT_TRUE(waiting.empty()) << "reports dispatched without a real-time dump after them";
    EXPECT_EQ(timeOutsAfter, expected.timeOutsAfter());
}

// What every run must show: nothing but whole records, the start-up
// records first, each good report dispatched once and in order, its CSV
// record, the raw byte records of the reports the change filter lets
// through, and every byte sent in the real-time dumps.
void expectStreamRecorded(const HistoryLog& log, const ExpectedStream& expected, bool changesOnly)
{
    EXPECT_TRUE(log.badLines().empty()) << log.badLines().front();
    ASSERT_GE(log.records().size(), 2u);
    EXPECT_TRUE(log.records()[0].isSystem("System Started"));
    EXPECT_TRUE(log.records()[1].isSystem("Comm Open Complete Port.1"));

    const auto& good = expected.goodReports();
    const auto decodedReports = changesOnly ? expected.changedReports() : good;
    EXPECT_EQ(log.dumps("Recive DATA"), good);
    EXPECT_EQ(log.texts(HistoryRecord::Received, HistoryRecord::CsvCode), mapped(good, csvRecordOf));
    EXPECT_EQ(log.texts(HistoryRecord::Received, HistoryRecord::RawBytesCode), mapped(decodedReports, rawBytesRecordOf));
    EXPECT_EQ(joined(log.dumps("RealTime Read")), expected.bytes());

    std::vector<bool> decoded;
    for (std::size_t i = 0; i < good.size(); ++i)
        decoded.push_back(!changesOnly || i == 0 || good[i] != good[i - 1]);
    expectRecordsOfEachReportTogether(log, decoded);
    expectDispatchAndTimeOutsInStreamOrder(log, expected);
}

class ReportStream : public MonitorEndToEnd, public testing::WithParamInterface<bool> {};

TEST_P(ReportStream, EveryReportGivesItsRecordsAndTheDecoderSeesWhatTheChangeFilterLetsThrough)
{
    const bool changesOnly = GetParam();
    constexpr long long Count = 60;
    const ExpectedStream expected(RandomStart, SettingPercent, Count, {}, RecoverMs);
    ASSERT_LT(expected.changedReports().size(), expected.goodReports().size())
        << "the stream needs repeated reports to show the change filter at work";
    MonitorFolder::Options options;
    options.changesOnly = changesOnly;
    folder_.writeSettings(folder_.settingsText(options));

    const auto summary = runStream(Count, Spacing{3}, {});
    ASSERT_TRUE(summary);
    EXPECT_EQ((*summary)["good"], Count);
    EXPECT_EQ((*summary)["timeouts"], 0);

    const auto log = run_.history();
    expectStreamRecorded(log, expected, changesOnly);
    EXPECT_EQ(log.count(HistoryRecord::Received, HistoryRecord::CsvCode), Count);
    EXPECT_EQ(log.countSystem("TimeOut"), 0);
}

INSTANTIATE_TEST_SUITE_P(ChangeFilter, ReportStream, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "ChangesOnly" : "EveryReport";
                         });

struct FaultCase {
    const char* name;
    Args faults;
};

// Named in test listings, not dumped as bytes.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class FaultyStream : public MonitorEndToEnd, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultyStream, EachFaultCostsTheTimeOutsTheSimulatorPredictsAndNoGoodReport)
{
    const auto& faultTexts = GetParam().faults;
    const auto faults = faultsOf(faultTexts);
    const long long count = reportsToCarry(faults);
    const ExpectedStream expected(RandomStart, SettingPercent, count, faults, RecoverMs);
    folder_.writeSettings(folder_.settingsText({}));

    const auto summary = runStream(count, Spacing{}, faultTexts);
    ASSERT_TRUE(summary);
    EXPECT_EQ((*summary)["good"], count);
    EXPECT_EQ((*summary)["timeouts"], timeOutsNeeded(faults));
    EXPECT_EQ((*summary)["spoiled"], 0) << "the pause after each fault lets the time-out discard its bytes";

    const auto log = run_.history();
    EXPECT_EQ(log.countSystem("TimeOut"), (*summary)["timeouts"]);
    EXPECT_EQ(log.count(HistoryRecord::Received, HistoryRecord::CsvCode), (*summary)["good"]);
    expectStreamRecorded(log, expected, true);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultyStream,
    testing::Values(FaultCase{"LostByte", {"lost-byte", "lost-byte:1", "lost-byte:29"}},
                    FaultCase{"ExtraByte", {"extra-byte", "extra-byte:1", "extra-byte:28"}},
                    FaultCase{"StrayBytes", {"stray-bytes", "stray-bytes:1", "stray-bytes:100"}},
                    FaultCase{"Burst", {"burst", "burst:12"}},
                    FaultCase{"Garbage", {"garbage:1", "garbage:1000"}},
                    FaultCase{"Silence", {"silence:400"}},
                    FaultCase{"AllKindsMixed",
                              {"lost-byte:7", "burst:3", "garbage:50", "silence:350", "extra-byte:20",
                               "stray-bytes:9", "burst:2", "lost-byte:29"}}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Back to back there is no pause in which a time-out could fall: a broken
// line must end at its own line feed, so that the very next line is read in
// step. Stray bytes have no line feed of their own, so the report right
// after them is part of their line and goes with it; nothing else may.
TEST_F(MonitorEndToEnd, ABackToBackStreamLosesNoGoodReportBeyondTheBrokenLines)
{
    const Args faultTexts{"lost-byte:14", "burst:20", "extra-byte:14", "burst:20", "stray-bytes:5"};
    const auto faults = faultsOf(faultTexts);
    constexpr long long Count = 300;
    const ExpectedStream expected(RandomStart, SettingPercent, Count, faults, BackToBack.recoverMs);
    folder_.writeSettings(folder_.settingsText({}));

    const auto summary = runStream(Count, BackToBack, faultTexts, LineRate);
    ASSERT_TRUE(summary);
    EXPECT_EQ((*summary)["good"], Count);
    EXPECT_EQ((*summary)["timeouts"], 3);
    EXPECT_EQ((*summary)["spoiled"], 1);
    ASSERT_EQ(static_cast<long long>(expected.goodReports().size()), Count - 1);

    const auto log = run_.history();
    EXPECT_EQ(log.countSystem("TimeOut"), 3);
    EXPECT_EQ(log.count(HistoryRecord::Received, HistoryRecord::CsvCode), Count - 1);
    expectStreamRecorded(log, expected, true);
}

// Start-up has its own messages (here: the alarm states cannot be read from
// a store that is not a database, nor, read in the background, the trend);
// they follow "System Started", as they do without a window.
TEST_F(MonitorEndToEnd, SystemStartedIsTheFirstRecordWhenTheStoreCannotBeRead)
{
    folder_.writeSettings(folder_.settingsText({}));
    std::filesystem::path store = folder_.historyName();
    store.replace_extension(".db");
    std::ofstream(store, std::ios::binary) << std::string(4096, 'x');

    const auto recorded = [](const HistoryLog& log, std::string_view start) {
        const auto& records = log.records();
        return std::find_if(records.begin(), records.end(),
                            [start](const HistoryRecord& record) { return record.text.starts_with(start); })
             - records.begin();
    };
    constexpr std::string_view TrendFailed = "The trend could not be filled from ";
    run_.startProgram(MonitorRun::Mode::Window);
    ASSERT_TRUE(run_.waitForHistory([&](const HistoryLog& log) {
        const auto count = static_cast<std::ptrdiff_t>(log.records().size());
        return recorded(log, "Comm Open") < count && recorded(log, TrendFailed) < count;
    })) << run_.diagnostics();
    EXPECT_EQ(run_.stopMonitor(SIGTERM), 0) << run_.diagnostics();

    const HistoryLog log = run_.history();
    const auto& records = log.records();
    ASSERT_GE(records.size(), 4u);
    EXPECT_TRUE(records[0].isSystem("System Started")) << records[0].text;
    EXPECT_TRUE(records[1].text.starts_with("The alarm states could not be read from ")) << records[1].text;
    EXPECT_TRUE(records[2].text.starts_with("Comm Open") || records[2].text.starts_with(TrendFailed))
        << records[2].text;
    EXPECT_GT(recorded(log, TrendFailed), 1);
}

// The values of `key` in `section`, in file order.
std::vector<std::string> settingValues(const std::string& text, const std::string& section, const std::string& key)
{
    std::vector<std::string> values;
    std::istringstream lines(text);
    std::string current;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("["))
            current = line.substr(1, line.find(']') - 1);
        else if (current == section && line.starts_with(key + "="))
            values.push_back(line.substr(key.size() + 1));
    }
    return values;
}

// The lines of `text` that are not among the eleven written keys.
std::vector<std::string> foreignLines(const std::string& text)
{
    static const std::vector<std::string> Written{"FormCaption=", "LogName=", "Comm=", "BPS=", "RDD=", "VIEW=", "RDM=",
                                                  "diffentDataOnly=", "FileSizeCheck=", "CSV-DATA=", "Data_Log="};
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        bool written = false;
        for (const auto& key : Written)
            written = written || line.starts_with(key);
        if (!written && !line.empty())
            lines.push_back(line);
    }
    return lines;
}

struct StopSignal {
    const char* name;
    int number;
};

void PrintTo(const StopSignal& s, std::ostream* out)
{
    *out << s.name;
}

class EndingBySignal : public MonitorEndToEnd, public testing::WithParamInterface<StopSignal> {};

TEST_P(EndingBySignal, WritesTheElevenSettingsBackAndKeepsEverythingElse)
{
    const std::string settings = "; settings of the press line\n"
                                 "[SYSTEM]\n"
                                 "Operator=Hanako\n"
                                 "VIEW=0\n"
                                 "CSV-DATA=-1\n"
                                 "PORT_SELECT=1\n"
                                 "[Port]\nComm=1\nBPS=9\n"
                                 "[LogFile]\nLogName=" + folder_.historyName().string() + "\n"
                                 "diffentDataOnly=yes\nFileSizeCheck=0\nData_Log=0\n"
                                 "[Debug]\nRDD=2\n"
                                 "[Devices]\nCOM1=" + folder_.port().string() + "\n"
                                 "[Line]\n; a section the program does not know\nCable=3m\n";
    folder_.writeSettings(settings);
    ASSERT_TRUE(run_.startSimulator({"--interval-ms", "20"})) << run_.diagnostics();
    ASSERT_TRUE(run_.startMonitor()) << run_.diagnostics();
    ASSERT_TRUE(run_.waitForHistory([](const HistoryLog& log) {
        return log.count(HistoryRecord::Received, HistoryRecord::CsvCode) >= 3;
    })) << run_.diagnostics();

    EXPECT_EQ(run_.stopMonitor(GetParam().number), 0) << run_.diagnostics();
    run_.simulator().signal(SIGTERM);
    EXPECT_EQ(run_.simulator().waitForExit(MonitorRun::Patience), 0) << run_.diagnostics();

    const auto written = folder_.readSettings();
    const std::map<std::pair<std::string, std::string>, std::string> expected{
        {{"SYSTEM", "FormCaption"}, "Quenmark QV 1.0"},
        {{"LogFile", "LogName"}, folder_.historyName().string()},
        {{"Port", "Comm"}, "1"},
        {{"Port", "BPS"}, "7"},
        {{"Debug", "RDD"}, "1"},
        {{"SYSTEM", "VIEW"}, "0"},
        {{"Debug", "RDM"}, "1"},
        {{"LogFile", "diffentDataOnly"}, "1"},
        {{"LogFile", "FileSizeCheck"}, "0"},
        {{"SYSTEM", "CSV-DATA"}, "1"},
        {{"LogFile", "Data_Log"}, "0"},
    };
    for (const auto& [place, value] : expected) {
        SCOPED_TRACE(place.first + "/" + place.second);
        EXPECT_EQ(settingValues(written, place.first, place.second), std::vector<std::string>{value});
    }
    EXPECT_EQ(foreignLines(written), foreignLines(settings)) << written;
    // Analysis was off in this run: reports recorded, none decoded.
    EXPECT_EQ(run_.history().count(HistoryRecord::Received, HistoryRecord::RawBytesCode), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingBySignal,
                         testing::Values(StopSignal{"SIGTERM", SIGTERM}, StopSignal{"SIGINT", SIGINT},
                                         StopSignal{"SIGHUP", SIGHUP}),
                         [](const testing::TestParamInfo<StopSignal>& info) { return std::string(info.param.name); });

} // namespace
