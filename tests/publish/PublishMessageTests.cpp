// The messages' JSON, the thinning and the settings worked out, without a
// broker.
#include "monitor/Event.h"
#include "publish/PublishConfig.h"
#include "publish/PublishJson.h"
#include "publish/PublishedPosition.h"
#include "publish/Thinning.h"
#include "support/TemporaryFolder.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <optional>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ctime>

namespace {

// Read by Qt at the first local time; set before any test runs.
const bool BerlinTime = [] {
    // The last argument replaces a TZ already in the environment, so the offsets expected below
    // also hold on a machine set to another zone.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // Returned only so that the lambda can initialise a constant, which gets it run before main.
    return true;
}();

// A QDateTime made without a zone is local time, so the result rests on the TZ set above: 16
// December is at +01:00, 1 July at +02:00.
std::int64_t BerlinMs(int month, int day, int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

// Two rows made here differ only in what the caller gives, so a change between their values comes
// from firstValue alone. A row with repeats stands for the numbers seq to seq + repeats.
StoredReading Row(std::int64_t seq, double firstValue = 220, int repeats = 0)
{
    StoredReading row;
    row.seq = seq;
    row.repeats = repeats;
    row.values = {firstValue, 4.5, 12.3, 50, 20, 35, 40};
    // Bit 1 set lights ALARM, and the four clear upper bits light Intelock, Water 1, Water 2 and
    // FUSE. The 0xFF below leaves the second byte's lamps dark.
    row.status1 = 0x0F;
    row.status2 = 0xFF;
    return row;
}

} // namespace

TEST(PublishJson, LocalTimeHasMillisecondsAndTheOffsetOfItsDay)
{
    ASSERT_TRUE(BerlinTime);
    EXPECT_EQ(IsoLocalTime(BerlinMs(12, 16, 8, 0, 1, 234)), "2026-12-16T08:00:01.234+01:00");
    // Five milliseconds are padded to 005, so the text has the same length whatever the time.
    EXPECT_EQ(IsoLocalTime(BerlinMs(7, 1, 23, 59, 59, 5)), "2026-07-01T23:59:59.005+02:00");
}

TEST(PublishJson, AReadingHasItsNumberTimeSevenValuesStatusBytesAndLitAlarms)
{
    StoredReading row = Row(42);
    row.timeMs = BerlinMs(12, 16, 8, 0, 1, 234);
    // JSON has no NaN, so a value that could not be read goes out as null while its field stays in
    // place.
    row.values[static_cast<std::size_t>(ReportValue::Temperature2)] = std::nan("");
    // Decimals belong to the field, not to the number: 50 is sent as 50.0 but 220 as 220. Without
    // repeats the object ends at the alarms.
    EXPECT_EQ(ReadingJson(row), "{\"seq\":42,\"time\":\"2026-12-16T08:00:01.234+01:00\",\"dc_voltage\":220,"
                                "\"dc_current\":4.5,\"hf_current\":12.3,\"output_setting\":50.0,\"frequency\":20.0,"
                                "\"temperature1\":35,\"temperature2\":null,\"status1\":15,\"status2\":255,"
                                "\"alarms\":[\"ALARM\",\"Intelock\",\"Water 1\",\"Water 2\",\"FUSE\"]}");
}

TEST(PublishJson, AFoldedRowSaysHowManyRepeatsAndWhenTheLastCame)
{
    // Number 7 with three repeats covers 7 to 10; lastMs is when the last of them came.
    StoredReading row = Row(7, 220, 3);
    row.timeMs = BerlinMs(12, 16, 8, 0, 1, 0);
    row.lastMs = BerlinMs(12, 16, 8, 0, 1, 750);
    const std::string json = ReadingJson(row);
    EXPECT_TRUE(json.ends_with(",\"repeats\":3,\"last_time\":\"2026-12-16T08:00:01.750+01:00\"}")) << json;
}

TEST(PublishJson, EventTextsAreEscaped)
{
    // The \x escape ends at 01 because o is not a hex digit; a letter from a to f in its place
    // would be read into the number.
    const std::string json = EventJson({.kind = EventKind::Remark,
                                        .seq = 4,
                                        .timeMilliseconds = BerlinMs(12, 16, 8, 0, 0, 0),
                                        .text = "say \"hi\"\\\n\x01ok"});
    EXPECT_EQ(json, "{\"seq\":4,\"time\":\"2026-12-16T08:00:00.000+01:00\",\"kind\":\"remark\","
                    "\"text\":\"say \\\"hi\\\"\\\\\\u000a\\u0001ok\"}");
}

namespace {

struct ThinningCase {
    const char* name;
    // A row passes when one of the numbers it covers is divisible by this; 0 counts as 1.
    int every;
    // Asks in addition that the row differ from the last one published.
    bool onChange;
    std::vector<StoredReading> rows;
    std::vector<std::int64_t> published;  // the seq of each row that goes out
};

class ThinningTable : public ::testing::TestWithParam<ThinningCase> {};

} // namespace

TEST_P(ThinningTable, PublishesTheRowsItShould)
{
    Thinning thinning(GetParam().every, GetParam().onChange);
    std::vector<std::int64_t> published;
    // published() hands the thinning the row that later ones are compared with. It is called just
    // for rows that go out, so a change means a change from the last row sent, not from the last
    // one seen.
    for (const StoredReading& row : GetParam().rows) {
        if (!thinning.wanted(row))
            continue;
        thinning.published(row);
        published.push_back(row.seq);
    }
    EXPECT_EQ(published, GetParam().published);
}

// The folded row 1 covers 1 and 2, no third, while row 3 covers 3 and 4 and goes out. In the case
// with both rules, 2 is sent, 3 has changed but is odd, and 4 and 6 are even but equal to 2, so
// neither follows; compared with row 3 instead, 4 would have gone out.
INSTANTIATE_TEST_SUITE_P(
    Publish, ThinningTable,
    ::testing::Values(
        ThinningCase{"EveryReport", 1, false, {Row(1), Row(2), Row(3)}, {1, 2, 3}},
        ThinningCase{"EveryThirdByNumber", 3, false, {Row(4), Row(5), Row(6), Row(7), Row(8), Row(9)}, {6, 9}},
        ThinningCase{"FoldedRowHoldingAThird", 3, false, {Row(1, 220, 1), Row(3, 221, 1), Row(5), Row(6)}, {3, 6}},
        ThinningCase{"OnlyChanges", 1, true, {Row(1), Row(2), Row(3, 230), Row(4, 230), Row(5)}, {1, 3, 5}},
        ThinningCase{"ChangesAmongTheThirds", 2, true, {Row(1), Row(2), Row(3, 230), Row(4), Row(6)}, {2}},
        ThinningCase{"ZeroMeansEvery", 0, false, {Row(1), Row(2)}, {1, 2}}),
    [](const ::testing::TestParamInfo<ThinningCase>& info) { return std::string(info.param.name); });

TEST(Thinning, UnreadableValuesEqualEachOtherAndStatusBytesCount)
{
    Thinning thinning(1, true);
    // NaN is unequal even to itself, so a plain comparison would take each unreadable report for a
    // change.
    StoredReading unreadable = Row(1, std::nan(""));
    // Told without asking wanted() first, just to give the next rows something to be compared
    // with.
    thinning.published(unreadable);
    // A new number alone is no change.
    unreadable.seq = 2;
    EXPECT_FALSE(thinning.wanted(unreadable));
    unreadable.status2 = 0;
    EXPECT_TRUE(thinning.wanted(unreadable));
}

TEST(PublishConfig, DefaultsFollowThePrefixAndTheSettingsFileName)
{
    std::vector<std::string> problems;
    MqttSettings settings;
    settings.Host = "broker";
    // Only the host is set, so the unit comes from the file's name without folder and extension:
    // press4.ini gives press4, which then goes into the topics and the client id.
    const PublishConfig config = PublishConfigFor(settings, "/etc/quenmark/press4.ini", problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(config.topics.reading, "quenmark/press4/reading");
    EXPECT_EQ(config.topics.event, "quenmark/press4/event");
    EXPECT_EQ(config.topics.status, "quenmark/press4/status");
    EXPECT_EQ(config.topics.alarms, "quenmark/press4/alarms");
    EXPECT_EQ(config.topics.meta, "quenmark/press4/meta");
    EXPECT_EQ(config.unit, "press4");
    EXPECT_EQ(config.client.clientId, "quenmark-press4");
    // The broker sends the will itself when the connection breaks without a disconnect, so it has
    // to go to the topic where consumers look for the status.
    EXPECT_EQ(config.client.willTopic, "quenmark/press4/status");
    EXPECT_EQ(config.client.willPayload, "offline");
    EXPECT_EQ(config.brokerName, "broker:1883");
    EXPECT_EQ(config.qos, 1);
}

TEST(PublishConfig, BadValuesAreToldAndReplacedByTheirDefaults)
{
    std::vector<std::string> problems;
    MqttSettings settings;
    settings.Host = "broker";
    // Not one of the bad values: with a CA file the default port is 8883 instead of 1883, which
    // shows in the port that replaces 70000.
    settings.CaFile = "/etc/ca.crt";
    settings.Port = 70000;
    settings.QoS = 3;
    settings.Every = 0;
    settings.KeepAlive = 1;
    // A slash would add a level to the topics, and # is a wildcard that MQTT does not allow in a
    // topic published to.
    settings.Unit = "line/4";
    settings.Prefix = "#";
    const PublishConfig config = PublishConfigFor(settings, "/etc/quenmark/press4.ini", problems);
    // One each for port, QoS, every, keep-alive, unit and prefix: a bad value does not keep the
    // later ones from being checked.
    EXPECT_EQ(problems.size(), 6u);
    EXPECT_EQ(config.client.port, 8883);
    EXPECT_EQ(config.qos, 1);
    EXPECT_EQ(config.every, 1);
    EXPECT_EQ(config.client.keepAlive, 30);
    EXPECT_EQ(config.topics.reading, "quenmark/press4/reading");
}

TEST(PublishConfig, PasswordComesFromTheFirstLineOfItsFile)
{
    TemporaryFolder folder;
    // The carriage return belongs to the line's end and not to the password; the quote is kept as
    // it stands.
    TemporaryFolder::Write(folder.File("secret"), "s3cr\"t\r\nsecond line\n");
    std::filesystem::permissions(folder.File("secret"), std::filesystem::perms::owner_read);
    std::vector<std::string> problems;
    MqttSettings settings;
    settings.Host = "broker";
    settings.User = "press";
    settings.PasswordFile = folder.File("secret");
    const PublishConfig config = PublishConfigFor(settings, "quenmark.ini", problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(config.client.password, "s3cr\"t");
    EXPECT_FALSE(config.passwordUnreadable);
}

TEST(PublishConfig, AMissingPasswordFileIsToldByItsName)
{
    TemporaryFolder folder;
    std::vector<std::string> problems;
    MqttSettings settings;
    settings.Host = "broker";
    settings.PasswordFile = folder.File("missing");
    const PublishConfig config = PublishConfigFor(settings, "quenmark.ini", problems);
    // Stops the test here if nothing was told, as problems[0] below needs an element.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(folder.File("missing")), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("No such file"), std::string::npos) << problems[0];
    EXPECT_TRUE(config.passwordUnreadable);
}

TEST(PublishConfig, APasswordFileOthersMayReadIsUsedAndToldWithItsMend)
{
    using std::filesystem::perms;
    // Only a read bit for group or others is told; group_write alone is not. The password is used
    // in each case.
    const struct {
        perms mode;
        bool told;
    } cases[] = {{perms::owner_read | perms::owner_write, false},
                 {perms::owner_read, false},
                 {perms::owner_read | perms::group_write, false},
                 {perms::owner_read | perms::group_read, true},
                 {perms::owner_read | perms::others_read, true},
                 {perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, true}};
    for (const auto& c : cases) {
        // A new folder for each case, since a file left at owner_read could not be written again
        // by an ordinary user.
        TemporaryFolder folder;
        const std::string path = folder.File("secret");
        TemporaryFolder::Write(path, "right horse\n");
        std::filesystem::permissions(path, c.mode);
        std::vector<std::string> problems;
        MqttSettings settings;
        settings.Host = "broker";
        settings.User = "press";
        settings.PasswordFile = path;
        const PublishConfig config = PublishConfigFor(settings, "quenmark.ini", problems);
        const auto mode = static_cast<int>(c.mode);
        EXPECT_EQ(config.client.password, "right horse") << std::oct << mode;
        EXPECT_FALSE(config.passwordUnreadable) << std::oct << mode;
        if (!c.told) {
            // The message is built only when the check fails, so front() is not called on an empty
            // vector.
            EXPECT_TRUE(problems.empty()) << std::oct << mode << ": " << problems.front();
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << std::oct << mode;
        EXPECT_EQ(problems[0], "MQTT password file " + path
                                   + " can be read by other users; make it private: chmod 600 " + path);
    }
}

TEST(PublishedPosition, ARunStartsAfterTheSavedPositionButNeverBeyondTheStore)
{
    // The start is the smaller of the saved and the newest number, or the newest if none is saved.
    // Saved 120 of 500 goes on with 121; saved 900 in a store that ends at 40 starts from 40, or
    // new readings would wait until their numbers passed 900.
    const struct {
        const char* what;
        std::optional<std::int64_t> saved;
        std::int64_t newest, expected;
    } cases[] = {
        {"first run: the history is not published", std::nullopt, 500, 500},
        {"stopped while the broker was away", 120, 500, 120},
        {"store started afresh", 900, 40, 40},
        {"empty store, nothing saved", std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PublishFrom(c.saved, c.newest), c.expected);
    }
}

TEST(PublishedPosition, IsSavedAndReadBackAndAnythingElseIsNoPosition)
{
    TemporaryFolder folder;
    const std::string path = folder.File("history.db.published");
    EXPECT_EQ(ReadPublishedPosition(path), std::nullopt) << "no file";
    std::string error;
    ASSERT_TRUE(SavePublishedPosition(path, 4711, error)) << error;
    EXPECT_EQ(ReadPublishedPosition(path), 4711);
    // The whole text must be a number that is not negative and fits 64 bits: 12x is not read as
    // 12, and the last one is too long.
    for (const char* text : {"", "abc", "-3", "12x", "99999999999999999999999"}) {
        TemporaryFolder::Write(path, text);
        EXPECT_EQ(ReadPublishedPosition(path), std::nullopt) << text;
    }
    // The folder "gone" does not exist, so saving fails and has to say why.
    EXPECT_FALSE(SavePublishedPosition(folder.File("gone/history.db.published"), 1, error));
    EXPECT_FALSE(error.empty());
}
