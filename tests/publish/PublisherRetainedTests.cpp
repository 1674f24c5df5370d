// What the publisher keeps on the broker for whoever subscribes, against a
// real broker and a real alarm tracker on the core: the unit's description
// and its alarms, retained, and the readings' lit alarms and decimals.
#include "alarms/AlarmTracker.h"
#include "publish/PublishJson.h"
#include "publish/PublishMeta.h"
#include "publish/PublisherFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* AlarmsTopic = "quenmark/press/alarms";
constexpr const char* MetaTopic = "quenmark/press/meta";

// The two reports differ in one bit, 0x20 of the second status byte. It is set here and cleared in
// FHighLit, and the tests expect the alarm "F. High" while it is cleared.
const std::string AllDark = ReportWithStatus(0xFD, 0xFF);
const std::string FHighLit = ReportWithStatus(0xFD, 0xDF);

// A payload that is not a JSON array comes out as an empty array, just like "[]".
QJsonArray AlarmsIn(const std::string& payload)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(payload)).array();
}

} // namespace

class PublisherRetainedTest : public PublisherFixture {
protected:
    // The tracker needs the core, which StartPublisher starts, so it is made after it and then
    // given to the publisher. A failed ASSERT leaves only this method; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void StartWithAlarms()
    {
        ASSERT_TRUE(StartBroker());
        StartPublisher();
        tracker = std::make_unique<AlarmTracker>(*core);
        publisher->follow(*tracker);
    }
    // Waits until the newest alarms message is `done` with it.
    bool WaitForAlarms(const std::function<bool(const QJsonArray&)>& done, Subscriber* from = nullptr)
    {
        return (from ? *from : *subscriber).waitFor([&](const std::vector<ReceivedMessage>& messages) {
            // Only the newest message is judged, since states recur within a test: an older
            // "raised" must not pass for the current one. Before the first message there is
            // nothing to judge and the wait goes on.
            const auto last = LastOn(messages, AlarmsTopic);
            return last && done(AlarmsIn(last->payload));
        });
    }
    // Asks for exactly one alarm, so a second one lit by mistake fails the wait.
    static bool OneInState(const QJsonArray& alarms, const QString& state)
    {
        return alarms.size() == 1 && alarms[0]["name"].toString() == "F. High" && alarms[0]["state"].toString() == state;
    }

    std::unique_ptr<AlarmTracker> tracker;
};

TEST_F(PublisherRetainedTest, ASubscriberThatComesLateFindsTheUnitsDescriptionAndItsAlarms)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAlarms());
    core->AssembleReceived(FHighLit);
    // The broker must hold the raised alarm before the late subscriber comes. MQTT marks a message
    // as retained when it is sent because of a new subscription, not when it is passed on live.
    ASSERT_TRUE(WaitForAlarms([](const QJsonArray& alarms) { return OneInState(alarms, "raised"); }));

    Subscriber late(broker->port(), "quenmark/press/#");
    // The two retained messages may arrive in either order, so both are awaited before either is
    // read.
    ASSERT_TRUE(late.waitFor([](const std::vector<ReceivedMessage>& m) {
        return LastOn(m, MetaTopic) && LastOn(m, AlarmsTopic);
    }));
    const ReceivedMessage meta = *LastOn(late.messages(), MetaTopic);
    EXPECT_TRUE(meta.retained);
    EXPECT_EQ(meta.payload, MetaJson("press"));
    const ReceivedMessage alarms = *LastOn(late.messages(), AlarmsTopic);
    EXPECT_TRUE(alarms.retained);
    EXPECT_TRUE(OneInState(AlarmsIn(alarms.payload), "raised")) << alarms.payload;
}

