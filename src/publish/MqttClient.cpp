#include "publish/MqttClient.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// Waits after a lost connection grow by a second each, up to ten seconds.
constexpr unsigned ReconnectFirstSeconds = 1;
constexpr unsigned ReconnectMostSeconds = 10;

void InitialiseLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

const char* OrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

std::string MqttErrorText(int error)
{
    if (error == MOSQ_ERR_ERRNO)
        return std::strerror(errno);
    return mosquitto_strerror(error);
}

std::string MqttRefusalText(int code)
{
    return mosquitto_connack_string(code);
}

MqttClient::MqttClient()
{
    InitialiseLibraryOnce();
}

MqttClient::~MqttClient()
{
    stop();
    if (mosq_)
        mosquitto_destroy(mosq_);
}

std::string MqttClient::start(const Options& options, Listener& listener)
{
    listener_ = &listener;
    mosq_ = mosquitto_new(options.clientId.c_str(), true, this);
    if (!mosq_)
        return "cannot make an MQTT client: " + std::string(std::strerror(errno));
    mosquitto_connect_callback_set(mosq_, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(mosq_, &MqttClient::OnDisconnect);
    mosquitto_publish_callback_set(mosq_, &MqttClient::OnPublish);
    mosquitto_reconnect_delay_set(mosq_, ReconnectFirstSeconds, ReconnectMostSeconds, false);
    mosquitto_max_inflight_messages_set(mosq_, static_cast<unsigned>(options.maxInflight));
    int rc = mosquitto_will_set(mosq_, options.willTopic.c_str(), static_cast<int>(options.willPayload.size()),
                                options.willPayload.data(), 1, true);
    if (rc == MOSQ_ERR_SUCCESS && !options.user.empty())
        rc = mosquitto_username_pw_set(mosq_, options.user.c_str(), OrNull(options.password));
    if (rc != MOSQ_ERR_SUCCESS)
        return "MQTT settings refused: " + MqttErrorText(rc);
    if (!options.caFile.empty()) {
        rc = mosquitto_tls_set(mosq_, options.caFile.c_str(), nullptr, OrNull(options.certFile),
                               OrNull(options.keyFile), nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return "MQTT TLS files cannot be used (CaFile " + options.caFile
                   + (options.certFile.empty() ? "" : ", CertFile " + options.certFile)
                   + (options.keyFile.empty() ? "" : ", KeyFile " + options.keyFile) + "): " + MqttErrorText(rc);
    }
    // A broker that is not there yet is no error: the network thread keeps
    // trying.
    mosquitto_connect_async(mosq_, options.host.c_str(), options.port, options.keepAlive);
    rc = mosquitto_loop_start(mosq_);
    if (rc != MOSQ_ERR_SUCCESS)
        return "cannot start the MQTT network thread: " + MqttErrorText(rc);
    looping_ = true;
    return {};
}

int MqttClient::publish(const std::string& topic, const std::string& payload, int qos, bool retain)
{
    int messageId = -1;
    const int rc = mosquitto_publish(mosq_, &messageId, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.data(), qos, retain);
    return rc == MOSQ_ERR_SUCCESS ? messageId : -1;
}

void MqttClient::stop()
{
    if (!looping_)
        return;
    looping_ = false;
    // Also wakes a thread that waits to reconnect.
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
}

void MqttClient::OnConnect(mosquitto*, void* self, int code)
{
    static_cast<MqttClient*>(self)->listener_->connected(code);
}

void MqttClient::OnDisconnect(mosquitto*, void* self, int code)
{
    static_cast<MqttClient*>(self)->listener_->disconnected(code);
}

void MqttClient::OnPublish(mosquitto*, void* self, int messageId)
{
    static_cast<MqttClient*>(self)->listener_->published(messageId);
}
