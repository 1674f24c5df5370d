// The store's writer on a real core and a real SQLite file: batches,
// folding, numbering and events.
#include "alarms/AlarmTracker.h"
#include "store/StoreFixture.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

using Shapes = std::vector<std::string>;
// NaN is unequal even to itself, so a stored unreadable value is checked with std::isnan and never
// by comparison.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Reports only wait in memory until a tick. Rows() reads through a connection of its own and so
// sees committed rows alone: none after three reports, all three after the tick at 1000.
TEST_F(StoreFixture, ABatchIsCommittedOnlyAtTheTickAndThenWhole)
{
    Open();
    Tick(0);
    Report(100, 220);
    Report(200, 221);
    Report(300, 222);
    EXPECT_TRUE(Rows().empty());

    Tick(1000);
    const auto rows = Rows();
    // Three different voltages give three rows without repeats. The ASSERT also guards the
    // indexing of rows[1] below.
    ASSERT_EQ(Shape(rows), (Shapes{"1:0", "2:0", "3:0"}));
    EXPECT_EQ(rows[1].timeMs, StartMs() + 200);
    // A row that nothing was folded into has the same first and last time.
    EXPECT_EQ(rows[1].lastMs, StartMs() + 200);
    EXPECT_DOUBLE_EQ(rows[1].values[0], 221);
    // The last of the fixed values the fixture's Report adds after the voltage; together with
    // values[0] it shows that both ends of the array land in their own columns.
    EXPECT_DOUBLE_EQ(rows[1].values[6], 40);
    EXPECT_EQ(rows[1].status1, 0x0F);
    EXPECT_EQ(rows[1].status2, 0xFF);
}

// No Tick is called here: with this setting each report has to be in the file when Report returns.
TEST_F(StoreFixture, SyncEachReportCommitsEveryReportAtOnce)
{
    Open("[Store]\nSyncEachReport=1\n");
    Report(100, 220);
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:0"}));
    Report(200, 221);
    Report(300, 221);
    // Report 3 equals report 2, so the row already committed for 2 is extended to one repeat
    // instead of a new row being added.
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:0", "2:1"}));
}

// The tick between the two pairs commits the row, and the later equal reports must still extend
// that row rather than start another.
TEST_F(StoreFixture, EqualReportsFoldIntoOneRowAlsoAcrossACommit)
{
    Open();
    Report(100, 220);
    Report(200, 220);
    Tick(1000);
    Report(1100, 220);
    Report(1200, 220);
    Tick(2000);
    const auto rows = Rows();
    // Four equal reports are one row: the first, numbered 1, and three repeats. The row keeps the
    // time of the first report and takes the last time from the fourth.
    ASSERT_EQ(Shape(rows), (Shapes{"1:3"}));
    EXPECT_EQ(rows[0].timeMs, StartMs() + 100);
    EXPECT_EQ(rows[0].lastMs, StartMs() + 1200);

    Report(2100, 221);
    Tick(3000);
    // Folded reports use up their numbers too. Row 1 with 3 repeats covers 1 to 4, so the next row
    // is 5.
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:3", "5:0"}));
}

// A plain comparison would find two NaN readings different and give each a row. The expected 1:1
// needs unreadable values to count as equal to each other, while the readable 220 at 300 ms ends
// the fold.
TEST_F(StoreFixture, UnreadableValuesAreNullAndFoldWithEachOther)
{
    Open();
    const ReportValues unreadable{NaN, 4.5, NaN, 50, 20, 35, 40};
    Report(100, unreadable, 0x0F, 0xFF);
    Report(200, unreadable, 0x0F, 0xFF);
    Report(300, 220);
    Tick(1000);
    const auto rows = Rows();
    ASSERT_EQ(Shape(rows), (Shapes{"1:1", "3:0"}));
    EXPECT_TRUE(std::isnan(rows[0].values[0]));
    EXPECT_TRUE(std::isnan(rows[0].values[2]));
    EXPECT_DOUBLE_EQ(rows[0].values[1], 4.5);
}

// The measured values stay the same throughout, so only the status bytes can split the rows: the
// first byte changes at report 2, the second at report 3, and report 4 repeats report 3.
TEST_F(StoreFixture, AStatusByteChangeEndsTheFold)
{
    Open();
    Report(100, 220, 0x0F, 0xFF);
    Report(200, 220, 0x0E, 0xFF);
    Report(300, 220, 0x0E, 0x7F);
    Report(400, 220, 0x0E, 0x7F);
    Tick(1000);
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:0", "2:0", "3:1"}));
}

TEST_F(StoreFixture, NumbersGoOnAfterARestartWithANewRowForTheSameReport)
{
    Open();
    Report(100, 220);
    Report(200, 220);
    Tick(1000);
    // The old store is ended first; assigning straight over it would construct the new one while
    // the old one still had the file.
    store.reset();
    store = std::make_unique<ReadingStore>(*core, NoTimer());
    Report(1100, 220);
    Tick(2000);
    // Report 3 equals the stored row and follows its last number, 1 + 1, yet it gets a row of its
    // own: a new store does not extend a row written by the one before.
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:1", "3:0"}));
}

