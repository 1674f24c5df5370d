/*
 * Connects a test's unit to a loopback broker and publishes under its own topics, with its status
 * topic as the last will.
 */
#include "UnitClient.h"

#include <chrono>

UnitClient::UnitClient(int port, const std::string& unit) : unit_(unit)
{
    auto options = TryOptions("127.0.0.1", port, std::chrono::milliseconds(50));
    // One id per unit, because a broker closes the older of two connections that share an id.
    options.clientId = "unit-" + unit;
    options.willTopic = "quenmark/" + unit + "/status";
    client_.start(options, tries_);
}

void UnitClient::publish(const std::string& what, const std::string& payload, bool retain)
{
    client_.publish("quenmark/" + unit_ + "/" + what, payload, 1, retain);
}