TEST_F(PublisherRetainedTest, TheAlarmsTopicFollowsRaiseAcknowledgementAndClear)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAlarms());
    // The empty list is itself a message: the publisher sends it before any alarm was raised.
    ASSERT_TRUE(WaitForAlarms([](const QJsonArray& alarms) { return alarms.isEmpty(); }));

    core->AssembleReceived(FHighLit);
    ASSERT_TRUE(WaitForAlarms([](const QJsonArray& alarms) { return OneInState(alarms, "raised"); }));
    const QJsonObject raised = AlarmsIn(LastOn(subscriber->messages(), AlarmsTopic)->payload)[0].toObject();
    EXPECT_EQ(raised["raised"].toString().toStdString(), IsoLocalTime(tracker->occurrences().back().raised.toMSecsSinceEpoch()));
    EXPECT_TRUE(raised["cleared"].isNull());

    tracker->acknowledgeAll();
    ASSERT_TRUE(WaitForAlarms([](const QJsonArray& alarms) { return OneInState(alarms, "acknowledged"); }));
    // Already acknowledged, so going dark removes the alarm at once, without a "cleared" state
    // between.
    core->AssembleReceived(AllDark);
    ASSERT_TRUE(WaitForAlarms([](const QJsonArray& alarms) { return alarms.isEmpty(); }));

    // Dark before anyone acknowledged it: cleared, with the time, until acknowledged.
    clock.now = clock.now.addSecs(5);
    core->AssembleReceived(FHighLit);
    ASSERT_TRUE(WaitForAlarms([](const QJsonArray& alarms) { return OneInState(alarms, "raised"); }));
    // Five seconds between raise and clear, so the time checked below cannot be mistaken for the
    // time of the raise.
    clock.now = clock.now.addSecs(5);
    core->AssembleReceived(AllDark);
    ASSERT_TRUE(WaitForAlarms([](const QJsonArray& alarms) { return OneInState(alarms, "cleared"); }));
    const QJsonObject cleared = AlarmsIn(LastOn(subscriber->messages(), AlarmsTopic)->payload)[0].toObject();
    EXPECT_EQ(cleared["cleared"].toString().toStdString(),
              IsoLocalTime(tracker->occurrences().back().cleared->toMSecsSinceEpoch()));
    tracker->acknowledgeAll();
    ASSERT_TRUE(WaitForAlarms([](const QJsonArray& alarms) { return alarms.isEmpty(); }));

    // A change that leaves the alarms as they were (a status lamp) sends nothing again.
    core->AssembleReceived(ReportWithStatus(0xFC, 0xFF));
    core->AssembleReceived(FHighLit);
    // This wait also closes the lamp check: a message sent for the lamp change would have come
    // before this one.
    ASSERT_TRUE(WaitForAlarms([](const QJsonArray& alarms) { return OneInState(alarms, "raised"); }));
    const auto alarmMessages = subscriber->payloadsOn(AlarmsTopic);
    // A needless message would repeat the payload before it, such as "[]" followed by "[]", and
    // show up as two equal neighbours.
    EXPECT_EQ(std::adjacent_find(alarmMessages.begin(), alarmMessages.end()), alarmMessages.end());
}

TEST_F(PublisherRetainedTest, ABrokerThatLostItsRetainedMessagesGetsThemAgainAtTheNextConnection)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAlarms());
    core->AssembleReceived(FHighLit);
    ASSERT_TRUE(WaitForAlarms([](const QJsonArray& alarms) { return OneInState(alarms, "raised"); }));
    broker->stop();  // without persistence: its retained messages are gone
    // The loss must be noticed before the broker returns. The publisher keeps the port from its
    // settings, so the broker has to come back on the same one.
    ASSERT_TRUE(WaitFor([&] { return !log.notices.filter(QStringLiteral("connection to")).isEmpty(); }));
    ASSERT_TRUE(broker->start()) << broker->diagnostics();

    // This subscriber may be there before the publisher has reconnected and then gets the messages
    // live, so only their content is checked, not the retained flag.
    Subscriber late(broker->port(), "quenmark/press/#");
    ASSERT_TRUE(late.waitFor([](const std::vector<ReceivedMessage>& m) {
        return LastOn(m, MetaTopic) && LastOn(m, AlarmsTopic);
    }));
    EXPECT_EQ(LastOn(late.messages(), MetaTopic)->payload, MetaJson("press"));
    EXPECT_TRUE(OneInState(AlarmsIn(LastOn(late.messages(), AlarmsTopic)->payload), "raised"));
}

TEST_F(PublisherRetainedTest, AReadingNamesItsLitAlarmsAndWritesEachValueWithItsDecimals)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAlarms());
    // The first byte is 0xFF here, not 0xFD as in the other reports, and "ALARM" is expected
    // beside "F. High".
    core->AssembleReceived(ReportWithStatus(0xFF, 0xDF));
    ASSERT_TRUE(WaitForReadings(1));
    const std::string payload = subscriber->payloadsOn(ReadingTopic).front();
    const QJsonObject reading = QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
    EXPECT_EQ(reading["alarms"].toArray(), (QJsonArray{"ALARM", "F. High"})) << payload;
    // Looked for in the raw text, because parsing would turn 4.0 into 4. The comma after each
    // number matters: "220," does not match 220.0.
    for (const char* field : {"\"dc_voltage\":220,", "\"dc_current\":4.0,", "\"output_setting\":50.0,",
                              "\"frequency\":20.0,", "\"temperature1\":35,"})
        EXPECT_NE(payload.find(field), std::string::npos) << field << " in " << payload;
}
