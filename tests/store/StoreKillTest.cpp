// The store survives its writer being killed at any moment: after each
// SIGKILL the file is sound, its rows are the reports from the first on
// without a gap, and at most the batch in hand is missing.
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int ReportsPerBatch = 132;

struct FileCheck {
    std::string integrity;
    std::int64_t lastReport = 0;
    std::string fault;  // the first row that breaks the sequence
};

FileCheck Check(const std::string& path)
{
    FileCheck check;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &query, nullptr);
    if (sqlite3_step(query) == SQLITE_ROW)
        check.integrity = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    sqlite3_finalize(query);
    sqlite3_prepare_v2(db, "SELECT seq, repeats, dc_voltage FROM readings ORDER BY seq", -1, &query, nullptr);
    while (check.fault.empty() && sqlite3_step(query) == SQLITE_ROW) {
        const std::int64_t seq = sqlite3_column_int64(query, 0);
        const std::int64_t repeats = sqlite3_column_int64(query, 1);
        const double volts = sqlite3_column_double(query, 2);
        // Report n carries n / 3: every report of the row must agree.
        if (seq != check.lastReport + 1 || volts != static_cast<double>(seq / 3)
            || volts != static_cast<double>((seq + repeats) / 3))
            check.fault = "row " + std::to_string(seq) + " after report " + std::to_string(check.lastReport);
        check.lastReport = seq + repeats;
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return check;
}

std::int64_t LastCommitted(const std::string& output)
{
    std::istringstream lines(output);
    std::string word;
    std::int64_t number = 0, last = 0;
    while (lines >> word >> number)
        if (word == "committed")
            last = number;
    return last;
}

TEST(StoreKill, EveryKillLeavesASoundFileWithAtMostTheLastBatchMissing)
{
    TemporaryFolder folder;
    std::int64_t lastBefore = 0;
    for (int round = 0; round < 10; ++round) {
        ChildProcess child({STORE_WRITER_CHILD, {folder.Path()}, folder.Path()});
        ASSERT_TRUE(child.waitForLine("committed", 10s)) << child.errors();
        // Killed a little later each round, so batches, checkpoints and
        // retention steps are caught at different points.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 11 % 60));
        child.signal(SIGKILL);
        ASSERT_TRUE(child.waitForExit(10s));
        child.collect();
        const std::int64_t committed = LastCommitted(child.output());

        const FileCheck check = Check(folder.File("history.db"));
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(check.integrity, "ok");
        EXPECT_EQ(check.fault, "");
        EXPECT_GE(check.lastReport, committed);
        EXPECT_LE(check.lastReport, committed + ReportsPerBatch);
        EXPECT_GT(check.lastReport, lastBefore);  // each round added to the file
        lastBefore = check.lastReport;
    }
}

}  // namespace
