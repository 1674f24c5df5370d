// The real headless program with the simulator and a real broker: the
// status it leaves when killed and when stopped, every reading of a
// stream delivered in order although the broker was away in the middle
// (caught up from the program's own reading store), and one number for one
// reading, however the program ended and whatever became of its store.
#include "MonitorFolder.h"
#include "MonitorRun.h"
#include "publish/Broker.h"
#include "publish/PublishJson.h"
#include "publish/PublishWorker.h"
#include "publish/Subscriber.h"
#include "store/StoreReader.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <limits>
#include <regex>
#include <thread>

namespace {

using Mode = MonitorRun::Mode;
constexpr const char* ReadingTopic = "quenmark/press/reading";
constexpr const char* StatusTopic = "quenmark/press/status";
constexpr std::uint64_t ReportBytes = 29;

struct Published {
    std::int64_t seq, last;  // the numbers the message covers
    std::string time;
};

std::vector<Published> ReadingsIn(const std::vector<ReceivedMessage>& messages)
{
    static const std::regex fields(R"re(^\{"seq":(\d+),"time":"([^"]+)".*?(?:"repeats":(\d+),.*)?\}$)re");
    std::vector<Published> readings;
    for (const ReceivedMessage& message : messages) {
        std::smatch match;
        if (message.topic != ReadingTopic || !std::regex_match(message.payload, match, fields))
            continue;
        const std::int64_t seq = std::stoll(match[1]);
        readings.push_back({seq, seq + (match[3].matched ? std::stoll(match[3]) : 0), match[2]});
    }
    return readings;
}

// The last reading to come is all that counts. Parsing every one on every
// message made each wait quadratic: too slow for a sanitized build.
bool Covers(const std::vector<ReceivedMessage>& messages, std::int64_t last)
{
    const auto reading = std::find_if(messages.rbegin(), messages.rend(),
                                      [](const ReceivedMessage& message) { return message.topic == ReadingTopic; });
    if (reading == messages.rend())
        return false;
    const auto readings = ReadingsIn({*reading});
    return !readings.empty() && readings.back().last >= last;
}

// A reading message without what a folded row adds: what tells one reading
// from another.
std::string ReadingOf(const std::string& payload)
{
    static const std::regex folding(R"re(,"repeats":\d+,"last_time":"[^"]*")re");
    return std::regex_replace(payload, folding, "");
}

// Every number published, with the one reading it stands for; a number
// that came with two different readings is a test failure.
std::map<std::int64_t, std::string> PublishedReadings(const std::vector<ReceivedMessage>& messages)
{
    static const std::regex seq(R"re(^\{"seq":(\d+),)re");
    std::map<std::int64_t, std::string> bySeq;
    int twice = 0;
    for (const ReceivedMessage& message : messages) {
        std::smatch match;
        if (message.topic != ReadingTopic || !std::regex_search(message.payload, match, seq))
            continue;
        const auto [entry, first] = bySeq.emplace(std::stoll(match[1]), ReadingOf(message.payload));
        if (!first && entry->second != ReadingOf(message.payload) && ++twice <= 3)
            ADD_FAILURE() << "seq " << entry->first << " published as\n" << entry->second << "\nand as\n"
                          << message.payload;
    }
    EXPECT_EQ(twice, 0) << "numbers published for two readings";
    return bySeq;
}

// Every row of the store at `path`, as the publisher sends it.
std::map<std::int64_t, std::string> StoredReadings(const std::string& path)
{
    std::map<std::int64_t, std::string> bySeq;
    std::string error;
    auto reader = StoreReader::open(path, error);
    EXPECT_TRUE(reader) << error;
    if (reader)
        reader->forEachReading(0, std::numeric_limits<std::int64_t>::max(), [&](const StoredReading& row) {
            bySeq.emplace(row.seq, ReadingOf(ReadingJson(row)));
            return true;
        });
    return bySeq;
}

// Every number both in the store and published stands for the same reading
// in both; returns how many there are.
std::size_t ExpectTheStoreAgrees(const std::map<std::int64_t, std::string>& published, const std::string& storePath)
{
    std::size_t both = 0, disagreeing = 0;
    for (const auto& [seq, reading] : StoredReadings(storePath)) {
        const auto found = published.find(seq);
        if (found == published.end())
            continue;
        ++both;
        if (found->second != reading && ++disagreeing == 1)
            ADD_FAILURE() << "the store's seq " << seq << " is another reading:\n" << reading << "\npublished:\n"
                          << found->second;
    }
    EXPECT_EQ(disagreeing, 0u);
    return both;
}

std::int64_t Newest(const std::vector<ReceivedMessage>& messages)
{
    const auto readings = ReadingsIn(messages);
    return readings.empty() ? 0 : std::max_element(readings.begin(), readings.end(), [](auto& a, auto& b) {
                                      return a.last < b.last;
                                  })->last;
}

// Every number from 1 to `last` arrives, with times that follow the numbers;
// the count of readings that came after a higher number.
std::size_t ExpectEveryNumberOnce(const std::vector<ReceivedMessage>& messages, std::int64_t last)
{
    std::map<std::int64_t, Published> bySeq;
    std::size_t late = 0;
    std::int64_t newest = 0;
    for (const Published& reading : ReadingsIn(messages)) {
        if (!bySeq.emplace(reading.seq, reading).second)
            continue;
        late += reading.seq < newest ? 1 : 0;
        newest = std::max(newest, reading.last);
    }
    std::int64_t next = 1;
    std::string lastTime;
    for (const auto& [seq, reading] : bySeq) {
        if (seq != next) {
            ADD_FAILURE() << "reading " << next << " never arrived";
            return late;
        }
        EXPECT_GE(reading.time, lastTime);
        next = reading.last + 1;
        lastTime = reading.time;
    }
    EXPECT_EQ(next, last + 1);
    return late;
}

bool HasStatus(const std::vector<ReceivedMessage>& messages, const std::string& status)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const ReceivedMessage& m) { return m.topic == StatusTopic && m.payload == status; });
}

