#include "FullDiskBench.h"

#include "BareReader.h"
#include "BenchRun.h"
#include "FullDisk.h"
#include "HistoryLog.h"
#include "ProcessStats.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Far more than the 100,000 records that may wait, so the backlog always
// fits once the ballast is gone; the room left fills in well under a second.
constexpr std::size_t DiskPages = 16384;
constexpr std::size_t RoomPages = 16;
constexpr auto Patience = std::chrono::seconds(120);
// What a growing buffer may hold beyond the bytes in it, and the program's
// own small allocations meanwhile.
constexpr long MemorySlackKib = 4096;
constexpr std::string_view DropNotice = " records could not be written";

const std::string DiskFull = "I/O Error :" + std::to_string(ENOSPC) + " ";
const std::string WrittenAgain = "the history is written again";

long long fileSize(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<long long>(size);
}

long long droppedRecords(const HistoryLog& log)
{
    for (const auto& record : log.records())
        if (record.type == HistoryRecord::System && record.text.ends_with(DropNotice))
            return std::stoll(record.text);
    return 0;
}

// Memory is flat when it grew by no more than the waiting records need:
// they are kept in memory by design, in a buffer that may double.
void printMemoryTarget(long growthKib, long long waitingKib)
{
    const long allowedKib = 2 * static_cast<long>(waitingKib) + MemorySlackKib;
    if (growthKib <= allowedKib)
        std::printf("full_disk_memory_target=met (grew %ld KiB while about %lld KiB of records waited; at most "
                    "twice that plus %ld KiB)\n",
                    growthKib, waitingKib, MemorySlackKib);
    else
        std::printf("full_disk_memory_target=MISSED: grew %ld KiB while about %lld KiB of records waited; at most "
                    "%ld KiB allowed\n",
                    growthKib, waitingKib, allowedKib);
    std::fflush(stdout);
}

// Runs until `seconds` have passed, taking in the program's output.
void keepFull(MonitorRun& run, int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    run.waitUntil([&] { return Clock::now() >= end; }, std::chrono::seconds(seconds) + Patience);
}

} // namespace

void measureFullDisk(const std::string& program, int seconds)
{
    const FullDisk disk(DiskPages);
    if (!disk.problem().empty()) {
        std::printf("full_disk_measurement=skipped (the history needs a file system of its own to fill, and "
                    "mounting one needs root: %s)\n",
                    disk.problem().c_str());
        return;
    }
    if (!disk.leaveRoom(RoomPages))
        throw std::runtime_error("the history's file system could not be filled");
    MonitorFolder folder(program);
    folder.keepHistoryIn(disk.folder());
    MonitorRun run(folder);
    // One file, never moved to ".OLD": the backlog leaves in one go once
    // space returns, and rotating within it would throw records away.
    MonitorFolder::Options options;
    options.sizeCheck = false;
    start(folder, run, {"--interval-ms", "7"}, LineRatePace, MonitorRun::Mode::Headless, options);
    if (!run.waitForMessage(DiskFull, Patience))
        throw std::runtime_error("quenmark never told of the full disk:\n" + run.diagnostics());

    const ProcessStats stats(run.monitor().pid());
    BareReader reference(ReportLength, LineRatePace.period, folder.path() / "bare-reader.log");
    const long long sizeWhenFull = fileSize(folder.historyFile());
    const long peakBegin = stats.peakResidentKib();
    const auto begin = Clock::now();
    const double cpuBegin = stats.cpuSeconds();
    const double referenceBegin = reference.cpuSeconds();
    keepFull(run, seconds);
    const double cpu = stats.cpuSeconds() - cpuBegin;
    const double referenceCpu = reference.cpuSeconds() - referenceBegin;
    const Seconds wall = Clock::now() - begin;
    const long peakEnd = stats.peakResidentKib();
    reference.stop();

    disk.makeRoom();
    if (!run.waitForMessage(WrittenAgain, Patience))
        throw std::runtime_error("the history was never written again:\n" + run.diagnostics());
    // With the records of the moment it took to notice: about what waited.
    const long long waitingKib = (fileSize(folder.historyFile()) - sizeWhenFull) / 1024;
    run.relay().stop();
    const auto passed = static_cast<long long>(run.relay().bytesPassed() / ReportLength);
    const auto csvRecords = [](const HistoryLog& log) {
        return log.count(HistoryRecord::Received, HistoryRecord::CsvCode);
    };
    run.waitForHistory([&](const HistoryLog& log) { return csvRecords(log) >= passed; }, Patience);
    stop(run);
    const HistoryLog log = run.history();

    const double percent = cpu / wall.count() * 100.0;
    const double referencePercent = referenceCpu / wall.count() * 100.0;
    print("full_disk_seconds", wall.count(), 1);
    print("full_disk_reports_sent", passed);
    print("full_disk_csv_records", csvRecords(log));
    print("full_disk_lost_reports", passed - csvRecords(log));
    print("full_disk_dropped_records", droppedRecords(log));
    print("full_disk_bad_history_lines", static_cast<long long>(log.badLines().size()));
    print("full_disk_waiting_records_kib", waitingKib);
    print("full_disk_peak_memory_kib_at_start", peakBegin);
    print("full_disk_peak_memory_kib_at_end", peakEnd);
    print("full_disk_cpu_percent_of_one_core", percent, 2);
    print("full_disk_bare_reader_cpu_percent_of_one_core", referencePercent, 2);
    printTarget("full_disk_cpu_target", percent < 10.0, "under 10 % of one core", percent, referencePercent);
    printMemoryTarget(peakEnd - peakBegin, waitingKib);
}
