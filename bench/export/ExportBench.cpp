// The export's speed: N rows (default 2,000,000) written into a store in a
// temporary folder as the program's writer lays them out, then exported to
// a file in that folder, as CSV and as xlsx. The xlsx export runs in a
// child process of its own, whose peak memory is printed for all N rows
// and for a quarter of them: the same figure shows that a month of rows
// (340 million) needs no more. Prints name=value lines.
#include "export/Exporter.h"
#include "store/SqliteStatement.h"
#include "store/StoreSchema.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::int64_t StartMs = 1797408000000;  // 2026-12-16 08:00 in Tokyo
constexpr std::int64_t ReportMs = 7;              // 132 reports a second

void Check(sqlite3* db, int result, const std::string& error = {})
{
    if (result != SQLITE_OK && result != SQLITE_DONE)
        throw std::runtime_error(error.empty() ? sqlite3_errmsg(db) : error);
}

// Rows at line rate with changing values; every tenth folds three repeats.
void FillStore(const std::string& path, std::int64_t rows)
{
    sqlite3* db = nullptr;
    Check(db, sqlite3_open(path.c_str(), &db));
    Check(db, sqlite3_exec(db, store_schema::CreateTables, nullptr, nullptr, nullptr));
    Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    std::string error;
    SqliteStatement insert(db,
                           "INSERT INTO readings(seq, time_ms, last_ms, repeats, dc_voltage, dc_current, hf_current,"
                           " output_setting, frequency, temperature1, temperature2, status1, status2)"
                           " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                           error);
    Check(db, insert ? SQLITE_OK : SQLITE_ERROR, error);
    std::int64_t seq = 1;
    for (std::int64_t row = 0; row < rows; ++row) {
        const int repeats = row % 10 == 0 ? 3 : 0;
        const std::int64_t timeMs = StartMs + seq * ReportMs;
        insert.reset();
        insert.bind(1, seq);
        insert.bind(2, timeMs);
        insert.bind(3, timeMs + repeats * ReportMs);
        insert.bind(4, repeats);
        const double wobble = static_cast<double>(row % 50) / 10.0;
        const double values[7] = {200 + wobble, 4.5, 12.3 + wobble, 50, 20.1, 35 + wobble, 40};
        for (int i = 0; i < 7; ++i)
            insert.bindReal(5 + i, values[i]);
        insert.bind(12, row % 1000 == 0 ? 0xF2 : 0xF0);
        insert.bind(13, 0xFF);
        Check(db, insert.step());
        seq += 1 + repeats;
    }
    insert = SqliteStatement();
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

// The xlsx export of the rows before `toMs` (`rows` of them, or any number
// for -1), in a child process: its peak
// resident memory in kilobytes, and its seconds.
std::pair<long, double> XlsxExportAlone(ExportOptions options, std::int64_t toMs, std::int64_t rows)
{
    options.format = ExportFormat::Xlsx;
    options.outPath += ".xlsx";
    options.toMs = toMs;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const ExportResult result = RunExport(options);
        _exit(result.status == ExportStatus::Done && (rows < 0 || result.rows == rows) ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the xlsx export failed");
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return {usage.ru_maxrss, seconds.count()};
}

std::int64_t RowsFrom(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--rows")
        return std::stoll(argv[2]);
    if (argc == 1)
        return 2'000'000;
    throw std::invalid_argument("usage: quenmark-export-bench [--rows N]");
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::int64_t rows = RowsFrom(argc, argv);
        std::string folder = (std::filesystem::temp_directory_path() / "quenmark-export-bench-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            throw std::runtime_error("cannot make a temporary folder");
        ExportOptions options;
        options.storePath = folder + "/store.db";
        options.outPath = folder + "/export.csv";
        FillStore(options.storePath, rows);

        const auto start = std::chrono::steady_clock::now();
        const ExportResult result = RunExport(options);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        const auto bytes = std::filesystem::file_size(options.outPath);
        if (result.status != ExportStatus::Done || result.rows != rows)
            throw std::runtime_error("export failed: " + result.error);
        // The bench's rows have their seq numbers (1 + repeats) apart.
        const std::int64_t quarterMs = StartMs + (rows / 4 * 13 / 10) * ReportMs;
        const auto [quarterKb, quarterSeconds] = XlsxExportAlone(options, quarterMs, -1);
        const auto [allKb, allSeconds] = XlsxExportAlone(options, options.toMs, rows);
        std::filesystem::remove_all(folder);

        const double perSecond = static_cast<double>(rows) / seconds.count();
        std::printf("export_rows=%lld\n", static_cast<long long>(rows));
        std::printf("export_seconds=%.2f\n", seconds.count());
        std::printf("export_bytes_per_row=%.1f\n", static_cast<double>(bytes) / static_cast<double>(rows));
        std::printf("export_rows_per_second=%.0f\n", perSecond);
        std::printf("export_target=%s (at least 200000 rows a second)\n", perSecond >= 200000 ? "met" : "MISSED");
        std::printf("xlsx_rows_per_second=%.0f\n", static_cast<double>(rows) / allSeconds);
        std::printf("xlsx_peak_memory_kb=%ld (all rows), %ld (a quarter of them, %.1f s)\n", allKb, quarterKb,
                    quarterSeconds);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quenmark-export-bench: %s\n", error.what());
        return 1;
    }
}
