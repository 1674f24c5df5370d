// The events list's rows without a window: a flapping lamp's flood stays
// within the rows kept, the newest kept.
#include "dashboard/EventRows.h"

#include <gtest/gtest.h>

namespace {

// Time and text both follow from the number, so a row can be told by its number alone and later
// numbers are later events.
EventRow Numbered(std::int64_t seq)
{
    return {.seq = seq, .timeMs = seq * 1000, .kind = QStringLiteral("status_on"), .text = QString::number(seq)};
}

} // namespace

TEST(EventRows, LiveEventsBeyondTheRowsKeptPushTheOldestOut)
{
    EventRows rows;
    // Two more than fit, so numbers 1 and 2 are pushed out and 3 is left in the last row.
    for (std::int64_t seq = 1; seq <= static_cast<std::int64_t>(EventRows::MaxRows) + 2; ++seq)
        rows.addNewest(Numbered(seq));
    ASSERT_EQ(rows.rowCount(), static_cast<int>(EventRows::MaxRows));
    EXPECT_EQ(rows.at(0).seq, static_cast<std::int64_t>(EventRows::MaxRows) + 2);
    EXPECT_EQ(rows.at(rows.rowCount() - 1).seq, 3);
}

TEST(EventRows, StoredEventsFillOnlyTheRowsLeftNewestFirst)
{
    EventRows rows;
    rows.addNewest(Numbered(20'000));
    std::vector<EventRow> stored;
    for (std::int64_t seq = 1; seq <= static_cast<std::int64_t>(EventRows::MaxRows); ++seq)
        stored.push_back(Numbered(seq));
    // The stored events are handed over oldest first. The live one leaves MaxRows - 1 rows, so
    // MaxRows down to 2 fit and 1 does not.
    rows.addOlder(stored);
    ASSERT_EQ(rows.rowCount(), static_cast<int>(EventRows::MaxRows));
    EXPECT_EQ(rows.at(1).seq, static_cast<std::int64_t>(EventRows::MaxRows)) << "the newest stored one below the live";
    EXPECT_EQ(rows.at(rows.rowCount() - 1).seq, 2) << "the oldest stored one left out";
}
