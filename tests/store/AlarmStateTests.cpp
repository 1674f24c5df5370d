// Alarm states across a restart, in a real SQLite store file: what waited
// for the operator is back after the program starts again, the first report
// clears what went dark meanwhile, and a store file of an earlier version
// keeps every row while it gains the table.
#include "alarms/TrackerFixture.h"
#include "store/AlarmStateTable.h"
#include "store/RecorderRun.h"
#include "store/StoreReader.h"
#include "support/HistoryText.h"
#include "support/ToldEvent.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace {

const int FHigh = LampNamed("F. High");
const int Water1 = LampNamed("Water 1");
const int Fuse = LampNamed("FUSE");
const int DcOcr = LampNamed("DC OCR");

class AlarmRestart : public ::testing::Test {
protected:
    std::unique_ptr<RecorderRun> Run(const QByteArray& extra = {})
    {
        return std::make_unique<RecorderRun>(temp, clock, counter, extra);
    }
    std::string StorePath() const { return temp.fileStd(QStringLiteral("history.db")); }
    std::vector<KeptAlarmRow> Kept() const
    {
        std::vector<KeptAlarmRow> rows;
        std::string error;
        EXPECT_TRUE(ReadKeptAlarms(StorePath(), rows, error)) << error;
        return rows;
    }
    // "name state raised-ms cleared-ms xraises", times after the first run's start.
    static std::string Describe(const AlarmOccurrence& o, std::int64_t startMs)
    {
        return std::string(AlarmTracker::AlarmName(o.alarm)) + " " + std::to_string(static_cast<int>(o.state)) + " "
               + std::to_string(o.raised.toMSecsSinceEpoch() - startMs) + " "
               + (o.cleared ? std::to_string(o.cleared->toMSecsSinceEpoch() - startMs) : "-") + " x"
               + std::to_string(o.raises);
    }
    std::vector<std::string> Listed(const AlarmTracker& tracker) const
    {
        std::vector<std::string> listed;
        for (const AlarmOccurrence& o : tracker.occurrences())
            listed.push_back(Describe(o, startMs_));
        return listed;
    }
    static void Acknowledge(AlarmTracker& tracker, int alarm)
    {
        for (std::size_t i = 0; i < tracker.occurrences().size(); ++i)
            if (tracker.occurrences()[i].alarm == alarm)
                tracker.acknowledge(i);
    }
    QStringList HistoryTexts() const { return HistoryTextsOf(temp.read(QStringLiteral("history.Log"))); }

    TempDir temp;
    FakeWallClock clock;
    FakeCounter counter;
    std::int64_t startMs_ = clock.now.toMSecsSinceEpoch();
};

std::int64_t Count(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
    const std::int64_t count = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
    sqlite3_finalize(query);
    sqlite3_close(db);
    return count;
}

} // namespace

TEST_F(AlarmRestart, WhatWasNotNormalIsBackAfterARestartAndTheFirstReportClearsWhatWentDark)
{
    auto first = Run();
    first->Show(1000, {FHigh, Water1, Fuse, DcOcr});
    first->Show(2000, {FHigh, Fuse, DcOcr});  // Water 1 cleared, not acknowledged
    Acknowledge(*first->tracker, Fuse);       // raised and acknowledged
    Acknowledge(*first->tracker, DcOcr);
    first->Show(2500, {FHigh, Fuse});          // DC OCR acknowledged and cleared: normal
    first->Show(3000, {FHigh, Water1, Fuse});  // Water 1 again: the same occurrence, raised now
    first->Show(4000, {FHigh, Fuse});
    first->Flush();  // Comm Lost too: the port could not be opened at start
    first.reset();
    EXPECT_EQ(Kept().size(), 4u);

    clock.now = clock.now.addSecs(3600);
    auto second = Run();
    std::vector<std::string> restored = Listed(*second->tracker);
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<std::string>{"Comm Lost 1 0 - x1", "F. High 1 1000 - x1", "FUSE 2 1000 - x1",
                                                  "Water 1 3 3000 4000 x2"}));
    EXPECT_EQ(second->tracker->unacknowledgedCount(), 3u);

    const int before = HistoryTexts().size();
    second->Show(3'601'000, {Fuse});
    EXPECT_EQ(HistoryTexts().mid(before), QStringList{QStringLiteral("Alarm OFF F. High")})
        << "F. High went dark meanwhile; FUSE is the raise it was";
    EXPECT_EQ(second->tracker->state(FHigh), AlarmState::ClearedUnacknowledged);
    EXPECT_EQ(second->tracker->state(Fuse), AlarmState::RaisedAcknowledged);
    EXPECT_EQ(second->tracker->state(Water1), AlarmState::ClearedUnacknowledged);
    second->tracker->acknowledgeAll();
    second.reset();

    auto third = Run();
    ASSERT_EQ(third->tracker->occurrences().size(), 2u) << "only FUSE and Comm Lost are left";
    EXPECT_EQ(third->tracker->state(Fuse), AlarmState::RaisedAcknowledged);
    EXPECT_EQ(third->tracker->state(AlarmTracker::CommLost), AlarmState::RaisedAcknowledged);
}

