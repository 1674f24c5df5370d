// What the web part serves of a real core: the latest reading, the alarms,
// the events, the store's readings and the live stream, rendered as MQTT
// renders them.
#include "web/WebFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A body that is not JSON gives a null document, whose array() and object() are empty, so the
// tests' own checks fail on it.
QJsonDocument JsonOf(const std::string& answer)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(BodyOf(answer)));
}

class WebData : public WebFixture {};

}  // namespace

TEST_F(WebData, TheLatestReadingIsServedAsMqttHasItAndNullBeforeTheFirst)
{
    ASSERT_TRUE(StartWeb());
    // Asked before any report is fed; the route answers with JSON's null instead of an error.
    EXPECT_EQ(BodyOf(Get("/api/reading")), "null\n");
    Feed(ExampleReport());
    const QJsonObject reading = JsonOf(Get("/api/reading")).object();
    EXPECT_EQ(reading.value("seq").toInt(), 1);
    EXPECT_EQ(reading.value("dc_voltage").toDouble(), 220.0);
    EXPECT_EQ(reading.value("frequency").toDouble(), 20.0);
    // Looks at the raw text, since a parsed number would not show how it was written.
    EXPECT_NE(BodyOf(Get("/api/reading")).find("\"dc_current\":4.5"), std::string::npos);
}

TEST_F(WebData, TheAlarmsAndTheMetaAreThoseOfTheTopics)
{
    ASSERT_TRUE(StartWeb());
    Feed(AlarmReport());
    const QJsonArray alarms = JsonOf(Get("/api/alarms")).array();
    ASSERT_FALSE(alarms.isEmpty());
    QStringList names;
    // Name and state are joined so that one lookup checks that they belong to the same alarm.
    for (const auto& alarm : alarms)
        names << alarm.toObject().value("name").toString() + " " + alarm.toObject().value("state").toString();
    EXPECT_TRUE(names.contains("ALARM raised")) << names.join(',').toStdString();
    const QJsonObject meta = JsonOf(Get("/api/meta")).object();
    EXPECT_EQ(meta.value("unit").toString(), "quenmark");
}

TEST_F(WebData, EventsAfterANumberAreTheNewerOnesAndABadNumberIsRefused)
{
    ASSERT_TRUE(StartWeb());
    core->WriteRemark(QStringLiteral("first"));
    core->WriteRemark(QStringLiteral("second"));
    const QJsonArray all = JsonOf(Get("/api/events")).array();
    ASSERT_GE(all.size(), 2);
    // Counts from the back, as other events may stand before the two remarks. If these have the
    // numbers 4 and 5, after=4 must give 5 alone: the number itself is left out.
    const int firstSeq = all.at(all.size() - 2).toObject().value("seq").toInt();
    const QJsonArray after = JsonOf(Get("/api/events?after=" + std::to_string(firstSeq))).array();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.at(0).toObject().value("kind").toString(), "remark");
    EXPECT_EQ(StatusOf(Get("/api/events?after=x")), 400);
}

TEST_F(WebData, TheStreamTellsEachReadingEventAndChangeOfTheAlarmsAsItHappens)
{
    ASSERT_TRUE(StartWeb());
    HttpProbe stream(web->port());
    stream.send("GET /api/stream HTTP/1.1\r\nHost: x\r\n\r\n");
    // Waits for the stream's header before feeding, so that the stream is open when the report
    // comes.
    ASSERT_TRUE(stream.readUntil("text/event-stream"));
    Feed(AlarmReport());
    // readUntil() searches all that has arrived since the connection was made, so these checks do
    // not depend on the order in which the server sends the messages.
    EXPECT_TRUE(stream.readUntil("event: reading\ndata: {\"seq\":1,"));
    EXPECT_TRUE(stream.readUntil("event: alarms\ndata: [{\"name\":\"ALARM\""));
    EXPECT_TRUE(stream.readUntil("event: event\ndata: {\"seq\":"));
    EXPECT_TRUE(stream.readUntil("\"kind\":\"alarm_raised\""));
    core->WriteRemark(QStringLiteral("seen on the stream"));
    EXPECT_TRUE(stream.readUntil("\"text\":\"seen on the stream\""));
}

TEST_F(WebData, TheStoresReadingsOfARangeComeAsJsonOrCsv)
{
    ASSERT_TRUE(StartWeb({}, true));
    const std::int64_t start = core->NowMilliseconds();
    Feed(ExampleReport());
    clock.now = clock.now.addSecs(1);
    Feed(OtherReport());
    clock.now = clock.now.addSecs(1);
    Feed(ExampleReport());
    WriteStore();
    // The readings lie at start, start + 1000 and start + 2000. The end of the range is exclusive:
    // the third one, exactly at `to`, is left out and two rows remain.
    const std::string from = std::to_string(start), to = std::to_string(start + 2000);
    const std::string answer = Get("/api/readings?from=" + from + "&to=" + to);
    const QJsonArray rows = JsonOf(answer).array();
    ASSERT_EQ(rows.size(), 2) << answer;
    EXPECT_EQ(rows.at(1).toObject().value("dc_voltage").toDouble(), 199.0);
    const std::string csv = BodyOf(Get("/api/readings?format=csv&from=" + from));
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "seq,time,dc_voltage,dc_current,hf_current,output_setting,frequency,temperature1,temperature2,"
              "status1,status2,repeats,last_time");
    // Without `to` the range is open, so all three readings come, and the header line makes four.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
    // Begins at the comma after the time, so the row matches whatever its number and time are.
    EXPECT_NE(csv.find(",220,4.5,12.3,50.0,20.0,35,40,240,255,0,"), std::string::npos) << csv;
    // No start, a start that is not a number, and an unknown format.
    for (const char* bad : {"/api/readings", "/api/readings?from=yesterday", "/api/readings?from=0&format=xml"})
        EXPECT_EQ(StatusOf(Get(bad)), 400) << bad;
}