class PublisherEndToEnd : public ::testing::Test {
protected:
    // The program's settings with the broker; its history, store and all.
    void WriteSettings(int silenceSeconds = 0)
    {
        const bool tls = broker->tlsPort() != 0;
        folder.writeSettings(folder.settingsText({}) + "[Alarm]\nSilenceSeconds=" + std::to_string(silenceSeconds)
                             + "\n[MQTT]\nHost=127.0.0.1\nPort="
                             + std::to_string(tls ? broker->tlsPort() : broker->port()) + "\nUnit=press\n"
                             + (tls ? "CaFile=" + broker->caFile() + "\n" : std::string()));
    }
    bool StartBroker(const Broker::Options& options = {}, const SubscriberOptions& subscriberOptions = {})
    {
        broker = std::make_unique<Broker>(brokerFolder.Path(), options);
        if (!broker->start())
            return false;
        subscriber = std::make_unique<Subscriber>(broker->port(), "quenmark/press/#", subscriberOptions);
        return subscriber->subscribed();
    }

    // Runs the program until `more` readings after the newest so far have
    // arrived, then ends it with `signal` (after `delay`, so that a kill
    // meets the store and the publisher at different points). `midway` runs
    // when half of them have.
    void RunUntilMore(std::int64_t more, int signal, std::chrono::milliseconds delay = {},
                      const std::function<void()>& midway = {})
    {
        const std::int64_t before = Newest(subscriber->messages());
        {
            MonitorRun run(folder);
            ASSERT_TRUE(run.startSimulator({"--interval-ms", "2"})) << run.diagnostics();
            ASSERT_TRUE(run.startMonitor({}, Mode::Headless)) << run.diagnostics();
            ASSERT_TRUE(subscriber->waitFor([&](const auto& m) { return Covers(m, before + more / 2); }))
                << run.diagnostics();
            if (midway)
                midway();
            ASSERT_TRUE(subscriber->waitFor([&](const auto& m) { return Covers(m, before + more); }))
                << run.diagnostics();
            std::this_thread::sleep_for(delay);
            run.stopMonitor(signal);
        }
        std::filesystem::remove(folder.port());
    }
    std::string StorePath() const { return (folder.historyName().parent_path() / "history.db").string(); }

