#pragma once
// What the publisher does, worked out from [MQTT] of the settings file:
// the connection, the topics, the thinning. A bad value is replaced by its
// default and told; a password file that cannot be read is told by its
// name, never by its content.
#include "publish/MqttClient.h"
#include "publish/PublishWorker.h"
#include "settings/Settings.h"

#include <optional>
#include <string>
#include <vector>

struct PublishConfig {
    MqttClient::Options client;
    std::string unit;
    PublishTopics topics;
    int qos = 1;
    int every = 1;
    bool onChange = false;
    std::string brokerName;  // host:port
    // A password file is named but cannot be read: connecting without it
    // would only be refused.
    bool passwordUnreadable = false;
};

// `problems` receives one text per value that is not used as written; the
// password is read from its file here.
PublishConfig PublishConfigFor(const MqttSettings& settings, const std::string& settingsPath,
                               std::vector<std::string>& problems);

// The first line of the file, or nothing with `problem` naming the file.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& problem);
