/*
 * Runs a mosquitto client on the library's network thread and collects what it receives for a test
 * thread to wait on. The constructor starts connecting and returns; OnConnect subscribes, anew
 * after a reconnect, OnSubscribe sets a flag and OnMessage stores copies. The mutex guards flag
 * and messages, and a notify after each change wakes subscribed() or waitFor().
 */
#include "publish/Subscriber.h"

#include <mosquitto.h>

Subscriber::Subscriber(int port, const std::string& filter, const SubscriberOptions& options) : filter_(filter)
{
    mosquitto_lib_init();
    // With a null id the library makes one up, which it allows only for a clean session, so a
    // persistent subscriber needs an id.
    mosq_ = mosquitto_new(options.id.empty() ? nullptr : options.id.c_str(), !options.persistent, this);
    if (!options.user.empty())
        mosquitto_username_pw_set(mosq_, options.user.c_str(), options.password.c_str());
    mosquitto_connect_callback_set(mosq_, &Subscriber::OnConnect);
    mosquitto_subscribe_callback_set(mosq_, &Subscriber::OnSubscribe);
    mosquitto_message_callback_set(mosq_, &Subscriber::OnMessage);
    mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
    mosquitto_connect_async(mosq_, "127.0.0.1", port, 30);
    mosquitto_loop_start(mosq_);
}

Subscriber::~Subscriber()
{
    mosquitto_disconnect(mosq_);
    // Joins the network thread, which the disconnect lets end, so no callback can reach this
    // object once it is gone.
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
}

bool Subscriber::subscribed()
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, Patience, [this] { return subscribed_; });
}

bool Subscriber::waitFor(const std::function<bool(const std::vector<ReceivedMessage>&)>& done,
                         std::chrono::steady_clock::duration limit)
{
    std::unique_lock lock(mutex_);
    // `done` runs with the mutex held, so calling messages() or payloadsOn() from it would lock
    // twice.
    return changed_.wait_for(lock, limit, [&] { return done(messages_); });
}

std::vector<ReceivedMessage> Subscriber::messages() const
{
    const std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> Subscriber::payloadsOn(const std::string& topic) const
{
    std::vector<std::string> payloads;
    for (const ReceivedMessage& message : messages())
        if (message.topic == topic)
            payloads.push_back(message.payload);
    return payloads;
}

void Subscriber::OnConnect(mosquitto* mosq, void* self, int code)
{
    if (code == 0)
        mosquitto_subscribe(mosq, nullptr, static_cast<Subscriber*>(self)->filter_.c_str(), 1);
}

void Subscriber::OnSubscribe(mosquitto*, void* self, int, int, const int*)
{
    auto& subscriber = *static_cast<Subscriber*>(self);
    {
        const std::lock_guard lock(subscriber.mutex_);
        subscriber.subscribed_ = true;
    }
    subscriber.changed_.notify_all();
}

void Subscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto& subscriber = *static_cast<Subscriber*>(self);
    {
        const std::lock_guard lock(subscriber.mutex_);
        // Copied because the library frees the message after the callback, and by length because a
        // payload may hold zero bytes.
        subscriber.messages_.push_back({message->topic,
                                        std::string(static_cast<const char*>(message->payload),
                                                    static_cast<std::size_t>(message->payloadlen)),
                                        message->retain, message->qos});
    }
    subscriber.changed_.notify_all();
}