TEST_F(AlarmRestart, ARestoredLinkAlarmClearsAtTheFirstOpeningAndReport)
{
    auto first = Run();
    Tell(static_cast<MonitorObserver&>(*first->tracker), EventKind::Silence);
    Tell(static_cast<MonitorObserver&>(*first->tracker), EventKind::PortLost, 1);
    first.reset();  // written at the end, with the store's last rows

    auto second = Run();
    EXPECT_EQ(second->tracker->state(AlarmTracker::CommLost), AlarmState::RaisedUnacknowledged);
    Tell(static_cast<MonitorObserver&>(*second->tracker), EventKind::PortOpened, 1);
    EXPECT_EQ(second->tracker->state(AlarmTracker::CommLost), AlarmState::ClearedUnacknowledged);
    EXPECT_EQ(second->tracker->state(AlarmTracker::NoReport), AlarmState::RaisedUnacknowledged);
    second->Show(0, {});
    EXPECT_EQ(second->tracker->state(AlarmTracker::NoReport), AlarmState::ClearedUnacknowledged);
}

// A store made before the alarm states were kept: its readings and events
// stay, its schema version too, and the table is added beside them.
TEST_F(AlarmRestart, AStoreFileOfTheEarlierKindKeepsEveryRowAndGainsTheTable)
{
    {
        auto earlier = Run();
        delete earlier->keeper;  // the program as it was, without the keeper
        earlier->keeper = nullptr;
        for (int i = 0; i < 50; ++i)
            earlier->Show(i * 100, {FHigh});
        earlier->store->Tick(earlier->core->NowMilliseconds());
    }
    ASSERT_EQ(Count(StorePath(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'alarm_states'"), 0);
    const std::int64_t readings = Count(StorePath(), "SELECT COUNT(*) FROM readings");
    const std::int64_t events = Count(StorePath(), "SELECT COUNT(*) FROM events");
    ASSERT_GT(readings, 0);
    ASSERT_GT(events, 0);
    const std::int64_t version = Count(StorePath(), "PRAGMA user_version");

    auto later = Run();  // Comm Lost: no port
    later->keeper->flush();
    EXPECT_EQ(Kept().size(), 1u);
    EXPECT_EQ(Count(StorePath(), "SELECT COUNT(*) FROM readings"), readings);
    EXPECT_GE(Count(StorePath(), "SELECT COUNT(*) FROM events"), events);
    EXPECT_EQ(Count(StorePath(), "PRAGMA user_version"), version);
    std::string error;
    auto reader = StoreReader::open(StorePath(), error);
    ASSERT_TRUE(reader) << error;
    std::int64_t read = 0;
    EXPECT_TRUE(reader->forEachReading(0, std::numeric_limits<std::int64_t>::max(), [&](const StoredReading&) {
        ++read;
        return true;
    }));
    EXPECT_EQ(read, readings) << "the reader reads it as before";
}

// The file is the reading store's to make: a keeper that comes first waits
// for it, so that the settings of a new file (incremental vacuum) hold.
TEST_F(AlarmRestart, TheKeeperWaitsForTheStoreToMakeTheFile)
{
    auto run = Run();  // Comm Lost: no port
    run->keeper->flush();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(StorePath())));
    temp.write(QStringLiteral("history.db"), {});  // made, its tables not yet
    run->keeper->flush();
    EXPECT_EQ(Count(StorePath(), "SELECT COUNT(*) FROM sqlite_master"), 0);

    run->Flush();
    EXPECT_EQ(Kept().size(), 1u);
    EXPECT_EQ(Count(StorePath(), "PRAGMA auto_vacuum"), 2) << "incremental";
    EXPECT_TRUE(run->log.notices.filter(QStringLiteral("problem")).isEmpty());
}

// Another writer holding the file puts the write off to the next second,
// without a word and without waiting.
TEST_F(AlarmRestart, AWriteThatFindsTheFileBusyIsTriedAgainAtTheNextSecond)
{
    auto run = Run();  // Comm Lost: no port
    run->Flush();
    ASSERT_EQ(Kept().size(), 1u);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Tell(static_cast<MonitorObserver&>(*run->tracker), EventKind::Silence);
    run->keeper->flush();
    EXPECT_EQ(Kept().size(), 1u);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    run->keeper->flush();
    EXPECT_EQ(Kept().size(), 2u);
    EXPECT_TRUE(run->log.notices.filter(QStringLiteral("problem")).isEmpty());

    // Nothing changed since: nothing is written.
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &other), SQLITE_OK);
    const auto dataVersion = [other] {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(other, "PRAGMA data_version", -1, &query, nullptr);
        sqlite3_step(query);
        const std::int64_t version = sqlite3_column_int64(query, 0);
        sqlite3_finalize(query);
        return version;
    };
    const std::int64_t before = dataVersion();
    run->keeper->flush();
    EXPECT_EQ(dataVersion(), before);
    Tell(static_cast<MonitorObserver&>(*run->tracker), EventKind::PortOpened, 1);
    run->keeper->flush();
    EXPECT_NE(dataVersion(), before) << "the check sees a write";
    sqlite3_close(other);
}

