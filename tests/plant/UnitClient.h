#pragma once
// A unit as a recorder publishes it, for the plant's tests: a real MQTT
// client of its own under quenmark/<unit>/, its status the last will.
#include "publish/ClientTries.h"
#include "publish/MqttClient.h"

#include <string>

class UnitClient {
public:
    UnitClient(int port, const std::string& unit);
    bool waitForConnections(int count) { return tries_.waitForConnections(count); }
    // On quenmark/<unit>/<what>, QoS 1.
    void publish(const std::string& what, const std::string& payload, bool retain);

private:
    std::string unit_;
    ClientTries tries_;
    MqttClient client_;
};
