// The plant overview's subscription on a real mosquitto: a broker that
// comes up after the overview, and one restarted under it, still bring
// every unit's retained state and its live readings.
#include "plant/PlantFeed.h"
#include "publish/Broker.h"
#include "support/TemporaryFolder.h"
#include "WaitUntil.h"
#include "UnitClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

class PlantFeedTest : public ::testing::Test {
protected:
    void StartFeed(int port)
    {
        MqttClient::Options options;
        options.host = "127.0.0.1";
        options.port = port;
        options.clientId = "plant";
        options.retryStep = 50ms;
        ASSERT_EQ(feed.start(options), "");
    }
    std::vector<std::string> Told() const
    {
        std::lock_guard lock(mutex);
        return told;
    }
    std::optional<PlantUnit> Press() const
    {
        const auto units = feed.worstFirst();
        return units.empty() ? std::nullopt : std::optional(units.front());
    }

    TemporaryFolder brokerFolder;
    Broker broker{brokerFolder.Path(), {}};
    mutable std::mutex mutex;
    std::vector<std::string> told;
    PlantFeed feed{"quenmark", "127.0.0.1:" + std::to_string(broker.port()), [this](const std::string& text) {
                       std::lock_guard lock(mutex);
                       told.push_back(text);
                   }};
};

} // namespace

TEST_F(PlantFeedTest, ABrokerThatComesUpAfterTheOverviewBringsTheUnitsRetainedStateAndItsReadings)
{
    StartFeed(broker.port());
    ASSERT_TRUE(WaitUntil([&] { return !Told().empty(); })) << "the missing broker is told";
    ASSERT_TRUE(broker.start()) << broker.diagnostics();
    {
        UnitClient unit(broker.port(), "press");
        ASSERT_TRUE(unit.waitForConnections(1));
        unit.publish("status", "online", true);
        unit.publish("alarms", R"([{"name":"F. High","state":"raised","raised":"2026-12-16T03:00:00.000+00:00","cleared":null}])",
                     true);
        // The overview may or may not be connected yet: what it must see of
        // the retained messages it sees either way.
        ASSERT_TRUE(WaitUntil([&] { return Press() && Press()->worstAlarm() == "F. High"; }));
        unit.publish("reading", R"({"seq":1,"time":"2026-12-16T03:00:01.000+00:00","dc_voltage":4.0})", false);
        ASSERT_TRUE(WaitUntil([&] { return Press() && Press()->readingMs != 0; }));
    }
    EXPECT_EQ(Press()->state(), PlantUnit::State::Alarm);
    const auto said = Told();
    ASSERT_GE(said.size(), 2u);
    EXPECT_NE(said.front().find("cannot be reached"), std::string::npos) << said.front();
    EXPECT_EQ(said.back(), "MQTT broker 127.0.0.1:" + std::to_string(broker.port()) + " connected");
    EXPECT_EQ(std::count(said.begin(), said.end(), said.front()), 1) << "each trouble told once";
}

TEST_F(PlantFeedTest, ABrokerRestartedUnderTheOverviewIsSubscribedToAgain)
{
    ASSERT_TRUE(broker.start()) << broker.diagnostics();
    StartFeed(broker.port());
    UnitClient unit(broker.port(), "press");
    ASSERT_TRUE(unit.waitForConnections(1));
    unit.publish("status", "online", true);
    ASSERT_TRUE(WaitUntil([&] { return Press() && Press()->status == "online"; }));

    broker.stop();
    ASSERT_TRUE(broker.start()) << broker.diagnostics();
    ASSERT_TRUE(unit.waitForConnections(2));
    ASSERT_TRUE(WaitUntil([&] { return Told().size() >= 3; })) << "lost, then connected again";
    // Readings keep coming, as from a recorder: the broker keeps none for a
    // subscription that it has not yet taken in.
    ASSERT_TRUE(WaitUntil([&] {
        unit.publish("reading", R"({"seq":2,"time":"2026-12-16T03:00:02.000+00:00","dc_voltage":5.0})", false);
        return Press()->readingMs != 0;
    })) << "a reading after the restart arrives";
    EXPECT_NE(Press()->readingText.find("\"dc_voltage\":5.0"), std::string::npos);
}