TEST_F(StoreFixture, AGapInTheNumbersEndsTheFold)
{
    Open();
    Report(100, 220);
    nextSeq = 5;  // 2 to 4 went nowhere (a crash, or dropped)
    Report(200, 220);
    Report(300, 220);
    Tick(1000);
    // Row 1 could only go on with number 2, so the equal report 5 starts a new row, and 6 folds
    // into that one. Folding across the gap would claim readings 2 to 4 that never arrived.
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:0", "5:1"}));
}

TEST_F(StoreFixture, ARowIsNeverChangedByAnotherReadingWithItsNumber)
{
    Open();
    Report(100, 220);
    Tick(1000);
    // Hands out number 1 again, now with another voltage. The stored row must keep its repeats and
    // its last time.
    nextSeq = 1;
    Report(1100, 221);
    Tick(2000);
    const auto rows = Rows();
    ASSERT_EQ(Shape(rows), (Shapes{"1:0"}));
    EXPECT_EQ(rows[0].lastMs, StartMs() + 100);
}

TEST_F(StoreFixture, TheCoreNumbersOnAfterTheStoresNewestReadingWhenItsMarkIsGone)
{
    Open();
    // The two equal reports become one row numbered 40 with one repeat. The newest reading is
    // therefore 40 + 1 = 41 and the next number 42; going by the row's number alone would give 41
    // out twice.
    nextSeq = 40;
    Report(100, 220);
    Report(200, 220);
    Tick(1000);
    store.reset();
    core->Finish();
    // Removed only after the core has finished, so that nothing written on the way out can bring
    // the mark back before the next start.
    QFile::remove(temp.file(QStringLiteral("history.seq")));
    Open();
    EXPECT_EQ(core->NextReadingNumber(), 42);
}

TEST_F(StoreFixture, EventsAreNumberedOnAfterTheStoresNewestEventWhenTheirMarkIsGone)
{
    Open();
    core->WriteRemark(QStringLiteral("before"));
    Tick(1000);
    // Read before the restart, as the events of the second start go into the same file.
    const std::int64_t newest = Events().back().seq;
    store.reset();
    core->Finish();
    QFile::remove(temp.file(QStringLiteral("history.evseq")));
    Open();
    core->WriteRemark(QStringLiteral("after"));
    Tick(2000);
    const std::vector<StoredEvent> stored = Events();
    // insert() reports false in `second` for a number already in the set, which shows any number
    // used by both runs.
    std::set<std::int64_t> numbers;
    for (const StoredEvent& event : stored)
        EXPECT_TRUE(numbers.insert(event.seq).second) << "number " << event.seq << " given twice: " << event.text;
    EXPECT_EQ(stored.back().text, "after");
    EXPECT_GT(stored.back().seq, newest);
}

TEST_F(StoreFixture, WhatWaitsIsWrittenWhenTheStoreEnds)
{
    Open();
    Report(100, 220);
    Report(200, 221);
    // Ends the store without a tick, so the two rows can only come from its destructor. The path
    // is spelled out below because store->path() is no longer there to ask.
    store.reset();
    std::string error;
    auto reader = StoreReader::open(temp.fileStd(QStringLiteral("history.db")), error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->countReadingsBetween(0, std::numeric_limits<std::int64_t>::max()), 2);
}

TEST_F(StoreFixture, TheStoreSitsBesideTheHistoryAndFollowsItsName)
{
    Open();
    EXPECT_EQ(store->path(), temp.fileStd(QStringLiteral("history.db")));
    Report(100, 220);
    Tick(1000);
    // Still waiting when the name changes, and so belongs to the old file: the tick at 2000 must
    // not carry it into the new one.
    Report(1200, 221);
    core->setLogFileName(temp.file(QStringLiteral("second.log")));
    Report(1300, 221);
    Tick(2000);
    EXPECT_EQ(Shape(RowsOf(temp.fileStd(QStringLiteral("history.db")))), (Shapes{"1:0", "2:0"}));
    EXPECT_EQ(store->path(), temp.fileStd(QStringLiteral("second.db")));
    const auto rows = Rows();
    // Report 3 equals report 2, but that row is in the other file, so the new file starts with a
    // row of its own. The numbers go on across the change of file.
    ASSERT_EQ(Shape(rows), (Shapes{"3:0"}));
    EXPECT_EQ(rows[0].timeMs, StartMs() + 1300);
}

