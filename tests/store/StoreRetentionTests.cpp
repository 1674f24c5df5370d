// Retention: rows beyond the age and the size limits go, in small steps,
// and the file stops growing.
#include "store/StoreFixture.h"

#include <sqlite3.h>

namespace {

constexpr std::int64_t Day = 86400000;

class StoreRetention : public StoreFixture {
protected:
    ReadingStoreOptions Steps(int rows)
    {
        ReadingStoreOptions options = NoTimer();
        options.trimStepRows = rows;
        return options;
    }
    // The file's size as SQLite sees it, the write-ahead log included.
    std::int64_t DataBytes() const
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(store->path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size", -1, &query,
                           nullptr);
        const std::int64_t bytes = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
        sqlite3_finalize(query);
        sqlite3_close(db);
        return bytes;
    }
    // `count` distinct reports a millisecond apart from `ms` on.
    void Reports(std::int64_t ms, int count)
    {
        for (int i = 0; i < count; ++i)
            Report(ms + i, 100.0 + i);
    }
};

TEST_F(StoreRetention, RowsAndEventsOlderThanKeepDaysGoAFewAtATick)
{
    Open("[Store]\nKeepDays=2\n", Steps(100));
    Reports(-3 * Day, 250);
    core->WriteRemark(QStringLiteral("now"));
    Reports(-Day, 10);
    Tick(0);  // commits, then the first step
    EXPECT_EQ(Rows().size(), 160u);
    Tick(1000);
    Tick(2000);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front().timeMs, StartMs() - Day);
    Tick(3000);
    EXPECT_EQ(Rows().size(), 10u);
    bool remark = false;
    for (const StoredEvent& event : Events())
        remark = remark || event.text == "now";
    EXPECT_TRUE(remark);
}

TEST_F(StoreRetention, AboveMaxMegabytesTheOldestRowsGoAndTheFileStopsGrowing)
{
    constexpr std::int64_t Limit = 1048576;
    Open("[Store]\nMaxMegabytes=1\n", Steps(2000));
    std::int64_t ms = 0;
    std::int64_t largest = 0;
    for (int second = 0; second < 40; ++second) {
        Reports(ms, 1000);
        ms += 1000;
        Tick(ms);
        if (second >= 20)
            largest = std::max(largest, DataBytes());
    }
    const auto rows = Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_GT(rows.front().seq, 1);
    EXPECT_EQ(rows.back().seq, 40000);  // the newest stay
    EXPECT_LE(largest, Limit + Limit / 4);
    EXPECT_GT(rows.size(), 5000u);  // and not much more than needed goes
}

}  // namespace