    TemporaryFolder brokerFolder;
    MonitorFolder folder{QUENMARK_EXECUTABLE};
    std::unique_ptr<Broker> broker;
    std::unique_ptr<Subscriber> subscriber;
};

} // namespace

TEST_F(PublisherEndToEnd, AKilledProgramIsOfflineByItsLastWillAndACleanStopSaysSoItself)
{
    ASSERT_TRUE(StartBroker());
    WriteSettings();
    {
        MonitorRun run(folder);
        ASSERT_TRUE(run.startSimulator({"--interval-ms", "20"})) << run.diagnostics();
        ASSERT_TRUE(run.startMonitor({}, Mode::Headless)) << run.diagnostics();
        ASSERT_TRUE(subscriber->waitFor([](const auto& m) { return HasStatus(m, "online") && Covers(m, 5); }))
            << run.diagnostics();
        run.monitor().signal(SIGKILL);
        ASSERT_TRUE(subscriber->waitFor([](const auto& m) { return HasStatus(m, "offline"); })) << run.diagnostics();
    }
    std::filesystem::remove(folder.port());

    MonitorRun again(folder);
    ASSERT_TRUE(again.startSimulator({"--interval-ms", "20"})) << again.diagnostics();
    ASSERT_TRUE(again.startMonitor({}, Mode::Headless)) << again.diagnostics();
    // The second run numbers on from where the first one's store ended.
    const std::int64_t before = ReadingsIn(subscriber->messages()).back().last;
    ASSERT_TRUE(subscriber->waitFor([&](const auto& m) { return Covers(m, before + 5); })) << again.diagnostics();
    EXPECT_EQ(again.stopMonitor(SIGTERM), 0) << again.diagnostics();
    const auto messages = subscriber->messages();
    ASSERT_EQ(messages.back().topic, StatusTopic);
    EXPECT_EQ(messages.back().payload, "offline");
}

TEST_F(PublisherEndToEnd, TheProgramLeavesTheUnitsDescriptionAndItsAlarmsForLaterSubscribers)
{
    ASSERT_TRUE(StartBroker());
    WriteSettings();
    {
        MonitorRun run(folder);
        ASSERT_TRUE(run.startSimulator({"--interval-ms", "20"})) << run.diagnostics();
        ASSERT_TRUE(run.startMonitor({}, Mode::Headless)) << run.diagnostics();
        ASSERT_TRUE(subscriber->waitFor([](const auto& m) { return Covers(m, 5); })) << run.diagnostics();
        EXPECT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();
    }
    std::filesystem::remove(folder.port());

    Subscriber late(broker->port(), "quenmark/press/#");
    const auto retainedOn = [](const std::vector<ReceivedMessage>& messages, const std::string& topic) {
        return std::find_if(messages.begin(), messages.end(),
                            [&](const ReceivedMessage& m) { return m.topic == topic && m.retained; });
    };
    ASSERT_TRUE(late.waitFor([&](const auto& m) {
        return retainedOn(m, "quenmark/press/meta") != m.end() && retainedOn(m, "quenmark/press/alarms") != m.end();
    }));
    const auto messages = late.messages();
    EXPECT_TRUE(retainedOn(messages, "quenmark/press/meta")->payload.starts_with(
        R"({"program":"quenmark","version":")" QUENMARK_VERSION R"(","unit":"press",)"));
    EXPECT_TRUE(retainedOn(messages, "quenmark/press/alarms")->payload.starts_with("["));
}

