/*
 * Turns the [MQTT] settings into topics, publishing choices and client options. Each checked value
 * passes through a helper that returns it or a fallback and adds a text to the problems, so a bad
 * number or topic level does not stop publishing. A named password file that cannot be read does:
 * it sets a flag on which the publisher gives up before connecting.
 */
#include "publish/PublishConfig.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

namespace {

constexpr int MinKeepAlive = 5;

// Replaces a value outside [low, high] by the default and says so.
int Checked(int value, int low, int high, int fallback, const char* key, std::vector<std::string>& problems)
{
    // Both bounds are allowed: a QoS of 2 passes 0 to 2, while 3 is told and replaced.
    if (value >= low && value <= high)
        return value;
    problems.push_back("[MQTT] " + std::string(key) + "=" + std::to_string(value) + " is not between "
                       + std::to_string(low) + " and " + std::to_string(high) + "; " + std::to_string(fallback)
                       + " is used");
    return fallback;
}

// A topic level must not hold wildcards or level separators.
std::string CheckedLevel(const std::string& level, const std::string& fallback, const char* key,
                         std::vector<std::string>& problems)
{
    // A slash would add a level, and MQTT forbids + and # in a topic that is published to.
    if (!level.empty() && level.find_first_of("+#/") == std::string::npos)
        return level;
    problems.push_back("[MQTT] " + std::string(key) + "=" + level
                       + " cannot be a topic level (empty, or holds +, # or /); " + fallback + " is used");
    return fallback;
}

// A password that others on the machine may read is not a secret: it is
// still used (the broker would refuse nothing), but said with the mend.
void CheckPasswordFilePrivate(const std::string& path, std::vector<std::string>& problems)
{
    struct stat info {};
    // Mode 0640 has the group's read bit and is told, 0600 is not. A failing stat is passed over
    // silently, as this is advice and the password has been read by then.
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & (S_IRGRP | S_IROTH)) == 0)
        return;
    problems.push_back("MQTT password file " + path + " can be read by other users; make it private: chmod 600 "
                       + path);
}

} // namespace

std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& problem)
{
    std::ifstream file(path, std::ios::binary);
    std::string password;
    // A file without a single byte fails here, but one whose first line is blank succeeds and
    // gives an empty password.
    if (!file || !std::getline(file, password)) {
        const int error = errno;
        problem = "MQTT password file " + path + " cannot be read"
                  + (error != 0 && !file ? ": " + std::string(std::strerror(error)) : " (empty)");
        return std::nullopt;
    }
    // Binary mode keeps the carriage return of a file with Windows line ends: "abc\r\n" is read as
    // "abc\r" and would be a wrong password. Spaces are left as part of it.
    if (password.ends_with('\r'))
        password.pop_back();
    return password;
}

PublishConfig PublishConfigFor(const MqttSettings& settings, const std::string& settingsPath,
                               std::vector<std::string>& problems)
{
    PublishConfig config;
    const MqttSettings defaults;
    const std::string prefix = CheckedLevel(settings.Prefix, defaults.Prefix, "Prefix", problems);
    const std::string unitDefault = FileBaseName(settingsPath);
    // An empty Unit is a normal choice and takes the settings file's name without a notice;
    // CheckedLevel would report it as a problem.
    const std::string unit =
        settings.Unit.empty() ? unitDefault : CheckedLevel(settings.Unit, unitDefault, "Unit", problems);
    const std::string base = prefix + "/" + unit + "/";
    config.unit = unit;
    config.topics = {base + "reading", base + "event", base + "status", base + "alarms", base + "meta"};
    config.qos = Checked(settings.QoS, 0, 2, defaults.QoS, "QoS", problems);
    config.every = Checked(settings.Every, 1, 1000000, defaults.Every, "Every", problems);
    config.onChange = settings.OnChange;

    auto& client = config.client;
    client.host = settings.Host;
    // The fallback port is asked of the same settings with Port cleared, not of the defaults, so
    // that it still fits whatever else portInEffect() looks at.
    MqttSettings portUnset = settings;
    portUnset.Port = 0;
    client.port = Checked(settings.portInEffect(), 1, 65535, portUnset.portInEffect(), "Port", problems);
    // MQTT carries the keep-alive as 16 bits, hence the upper bound.
    client.keepAlive = Checked(settings.KeepAlive, MinKeepAlive, 65535, defaults.KeepAlive, "KeepAlive", problems);
    // A broker drops the older of two connections with the same client id, so publishers sharing
    // prefix and unit need their own ClientId.
    client.clientId = settings.ClientId.empty() ? prefix + "-" + unit : settings.ClientId;
    client.user = settings.User;
    client.caFile = settings.CaFile;
    client.certFile = settings.CertFile;
    client.keyFile = settings.KeyFile;
    client.willTopic = config.topics.status;
    client.willPayload = "offline";
    // The client's window is the worker's own constant, which keeps the two in step.
    client.maxInflight = PublishWorker::MaxInflight;
    if (!settings.PasswordFile.empty()) {
        std::string problem;
        const auto password = ReadPasswordFile(settings.PasswordFile, problem);
        if (password) {
            client.password = *password;
            CheckPasswordFilePrivate(settings.PasswordFile, problems);
        } else {
            problems.push_back(problem);
        }
        config.passwordUnreadable = !password;
    }
    config.brokerName = client.host + ":" + std::to_string(client.port);
    return config;
}
