// The real program recording onto a disk that fills up while the simulator
// streams: what waited in memory reaches the file once space returns, once
// and in order; what went beyond the waiting limit is counted in the file;
// and a program killed while the disk is full leaves no line that a restart
// glues a record onto.
#include "ExpectedStream.h"
#include "FullDisk.h"
#include "HistoryLog.h"
#include "MonitorFolder.h"
#include "MonitorRun.h"
#include "UnitReport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Mode = MonitorRun::Mode;
using Args = std::vector<std::string>;

constexpr std::uint64_t RandomStart = 11;
constexpr int SettingPercent = 50;
// Room enough for the start-up records and a second or two of reports;
// the rest of the disk is ballast until the test frees it.
constexpr std::size_t DiskPages = 4096;
constexpr std::size_t RoomPages = 8;
constexpr long long LineRateReportsPerSecond = 132;
// 38,400 bit/s with 8N1 framing, passed on in the unit's 29-byte reports.
const LineRelay::Pace LineRate{UnitReport::Length,
                               std::chrono::nanoseconds(1'000'000'000 / LineRateReportsPerSecond)};
const std::string DiskFull = "I/O Error :" + std::to_string(ENOSPC) + " ";
const std::string WrittenAgain = "the history is written again";
constexpr std::string_view DropNotice = " records could not be written";
// Type, code, continuation count and stamp: a record's first 32 bytes.
constexpr std::size_t RecordPrefix = 32;

// Two records a report, each a CSV record followed by its raw byte record,
// in one file that is never moved to ".OLD".
MonitorFolder::Options TwoRecordsAReport()
{
    MonitorFolder::Options options;
    options.readDataDump = false;
    options.realTimeDump = false;
    options.changesOnly = false;
    options.sizeCheck = false;
    return options;
}

Args StreamOf(long long count)
{
    return {"--count", std::to_string(count), "--interval-ms", "0", "--random-start", std::to_string(RandomStart),
            "--setting", std::to_string(SettingPercent), "--drain-ms", "60000"};
}

std::string RawBytesText(const std::string& report)
{
    std::string text = std::to_string(static_cast<unsigned char>(report[0]));
    for (std::size_t i = 1; i < 9; ++i)
        text += "," + std::to_string(static_cast<unsigned char>(report[i]));
    return text;
}

// The report records in order: "csv" for a CSV record, the text of a raw
// byte record, which tells its report apart.
std::vector<std::string> ReportRecords(const HistoryLog& log)
{
    std::vector<std::string> found;
    for (const auto& record : log.records()) {
        if (record.is(HistoryRecord::Received, HistoryRecord::CsvCode))
            found.emplace_back("csv");
        else if (record.is(HistoryRecord::Received, HistoryRecord::RawBytesCode))
            found.push_back(record.text);
    }
    return found;
}

std::vector<std::string> ExpectedReportRecords(long long count)
{
    const ExpectedStream stream(RandomStart, SettingPercent, count, {}, 0);
    std::vector<std::string> expected;
    for (const auto& report : stream.goodReports()) {
        expected.emplace_back("csv");
        expected.push_back(RawBytesText(report));
    }
    return expected;
}

// The positions in `expected` that `found` lacks, matching in order; none
// if `found` is not `expected` less some of its records.
std::optional<std::vector<std::size_t>> Missing(const std::vector<std::string>& expected,
                                                const std::vector<std::string>& found)
{
    std::vector<std::size_t> missing;
    std::size_t next = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (next < found.size() && found[next] == expected[i])
            ++next;
        else
            missing.push_back(i);
    }
    if (next < found.size())
        return std::nullopt;
    return missing;
}

std::vector<std::string> DropNotices(const HistoryLog& log)
{
    std::vector<std::string> notices;
    for (const auto& record : log.records())
        if (record.type == HistoryRecord::System && record.text.ends_with(DropNotice))
            notices.push_back(record.text);
    return notices;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines in which a second record begins after the first one's start.
std::vector<std::string> LinesHoldingTwoRecords(std::string_view text)
{
    std::vector<std::string> glued;
    while (!text.empty()) {
        const auto end = text.find("\r\n");
        const auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
        for (std::size_t at = 1; at + RecordPrefix <= line.size(); ++at) {
            if (HistoryRecord::parse(line.substr(at))) {
                glued.emplace_back(line);
                break;
            }
        }
    }
    return glued;
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

long long CsvRecords(const HistoryLog& log)
{
    return log.count(HistoryRecord::Received, HistoryRecord::CsvCode);
}

class FullDiskEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (!disk_.problem().empty())
            GTEST_SKIP() << "needs a small file system of its own for the history, mounted in this test's own "
                            "mount namespace (run as root): "
                         << disk_.problem();
        folder_.keepHistoryIn(disk_.folder());
        // The lamps' own records are left out: of the records that a full
        // queue drops, the test counts the reports' records alone.
        folder_.writeSettings(folder_.settingsText(TwoRecordsAReport()) + "[Alarm]\nSilenceSeconds=0\nRecords=0\n");
        ASSERT_TRUE(disk_.leaveRoom(RoomPages)) << "the disk could not be filled";
    }

    // Starts the unit with `count` reports and the program headless; true
    // once the program has run into the full disk while recording them.
    bool recordOntoTheFullDisk(long long count, std::optional<LineRelay::Pace> pace)
    {
        if (!run_.startSimulator(StreamOf(count)) || !run_.startMonitor(pace, Mode::Headless)) {
            ADD_FAILURE() << "the stream never reached the program\n" << run_.diagnostics();
            return false;
        }
        if (!run_.waitForMessage(DiskFull)) {
            ADD_FAILURE() << "the program never told of the full disk\n" << run_.diagnostics();
            return false;
        }
        return true;
    }

    long long reportsPassed() { return static_cast<long long>(run_.relay().bytesPassed() / UnitReport::Length); }

    // Lets `reports` more reports reach the program.
    bool pass(long long reports)
    {
        const long long until = reportsPassed() + reports;
        return run_.waitUntil([&] { return reportsPassed() >= until; });
    }

    FullDisk disk_{DiskPages};
    MonitorFolder folder_{QUENMARK_EXECUTABLE};
    MonitorRun run_{folder_};
};

TEST_F(FullDiskEndToEnd, WhatWaitedThroughASpellOfFullDiskAtLineRateIsWrittenOnceAndInOrderWhenSpaceReturns)
{
    // About two seconds until the disk is full, five full, three after.
    constexpr long long Count = 1300;
    constexpr long long FullReports = 5 * LineRateReportsPerSecond;
    ASSERT_TRUE(recordOntoTheFullDisk(Count, LineRate));
    ASSERT_TRUE(pass(FullReports)) << run_.diagnostics();
    EXPECT_LT(reportsPassed(), Count) << "the unit still sends when space returns";
    disk_.makeRoom();
    ASSERT_TRUE(run_.waitForMessage(WrittenAgain)) << run_.diagnostics();
    ASSERT_TRUE(run_.waitForSimulator()) << run_.diagnostics();
    ASSERT_TRUE(run_.waitForHistory([](const HistoryLog& log) { return CsvRecords(log) >= Count; }))
        << run_.diagnostics();
    EXPECT_EQ(run_.stopMonitor(SIGTERM), 0) << run_.diagnostics();

    const auto log = run_.history();
    EXPECT_TRUE(log.badLines().empty()) << log.badLines().front();
    EXPECT_TRUE(LinesHoldingTwoRecords(ReadFile(folder_.historyFile())).empty());
    EXPECT_EQ(ReportRecords(log), ExpectedReportRecords(Count)) << "every report's records, once and in order";
    EXPECT_TRUE(DropNotices(log).empty());
    EXPECT_EQ(Occurrences(run_.monitor().errors(), DiskFull), 1u) << "one spell, told once\n" << run_.diagnostics();
    EXPECT_EQ(Occurrences(run_.monitor().errors(), WrittenAgain), 1u) << run_.diagnostics();
}

TEST_F(FullDiskEndToEnd, RecordsBeyondTheWaitingLimitAreDroppedOldestFirstAndTheirNumberIsRecorded)
{
    // Two records a report: well beyond the 100,000 records that may wait.
    constexpr long long Count = 60000;
    ASSERT_TRUE(recordOntoTheFullDisk(Count, std::nullopt));
    ASSERT_TRUE(run_.waitForSimulator()) << run_.diagnostics();
    // All but what the line itself still holds has been read into memory.
    ASSERT_TRUE(run_.waitUntil([&] { return reportsPassed() == Count; })) << run_.diagnostics();
    disk_.makeRoom();
    ASSERT_TRUE(run_.waitForHistory([](const HistoryLog& log) { return !DropNotices(log).empty(); }))
        << run_.diagnostics();
    const std::string notice = DropNotices(run_.history()).front();
    const std::size_t dropped = std::stoul(notice);
    const auto expected = ExpectedReportRecords(Count);
    ASSERT_TRUE(run_.waitForHistory([&](const HistoryLog& log) {
        return ReportRecords(log).size() + dropped >= expected.size();
    })) << run_.diagnostics();
    EXPECT_EQ(run_.stopMonitor(SIGTERM), 0) << run_.diagnostics();

    const auto log = run_.history();
    EXPECT_TRUE(log.badLines().empty()) << log.badLines().front();
    EXPECT_TRUE(LinesHoldingTwoRecords(ReadFile(folder_.historyFile())).empty());
    EXPECT_EQ(DropNotices(log), std::vector<std::string>{notice}) << "told once";
    EXPECT_GT(dropped, 0u);
    const auto missing = Missing(expected, ReportRecords(log));
    ASSERT_TRUE(missing) << "the records in the file are the stream's, in order, each once";
    EXPECT_EQ(missing->size(), dropped) << "exactly the records told as lost are missing";
    // The disk held at most this many records before it was full: the
    // first one missing waited longest.
    const std::size_t writtenBeforeFull = RoomPages * SmallFileSystem::PageSize() / RecordPrefix;
    EXPECT_LT(missing->front(), writtenBeforeFull);
    EXPECT_NE(run_.monitor().errors().find(notice), std::string::npos) << "told on standard error";
}

TEST_F(FullDiskEndToEnd, AProgramKilledWhileTheDiskIsFullLeavesNoLineThatItsRestartGluesARecordOnto)
{
    ASSERT_TRUE(recordOntoTheFullDisk(1'000'000, LineRate));
    // A couple of retries, each cut short by the full disk.
    ASSERT_TRUE(pass(2 * LineRateReportsPerSecond)) << run_.diagnostics();
    run_.monitor().signal(SIGKILL);
    ASSERT_EQ(run_.monitor().waitForExit(MonitorRun::Patience), 128 + SIGKILL);

    std::string left = ReadFile(folder_.historyFile());
    EXPECT_TRUE(LinesHoldingTwoRecords(left).empty());
    ASSERT_GT(CsvRecords(run_.history()), 0);
    disk_.makeRoom();
    // A write cut short is taken back at once, so a kill seldom finds half
    // a record in the file; the half that such a crash leaves is put there.
    if (left.ends_with("\r\n")) {
        const auto lastLine = left.rfind("\r\n", left.size() - 3) + 2;
        const std::string half = left.substr(lastLine, RecordPrefix / 2);
        std::ofstream(folder_.historyFile(), std::ios::binary | std::ios::app) << half;
        left += half;
    }
    const std::string halfLine = left.substr(left.rfind("\r\n") + 2);

    const long long before = CsvRecords(run_.history());
    run_.startProgram(Mode::Headless);
    ASSERT_TRUE(run_.waitForPortOpened(2)) << run_.diagnostics();
    ASSERT_TRUE(run_.waitForHistory([&](const HistoryLog& log) { return CsvRecords(log) >= before + 20; }))
        << "records again after the restart\n" << run_.diagnostics();
    EXPECT_EQ(run_.stopMonitor(SIGTERM), 0) << run_.diagnostics();

    const std::string after = ReadFile(folder_.historyFile());
    ASSERT_TRUE(after.starts_with(left + "\r\n")) << "the half line is ended before the first new record";
    const std::string_view added = std::string_view(after).substr(left.size() + 2);
    const auto first = HistoryRecord::parse(added.substr(0, added.find("\r\n")));
    EXPECT_TRUE(first && first->isSystem("System Started"));
    EXPECT_TRUE(LinesHoldingTwoRecords(after).empty());
    const auto log = run_.history();
    for (const auto& bad : log.badLines())
        EXPECT_EQ(bad, halfLine) << "the half line is the only line that is not a whole record";
}

} // namespace