TEST_F(PublisherEndToEnd, AnAlarmLeftUnacknowledgedIsOnTheAlarmsTopicAgainAfterARestart)
{
    ASSERT_TRUE(StartBroker());
    WriteSettings(1);
    const auto noReportIn = [](const std::vector<ReceivedMessage>& messages) {
        const auto alarms = std::find_if(messages.rbegin(), messages.rend(), [](const ReceivedMessage& m) {
            return m.topic == "quenmark/press/alarms";
        });
        return alarms != messages.rend() && alarms->payload.find(R"({"name":"No Report","state":")") != std::string::npos;
    };
    {
        // A few reports, then the unit says nothing more.
        MonitorRun run(folder);
        ASSERT_TRUE(run.startSimulator({"--count", "5", "--interval-ms", "10"})) << run.diagnostics();
        ASSERT_TRUE(run.startMonitor({}, Mode::Headless)) << run.diagnostics();
        ASSERT_TRUE(subscriber->waitFor(noReportIn)) << run.diagnostics();
        EXPECT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();
    }
    std::filesystem::remove(folder.port());
    // Without persistence: what the broker had retained from the first run is gone.
    broker->stop();
    ASSERT_TRUE(broker->start()) << broker->diagnostics();

    MonitorRun again(folder);
    ASSERT_TRUE(again.startSimulator({"--interval-ms", "20"})) << again.diagnostics();
    ASSERT_TRUE(again.startMonitor({}, Mode::Headless)) << again.diagnostics();
    Subscriber late(broker->port(), "quenmark/press/#");
    EXPECT_TRUE(late.waitFor(noReportIn)) << again.diagnostics();
    EXPECT_EQ(again.stopMonitor(SIGTERM), 0) << again.diagnostics();
}

// With TLS or without.
class BrokerAwayEndToEnd : public PublisherEndToEnd, public ::testing::WithParamInterface<bool> {};

TEST_P(BrokerAwayEndToEnd, EveryReadingArrivesInOrderWithItsOwnTimeAfterTheBrokerWasAway)
{
    // The subscriber's session outlives the broker's restart.
    ASSERT_TRUE(StartBroker({.tls = GetParam(), .persistence = true}, {.id = "watcher", .persistent = true}));
    WriteSettings();
    MonitorRun run(folder);
    constexpr long long Reports = 3000;
    ASSERT_TRUE(run.startSimulator({"--count", std::to_string(Reports), "--interval-ms", "2"})) << run.diagnostics();
    ASSERT_TRUE(run.startMonitor({}, Mode::Headless)) << run.diagnostics();
    ASSERT_TRUE(subscriber->waitFor([](const auto& m) { return Covers(m, 200); })) << run.diagnostics();

    broker->stop();
    // Away while more reports pass than the publisher keeps in memory.
    const std::uint64_t passed = run.relay().bytesPassed();
    ASSERT_TRUE(run.waitUntil([&] { return run.relay().bytesPassed() >= passed + 1500 * ReportBytes; }))
        << run.diagnostics();
    ASSERT_TRUE(broker->start()) << broker->diagnostics();

    ASSERT_TRUE(run.waitForSimulator()) << run.diagnostics();
    ASSERT_TRUE(subscriber->waitFor([](const auto& m) { return Covers(m, Reports); })) << run.diagnostics();
    EXPECT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();

    // Every number arrives, with times that follow the numbers. Only what
    // was under way when the broker went may come again or late: the
    // restarted broker's own session store and the client's resend of what
    // was not acknowledged decide that order, never more than the publisher
    // lets be in flight.
    EXPECT_LE(ExpectEveryNumberOnce(subscriber->messages(), Reports),
              static_cast<std::size_t>(PublishWorker::MaxInflight));
    const int port = GetParam() ? broker->tlsPort() : broker->port();
    EXPECT_NE(run.monitor().errors().find("MQTT connection to 127.0.0.1:" + std::to_string(port) + " lost"),
              std::string::npos)
        << run.diagnostics();
}

