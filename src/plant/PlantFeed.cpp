/*
 * Takes in a plant's MQTT messages on the client's thread and hands copies of the units to readers
 * on other threads. arrived() feeds each message to units_ and raises generation_ if it was
 * usable; readers take the same mutex_. News of the connection goes through TellOnce, which drops
 * a text equal to the last.
 */
#include "plant/PlantFeed.h"

PlantFeed::PlantFeed(const std::string& prefix, std::string brokerName, Tell tell)
    : brokerName_(std::move(brokerName)), tell_(std::move(tell)), units_(prefix)
{
}

PlantFeed::~PlantFeed()
{
    client_.stop();
}

std::string PlantFeed::start(MqttClient::Options options)
{
    options.subscriptions = units_.subscriptions();
    options.willTopic.clear();  // the overview publishes nothing
    return client_.start(options, *this);
}

std::vector<PlantUnit> PlantFeed::worstFirst() const
{
    std::lock_guard lock(mutex_);
    return units_.worstFirst();
}

std::uint64_t PlantFeed::generation() const
{
    std::lock_guard lock(mutex_);
    return generation_;
}

void PlantFeed::connected()
{
    TellOnce("MQTT broker " + brokerName_ + " connected");
}

void PlantFeed::tryFailed(const MqttClient::TryFailure& failure)
{
    TellOnce("MQTT broker " + brokerName_ + " cannot be reached: " + failure.reason + "; trying again");
}

void PlantFeed::disconnected(int code)
{
    // Code 0 is the disconnect that stop() asked for, so there is no trouble to tell.
    if (code != 0)
        TellOnce("MQTT connection to " + brokerName_ + " lost; trying again");
}

void PlantFeed::arrived(const std::string& topic, const std::string& payload, bool retained)
{
    (void)retained;
    std::lock_guard lock(mutex_);
    if (units_.take(topic, payload))
        ++generation_;
}

void PlantFeed::TellOnce(const std::string& text)
{
    {
        std::lock_guard lock(mutex_);
        if (text == told_)
            return;
        told_ = text;
    }
    // Called with mutex_ released, so a slow tell_ holds up no reader and may itself call the
    // feed.
    tell_(text);
}
