// quenmark-export --follow: a store the real writer fills, looked at as the
// program looks once a second, and the program itself on a store.
#include "export/ExportFixture.h"
#include "export/StoreFollow.h"

#include "support/ChildProcess.h"

#include <QFile>
#include <csignal>
#include <limits>

namespace {

// Drives a StoreFollower one look at a time against a store that is still being written, and
// compares the text each look appends. The fixture's Report, Tick and WriteRemark put readings and
// events into the store on a clock the test controls. Follow must come before the first Look,
// because it makes both the reader and the follower. The last two tests leave the follower aside:
// one checks the line formatter on a hand-made reading, the other runs the built program as a
// child process.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class FollowFixture : public ExportFixture {
protected:
    // Returns void because ASSERT_TRUE can only leave a function of that kind.
    void Follow(std::int64_t fromMs)
    {
        std::string error;
        reader = StoreReader::open(store->path(), error);
        ASSERT_TRUE(reader) << error;
        follower = std::make_unique<StoreFollower>(*reader, fromMs);
    }
    std::string Look()
    {
        std::string lines;
        EXPECT_TRUE(follower->look(lines)) << reader->error();
        return lines;
    }
    std::string Stamp(std::int64_t ms) const { return LocalText(ms) + "  "; }

    // Declared before the follower, so the follower is destroyed first and cannot outlast the
    // reader it was made from.
    std::optional<StoreReader> reader;
    std::unique_ptr<StoreFollower> follower;
};

}  // namespace

TEST_F(FollowFixture, EachEventOnceAndTheNewestReadingWhenAReportCame)
{
    Open();
    // WriteOnly creates the file, and the temporary QFile closes it at the end of the statement.
    // StoreReader thus gets a file that exists but holds no tables.
    QFile(QString::fromStdString(store->path())).open(QIODevice::WriteOnly);
    Follow(StartMs());
    EXPECT_EQ(Look(), "");  // the writer has not made the tables yet

    Report(100, 220);
    Report(200, 221);
    Tick(1000);
    const std::string first = Look();
    EXPECT_EQ(first.find(Stamp(0) + "System Started [event "), 0u) << first;
    EXPECT_NE(first.find("  Comm Open Error Port.0 [event "), std::string::npos) << first;
    // Only the newest reading, after the events.
    EXPECT_EQ(first.find("DC voltage 220 V"), std::string::npos) << first;
    // The leading newline proves that the reading starts a line of its own after at least one
    // event line.
    EXPECT_NE(first.find("\n" + Stamp(200) + "DC voltage 221 V, DC current 4.5 A,"), std::string::npos) << first;
    EXPECT_EQ(first.back(), '\n');
    EXPECT_EQ(Look(), "");  // nothing new, nothing told

    // The escape byte would let a remark control the terminal. The line is expected to show a
    // space in its place, so "coil\x1B[2J" comes out as "coil [2J".
    core->WriteRemark(QStringLiteral("coil\x1B[2J changed"));
    Report(900, 221);  // folded into the row of 200
    Tick(2000);
    const std::string second = Look();
    // The fixture's clock has not moved since the start, so the remark carries time 0 although it
    // was written after the reading of 200.
    EXPECT_EQ(second.find(Stamp(0) + "coil [2J changed [event "), 0u) << second;
    EXPECT_NE(second.find("\n" + Stamp(900) + "DC voltage 221 V"), std::string::npos) << second;
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 2) << second;
}

TEST_F(FollowFixture, WhatCameBeforeItsStartIsPassedOver)
{
    Open();
    Report(100, 220);
    Tick(1000);
    // The start lies between the reading of 100 and the remark of 700.
    Follow(StartMs() + 500);
    EXPECT_EQ(Look(), "");  // the start's events and the reading of 100 are older

    clock.now = clock.now.addMSecs(700);
    core->WriteRemark(QStringLiteral("after"));
    Report(800, ReportValues{230, 4.5, 12.3, 50, 20, 35, 40}, 0xF0, 0xFF);  // no alarm lit
    Tick(2000);
    EXPECT_EQ(Look(), Stamp(700) + "after [event " + std::to_string(Events().back().seq) + "]\n" + Stamp(800)
                          + "DC voltage 230 V, DC current 4.5 A, HF current 12.3 A, Output setting 50.0 %, "
                            "Frequency 20.0 kHz, Temperature 1 35 ℃, Temperature 2 40 ℃\n");
}

TEST(FollowedReadingLine, NamesEveryValueWithItsUnitTheUnreadableAndTheLitAlarms)
{
    StoredReading reading;
    reading.timeMs = 0;
    // The decimals depend on the value: 12.34 comes out as 12.3 and 100 as 100.0 %, while voltage
    // and temperatures have none.
    reading.values = {220, NaN, 12.34, 100, 0, 1234, 7};
    // The two status bytes work in opposite senses. Against 0xF0 and 0xFF, where no alarm is lit,
    // 0xF2 has one more bit set and 0x7F has one bit cleared.
    reading.status1 = 0xF2;  // the alarm lamp
    reading.status2 = 0x7F;  // L. Touch
    const std::string line = FollowedReadingLine(reading);
    // Cutting at the first double space drops the local time, so the expected text holds in any
    // time zone.
    EXPECT_EQ(line.substr(line.find("  ")),
              "  DC voltage 220 V, DC current unreadable, HF current 12.3 A, Output setting 100.0 %, "
              "Frequency 0.0 kHz, Temperature 1 1234 ℃, Temperature 2 7 ℃ - alarms lit: ALARM; L. Touch\n");
}

TEST_F(FollowFixture, TheProgramFollowsUntilStoppedAndRefusesAStoreItCannotRead)
{
    Open();
    Report(100, 220);
    Tick(1000);
    ChildProcess program({QUENMARK_EXPORT, {"--follow", "--from", "2000-01-01 00:00", store->path()}, ""});
    const std::optional<std::string> line = program.waitForLine(LocalText(100), std::chrono::seconds(30));
    ASSERT_TRUE(line) << program.output() << program.errors();
    EXPECT_NE(line->find("DC voltage 220 V"), std::string::npos) << *line;
    program.signal(SIGTERM);
    // 128 plus the signal number is what a shell reports for a program ended by a signal.
    EXPECT_EQ(program.waitForExit(std::chrono::seconds(30)), 128 + SIGTERM);

    ChildProcess missing({QUENMARK_EXPORT, {"--follow", temp.fileStd(QStringLiteral("missing.db"))}, ""});
    EXPECT_EQ(missing.waitForExit(std::chrono::seconds(30)), 3);
    missing.collect();
    EXPECT_NE(missing.errors().find("missing.db"), std::string::npos) << missing.errors();
}