TEST_F(PublisherEndToEnd, AKilledProgramNeverPublishesANumberForTwoReadingsAndItsStoreAgrees)
{
    ASSERT_TRUE(StartBroker());
    WriteSettings();
    // Killed while readings are published live ahead of the store's last
    // commit, each time at another moment.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(RunUntilMore(100, SIGKILL, std::chrono::milliseconds(37 * round % 150)));
    }
    ASSERT_NO_FATAL_FAILURE(RunUntilMore(100, SIGTERM));

    const std::size_t both = ExpectTheStoreAgrees(PublishedReadings(subscriber->messages()), StorePath());
    EXPECT_GE(both, 100u) << "the store and the broker share at least the last run's readings";
}

TEST_F(PublisherEndToEnd, AStartWithAStoreThatCannotBeOpenedNumbersOnAfterTheRunsBefore)
{
    ASSERT_TRUE(StartBroker());
    WriteSettings();
    ASSERT_NO_FATAL_FAILURE(RunUntilMore(50, SIGTERM));
    const std::int64_t firstRunNewest = Newest(subscriber->messages());
    // A folder where the store's file was: it cannot be opened.
    std::filesystem::rename(StorePath(), StorePath() + ".away");
    std::filesystem::create_directory(StorePath());
    const std::size_t before = subscriber->messages().size();
    // The file comes back while the program runs: the readings that waited
    // go in late, after the first run's rows.
    ASSERT_NO_FATAL_FAILURE(RunUntilMore(600, SIGTERM, {}, [&] {
        std::filesystem::remove(StorePath());
        std::filesystem::rename(StorePath() + ".away", StorePath());
    }));

    const auto messages = subscriber->messages();
    const auto secondRun = ReadingsIn({messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end()});
    ASSERT_FALSE(secondRun.empty());
    for (const Published& reading : secondRun)
        EXPECT_GT(reading.seq, firstRunNewest) << "a number of the first run given again";
    const std::size_t both = ExpectTheStoreAgrees(PublishedReadings(messages), StorePath());
    EXPECT_GE(both, 600u) << "the first run's readings and the second's, late";
}

INSTANTIATE_TEST_SUITE_P(Publisher, BrokerAwayEndToEnd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

// With TLS or without.
class LateBrokerEndToEnd : public PublisherEndToEnd, public ::testing::WithParamInterface<bool> {};

TEST_P(LateBrokerEndToEnd, ABrokerStartedAfterTheProgramGetsEveryReadingFromTheFirstOneOfANewStore)
{
    // The subscriber's session is made before the program starts, and waits
    // in the broker while it is away.
    ASSERT_TRUE(StartBroker({.tls = GetParam(), .persistence = true}, {.id = "watcher", .persistent = true}));
    broker->stop();
    WriteSettings();
    MonitorRun run(folder);
    constexpr long long Reports = 2000;
    ASSERT_TRUE(run.startSimulator({"--count", std::to_string(Reports), "--interval-ms", "2"})) << run.diagnostics();
    ASSERT_TRUE(run.startMonitor({}, Mode::Headless)) << run.diagnostics();
    // More reports than the publisher keeps in memory: the first ones can
    // only come from the store, new in this run.
    ASSERT_TRUE(run.waitUntil([&] { return run.relay().bytesPassed() >= 1200 * ReportBytes; })) << run.diagnostics();
    ASSERT_TRUE(broker->start()) << broker->diagnostics();

    ASSERT_TRUE(run.waitForSimulator()) << run.diagnostics();
    ASSERT_TRUE(subscriber->waitFor([](const auto& m) { return Covers(m, Reports); })) << run.diagnostics();
    EXPECT_EQ(run.stopMonitor(SIGTERM), 0) << run.diagnostics();
    EXPECT_EQ(ExpectEveryNumberOnce(subscriber->messages(), Reports), 0u);
    EXPECT_EQ(run.monitor().errors().find("catch-up"), std::string::npos) << run.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Publisher, LateBrokerEndToEnd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });
