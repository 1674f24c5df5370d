// One story through every listener: the real headless program with its
// reading store and a real broker, fed by the simulator through an alarm,
// then silent, then unplugged. Each of the three events is told once with
// one text and one number: in the history (the text), the store's events,
// the MQTT event and the console line.
#include "FirstAlarm.h"
#include "HistoryLog.h"
#include "MonitorFolder.h"
#include "MonitorRun.h"
#include "publish/Broker.h"
#include "publish/Subscriber.h"
#include "store/StoreReader.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

// The middle level is the Unit value that the test writes into the settings, and the subscriber's
// filter has to cover this topic.
constexpr const char* EventTopic = "quenmark/press/event";

// What an event in the store and one on MQTT have in common, so that both can be searched and
// compared in the same way.
struct Told {
    std::string kind, text;
    std::int64_t seq = 0;
};

// A payload that is not a JSON object still yields an entry, with empty texts and number 0, which
// matches none of the texts looked for.
std::vector<Told> PublishedEvents(const Subscriber& subscriber)
{
    std::vector<Told> events;
    for (const std::string& payload : subscriber.payloadsOn(EventTopic)) {
        const QJsonObject event = QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
        events.push_back({event.value("kind").toString().toStdString(), event.value("text").toString().toStdString(),
                          event.value("seq").toInteger()});
    }
    return events;
}

// A store that does not open fails the test here and gives an empty list, so the caller's check
// for exactly one event stops there too.
std::vector<Told> StoredEvents(const std::string& path)
{
    std::vector<Told> events;
    std::string error;
    auto reader = StoreReader::open(path, error);
    EXPECT_TRUE(reader) << error;
    if (reader)
        reader->forEachEvent(0, std::numeric_limits<std::int64_t>::max(), [&](const StoredEvent& event) {
            events.push_back({event.kind, event.text, event.seq});
            return true;
        });
    return events;
}

// Keeps every match, not just the first, so that an event told twice shows up as a size of 2.
std::vector<Told> WithText(const std::vector<Told>& events, const std::string& text)
{
    std::vector<Told> found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [&](const Told& event) { return event.text == text; });
    return found;
}

// Polled while the program runs; it parses all payloads received so far on each call.
bool Published(const Subscriber& subscriber, const std::string& text)
{
    return !WithText(PublishedEvents(subscriber), text).empty();
}

} // namespace

TEST(EventStoryEndToEnd, AnAlarmASilenceAndAPortLossEachHaveOneTextAndOneNumberInEveryListener)
{
    constexpr int SettingPercent = 50;
    // The start value and setting used for this forecast go to the simulator unchanged below; with
    // others the alarm would come at another report or not at all.
    const auto [randomStart, expected] = QuickestAlarm(SettingPercent);
    ASSERT_GT(expected.reports, 0) << "some random start reaches an alarm";

    TemporaryFolder brokerFolder;
    Broker broker(brokerFolder.Path(), {});
    ASSERT_TRUE(broker.start());
    Subscriber subscriber(broker.port(), "quenmark/press/#");
    ASSERT_TRUE(subscriber.subscribed());

    MonitorFolder folder(QUENMARK_EXECUTABLE);
    // One second of silence gives the text "No Report 1s". Reports come 50 ms apart, about twenty
    // to a second, so the pauses between them stay far below that limit.
    folder.writeSettings(folder.settingsText({}) + "[Alarm]\nSilenceSeconds=1\n[MQTT]\nHost=127.0.0.1\nPort="
                         + std::to_string(broker.port()) + "\nUnit=press\n");
    MonitorRun run(folder);
    // A line of the test's own, which it unplugs by ending it.
    auto line = std::make_unique<LineRelay>();
    // The name has to be free first, as create_symlink() fails on an existing one.
    std::filesystem::remove(folder.port());
    std::filesystem::create_symlink(line->programDevice(), folder.port());
    ASSERT_TRUE(run.startSimulator({"--count", std::to_string(expected.reports), "--interval-ms", "50",
                                    "--random-start", std::to_string(randomStart), "--setting",
                                    std::to_string(SettingPercent)}))
        << run.diagnostics();
    // The program opens its port before the relay starts, so that the first reports find a reader.
    run.startProgram(MonitorRun::Mode::Headless);
    ASSERT_TRUE(run.waitForPortOpened(1)) << run.diagnostics();
    line->start(folder.simulatorLine().string());
    ASSERT_TRUE(run.waitForSimulator()) << run.diagnostics();
    // Its last report sent, the unit falls silent; then it is unplugged.
    ASSERT_TRUE(run.waitForHistory([](const HistoryLog& log) { return log.countSystem("No Report 1s") == 1; }))
        << run.diagnostics();
    // The link goes as well as the line, so that the port's path no longer leads anywhere.
    line.reset();
    std::filesystem::remove(folder.port());
    ASSERT_TRUE(run.waitForHistory([](const HistoryLog& log) { return log.countSystem("Comm Lost Port.1") == 1; }))
        << run.diagnostics();
    // The record in the history does not show that the MQTT event has arrived, so the test waits
    // for that too before it stops the program.
    ASSERT_TRUE(run.waitUntil([&] { return Published(subscriber, "Comm Lost Port.1"); })) << run.diagnostics();
    ASSERT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();

    // Read after the program has ended, when no listener can add anything more.
    const HistoryLog history = run.history();
    const auto stored = StoredEvents((folder.historyName().parent_path() / "history.db").string());
    const auto published = PublishedEvents(subscriber);
    const std::string& console = run.monitor().errors();
    struct Case {
        const char* text;
        const char* kind;
    };
    for (const Case& c : {Case{"Alarm ON ALARM", "alarm_raised"}, Case{"No Report 1s", "silence"},
                          Case{"Comm Lost Port.1", "port_lost"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(history.countSystem(c.text), 1) << "one history record";
        const auto inStore = WithText(stored, c.text);
        const auto onMqtt = WithText(published, c.text);
        // These two stop the test on a wrong count, because the lines below read element 0 of each
        // list.
        ASSERT_EQ(inStore.size(), 1u) << "one event in the store";
        ASSERT_EQ(onMqtt.size(), 1u) << "one event on MQTT";
        EXPECT_EQ(inStore[0].kind, c.kind);
        EXPECT_EQ(onMqtt[0].kind, c.kind);
        EXPECT_GT(inStore[0].seq, 0);
        EXPECT_EQ(onMqtt[0].seq, inStore[0].seq) << "one number";
        const std::string number = "[event " + std::to_string(inStore[0].seq) + "]";
        // An offset into the console text from here on, hiding the relay of the same name outside
        // the loop.
        const auto line = console.find("quenmark: " + std::string(c.text));
        ASSERT_NE(line, std::string::npos) << console;
        // The number must end right at the line feed: "[event 12]" has 10 characters, so with the
        // line feed at offset 80 it has to begin at 70. A number found only on a later line fails
        // as well.
        EXPECT_EQ(console.find(number, line), console.find('\n', line) - number.size()) << "its line ends with "
                                                                                        << number << "\n" << console;
        EXPECT_EQ(console.find("quenmark: " + std::string(c.text), line + 1), std::string::npos) << "told once";
    }
}