TEST_F(WebData, ARangeLongerThanAPageComesWholeAndInOrder)
{
    ASSERT_TRUE(StartWeb({}, true));
    // 775 readings: three times 256 and 7 more, so the last part is not a full one.
    const int count = 3 * 256 + 7;
    for (int i = 0; i < count; ++i) {
        // Alternates so that no two neighbours are alike, and each one is expected as a row of its
        // own.
        Feed(i % 2 ? OtherReport() : ExampleReport());
        // Moves after i = 0, 3, 6 and so on, so 1, 2 and 3 share a time, as do 511, 512 and 513.
        // If a page holds 256 rows, the second ends at 511, inside such a group, where going on by
        // time alone would lose or repeat rows.
        if (i % 3 == 0)
            clock.now = clock.now.addMSecs(1);  // some share a millisecond
    }
    WriteStore();
    const QJsonArray rows = JsonOf(Get("/api/readings?from=0")).array();
    ASSERT_EQ(rows.size(), count);
    // The numbers run from 1 without a gap, so a lost, doubled or misplaced row stops the test at
    // its place.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(rows.at(i).toObject().value("seq").toInt(), i + 1);
}

TEST_F(WebData, WithoutAStoreTheRangeIsNotFound)
{
    ASSERT_TRUE(StartWeb());
    // 404 and not 400: the request is well formed, but there is nothing to serve it from.
    EXPECT_EQ(StatusOf(Get("/api/readings?from=0")), 404);
}

TEST_F(WebData, TheTrendKeepsTheLastReadingOfEachSecond)
{
    ASSERT_TRUE(StartWeb());
    const std::int64_t second = core->NowMilliseconds();
    Feed(ExampleReport());
    Feed(OtherReport());  // the same second: it stands for it
    clock.now = clock.now.addSecs(1);
    Feed(ExampleReport());
    const QJsonArray trend = JsonOf(Get("/api/trend")).array();
    // Three readings in two seconds give two points, each an array with the time in milliseconds
    // first and the DC voltage second.
    ASSERT_EQ(trend.size(), 2);
    EXPECT_EQ(trend.at(0).toArray().at(0).toInteger(), second);
    // 199 is from the second report; the 220 fed before it in the same second has been replaced.
    EXPECT_EQ(trend.at(0).toArray().at(1).toDouble(), 199.0);
    EXPECT_EQ(trend.at(1).toArray().at(0).toInteger(), second + 1000);
    EXPECT_EQ(trend.at(1).toArray().at(1).toDouble(), 220.0);
}

TEST_F(WebData, ThePageIsSelfContainedAndMayFetchNothingFromElsewhere)
{
    ASSERT_TRUE(StartWeb());
    const std::string answer = Get("/");
    EXPECT_EQ(StatusOf(answer), 200);
    EXPECT_NE(answer.find("Content-Type: text/html"), std::string::npos);
    // With 'none' as the default, the browser refuses each kind of fetch that the policy does not
    // allow by name.
    EXPECT_NE(answer.find("Content-Security-Policy: default-src 'none';"), std::string::npos);
    const std::string page = BodyOf(answer);
    EXPECT_NE(page.find("new EventSource(\"/api/stream\")"), std::string::npos);
    // Searches from the body on for the usual ways to bring in something from outside.
    for (const char* outside : {"http:", "https:", " src=", "@import", "url("})
        EXPECT_EQ(page.find(outside, page.find("<body>")), std::string::npos) << outside;
}

TEST_F(WebData, AFastLineStreamsTheFirstReadingAtOnceAndTheNewestOneAfterItsPause)
{
    ASSERT_TRUE(StartWeb());
    HttpProbe stream(web->port());
    stream.send("GET /api/stream HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(stream.readUntil("text/event-stream"));
    Feed(ExampleReport());
    Feed(OtherReport());
    Feed(ExampleReport());
    std::string told;
    EXPECT_TRUE(WaitFor([&] {
        // Collects the pieces, because a message may be cut between two reads.
        told += stream.takeSome(std::chrono::milliseconds(5));
        return told.find("{\"seq\":3,") != std::string::npos;
    }));
    EXPECT_NE(told.find("event: reading\ndata: {\"seq\":1,"), std::string::npos);
    // Reading 2 was overtaken by 3 during the pause, so it is never streamed. The check comes
    // after 3 has been seen; before that, 2 could merely be late.
    EXPECT_EQ(told.find("{\"seq\":2,"), std::string::npos);
}