// A file that is no database: told once when it cannot be read at start and
// once when it cannot be written, and once more when it works again.
TEST_F(AlarmRestart, AFileThatIsNoDatabaseIsToldAndNothingIsRestored)
{
    temp.write(QStringLiteral("history.db"), QByteArray(4096, 'x'));
    auto run = Run();  // Comm Lost: no port
    EXPECT_EQ(run->tracker->occurrences().size(), 1u) << "nothing restored";
    run->keeper->flush();
    run->keeper->flush();
    const QStringList told = run->log.notices.filter(QStringLiteral("alarm states"));
    ASSERT_EQ(told.size(), 2) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("problem: The alarm states could not be read from ")));
    EXPECT_TRUE(told[1].startsWith(QStringLiteral("problem: The alarm states cannot be kept in ")));

    QFile::remove(QString::fromStdString(StorePath()));
    run->Flush();
    EXPECT_EQ(Kept().size(), 1u);
    EXPECT_EQ(run->log.notices.filter(QStringLiteral("alarm states")).constLast(),
              QStringLiteral("problem: The alarm states are kept in %1 again").arg(QString::fromStdString(StorePath())));
}

TEST(AlarmNames, NameEachAlarmAndNoStatusLamp)
{
    for (int alarm = 0; alarm < AlarmTracker::AlarmCount; ++alarm) {
        const bool isAlarm = alarm >= AlarmTracker::CommLost || AlarmTracker::Lamps()[static_cast<std::size_t>(alarm)].alarm;
        EXPECT_EQ(AlarmTracker::AlarmNamed(AlarmTracker::AlarmName(alarm)),
                  isAlarm ? std::optional<int>(alarm) : std::nullopt)
            << AlarmTracker::AlarmName(alarm);
    }
    EXPECT_EQ(AlarmTracker::AlarmNamed("Bogus"), std::nullopt);
}