TEST_F(StoreFixture, PortSilenceRemarksAndProblemsBecomeEventsWithTheirKindNumberAndTheRecordsText)
{
    Open();  // the core's port 0 names no device: its opening fails
    core->Happen({.kind = EventKind::Silence, .text = "No Report 5s", .recorded = true});
    core->WriteRemark(QStringLiteral("ワーク交換 done"), "operator");
    core->ReportProblem(EventKind::SettingsProblem, QStringLiteral("a bad setting"));
    core->Happen({.kind = EventKind::HistoryFailed, .text = "I/O Error :28"});
    Tick(1000);

    std::vector<std::string> events;
    for (const StoredEvent& event : Events())
        events.push_back(event.kind + " " + event.text);
    EXPECT_EQ(events, (std::vector<std::string>{"started System Started", "port_open_failed Comm Open Error Port.0",
                                                "port_open_reason Port.0: names no device", "silence No Report 5s", "remark ワーク交換 done",
                                                "settings_problem a bad setting", "history_failed I/O Error :28"}));
    const std::vector<StoredEvent> stored = Events();
    EXPECT_EQ(stored[0].timeMs, StartMs());
    // Each with the core's number, in order; the port only where there is one.
    for (std::size_t i = 1; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].seq, stored[0].seq + static_cast<std::int64_t>(i)) << i;
    EXPECT_GT(stored[0].seq, 0);
    EXPECT_EQ(stored[1].port, 0);
    // Silence was raised without a port, which is kept apart from port 0 of the event before the
    // last two.
    EXPECT_EQ(stored[3].port, std::nullopt);
    EXPECT_EQ(stored[4].user, "operator");
    EXPECT_EQ(stored[3].user, "");
}

TEST_F(StoreFixture, AlarmAndStatusRecordsAreKeptEvenWhenTheHistoryGetsNone)
{
    Open("[Alarm]\nRecords=0\n");
    AlarmTracker alarms(*core);
    Reading reading{};
    reading.timeMilliseconds = StartMs() + 500;
    reading.page.LampOn[8] = true;  // DC OCR
    reading.page.LampOn[0] = true;  // Ready
    static_cast<MonitorObserver&>(alarms).reportDecoded(reading, true);
    // Moves the clock so that the acknowledgement, stamped 1000, can be told from the alarm, which
    // carries the reading's own time of 500.
    clock.now = clock.now.addSecs(1);
    alarms.acknowledgeAll();
    Tick(1000);

    std::vector<std::string> events;
    // Leaves out the events of the start and the port, which are in the store as well.
    for (const StoredEvent& event : Events())
        if (event.kind.starts_with("alarm_") || event.kind.starts_with("status_"))
            events.push_back(std::to_string(event.timeMs - StartMs()) + " " + event.kind + " " + event.name + ": "
                             + event.text);
    EXPECT_EQ(events, (std::vector<std::string>{"500 status_on Ready: Status ON Ready",
                                                "500 alarm_raised DC OCR: Alarm ON DC OCR",
                                                "1000 alarm_acknowledged DC OCR: Alarm ACK DC OCR"}));
    // With Records=0 the history stays without alarm lines although the store has the events
    // above.
    EXPECT_EQ(RecordsWith(QStringLiteral("Alarm ")), 0);
}

}  // namespace

namespace {

TEST_F(StoreFixture, ReportsBeyondWhatTheWriterCanBeHandedAreToldWithTheirCountAtMostOnceAMinute)
{
    ReadingStoreOptions options = NoTimer();
    options.inboxReportLimit = 2;
    Open({}, options);
    // The voltage grows with the number, so no two reports are equal and every one the writer
    // accepts shows as a row.
    const auto feed = [&](int count) {
        for (int i = 0; i < count; ++i)
            Report(100, 220 + static_cast<double>(nextSeq));
    };
    const auto told = [&] { return log.notices.filter(QStringLiteral("could not be stored")); };
    // With a limit of 2, reports 1 and 2 are taken and 3 and 4 are lost, hence the count of 2 in
    // the notice.
    feed(4);
    Tick(1000);
    ASSERT_EQ(told().size(), 1);
    EXPECT_EQ(told()[0], QStringLiteral("problem: 2 readings could not be stored in the reading store ")
                             + QString::fromStdString(store->path()));
    // Takes 5 and 6 and loses 7 to 9. The tick at 2000 is only a second after the first notice, so
    // the count of 3 is held back until 61000, a full minute after it.
    feed(5);
    Tick(2000);
    EXPECT_EQ(told().size(), 1);
    Tick(61000);
    ASSERT_EQ(told().size(), 2);
    EXPECT_TRUE(told()[1].startsWith(QStringLiteral("problem: 3 readings could not be stored"))) << told()[1].toStdString();
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:0", "2:0", "5:0", "6:0"}));
}

TEST_F(StoreFixture, ABacklogLargerThanATransactionGoesInWholeAtTheNextTick)
{
    ReadingStoreOptions options = NoTimer();
    // Seven rows at three to a transaction need more than one transaction, and a single tick has
    // to run them all.
    options.rowsPerTransaction = 3;
    Open({}, options);
    for (int i = 0; i < 7; ++i)
        Report(100 + i, 220 + i);
    Tick(1000);
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:0", "2:0", "3:0", "4:0", "5:0", "6:0", "7:0"}));
    Report(1100, 226);  // folds into the last row written
    Tick(2000);
    EXPECT_EQ(Shape(Rows()), (Shapes{"1:0", "2:0", "3:0", "4:0", "5:0", "6:0", "7:1"}));
}

}  // namespace
