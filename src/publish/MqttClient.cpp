/*
 * Runs one libmosquitto client on a thread of its own and keeps its connection up. start()
 * configures the client, begins the first try and hands it to Run, which alternates between Serve,
 * one connection from try to end, and a wait set by RetryPace. Callbacks inside mosquitto_loop
 * leave accepted_ and refusal_ for Serve and Failed to read. mutex_ guards stopping_ and
 * tlsError_. stop() ends the wait or the loop and joins the thread.
 */
#include "publish/MqttClient.h"

#include <mosquitto.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// How long the network thread waits for the socket at a time when nothing
// wakes it; publishing and stop() wake it at once.
constexpr int LoopTimeoutMs = 1000;

void InitialiseLibraryOnce()
{
    // mosquitto_lib_init is not thread-safe, so clients made at the same time on several threads
    // must not each call it.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

const char* OrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

constexpr const char* ClosedByTheBroker = "connection closed by the broker";
// Compared whole with what OpenSslReason leaves of the log line, so it has to match the library's
// wording exactly.
constexpr std::string_view OpenSslClosedMidHandshake = "unexpected eof while reading";

// "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed":
// the reason is the last part.
std::string OpenSslReason(const std::string& line)
{
    const auto colon = line.rfind(':');
    return colon == std::string::npos ? line : line.substr(colon + 1);
}

} // namespace

// For MOSQ_ERR_ERRNO the reason lies in errno, so this has to be called straight after the failing
// call, on the same thread.
std::string MqttErrorText(int error)
{
    if (error == MOSQ_ERR_ERRNO)
        return std::strerror(errno);
    return mosquitto_strerror(error);
}

std::string MqttRefusalText(int code)
{
    // "Connection Refused: not authorised.": the reason alone.
    std::string text = mosquitto_connack_string(code);
    constexpr std::string_view Refused = "Connection Refused: ";
    if (text.starts_with(Refused))
        text.erase(0, Refused.size());
    if (text.ends_with('.'))
        text.pop_back();
    return text;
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
    // Kept as a pointer: the listener has to outlive the network thread, which may call it until
    // stop() returns.
    listener_ = &listener;
    retryStep_ = options.retryStep;
    subscriptions_ = options.subscriptions;
    mosq_ = mosquitto_new(options.clientId.c_str(), true, this);
    if (!mosq_)
        return "cannot make an MQTT client: " + std::string(std::strerror(errno));
    const std::string problem = Configure(options);
    if (!problem.empty())
        return problem;
    // Whatever the first try says, the network thread goes on trying.
    mosquitto_log_callback_set(mosq_, &MqttClient::OnLog);
    const int firstTry = mosquitto_connect_async(mosq_, options.host.c_str(), options.port, options.keepAlive);
    // errno belongs to the calling thread and a later call may change it, so it is saved here for
    // Failed on the new thread.
    const int firstError = errno;
    thread_ = std::thread([this, firstTry, firstError] { Run(firstTry, firstError); });
    return {};
}

std::string MqttClient::Configure(const Options& options)
{
    // Messages are handed over from other threads; ours writes them.
    mosquitto_threaded_set(mosq_, true);
    mosquitto_connect_callback_set(mosq_, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(mosq_, &MqttClient::OnDisconnect);
    mosquitto_publish_callback_set(mosq_, &MqttClient::OnPublish);
    mosquitto_message_callback_set(mosq_, &MqttClient::OnMessage);
    mosquitto_max_inflight_messages_set(mosq_, static_cast<unsigned>(options.maxInflight));
    // The will, the login and the TLS files have to be set before connecting. The will is left
    // with QoS 1 and retained, so those who subscribe after it went out see it too.
    int rc = options.willTopic.empty()
                 ? MOSQ_ERR_SUCCESS
                 : mosquitto_will_set(mosq_, options.willTopic.c_str(), static_cast<int>(options.willPayload.size()),
                                      options.willPayload.data(), 1, true);
    if (rc == MOSQ_ERR_SUCCESS && !options.user.empty())
        rc = mosquitto_username_pw_set(mosq_, options.user.c_str(), OrNull(options.password));
    if (rc != MOSQ_ERR_SUCCESS)
        return "MQTT settings refused: " + MqttErrorText(rc);
    if (options.caFile.empty())
        return {};
    rc = mosquitto_tls_set(mosq_, options.caFile.c_str(), nullptr, OrNull(options.certFile), OrNull(options.keyFile),
                           nullptr);
    if (rc == MOSQ_ERR_SUCCESS)
        return {};
    return "MQTT TLS files cannot be used (CaFile " + options.caFile
           + (options.certFile.empty() ? "" : ", CertFile " + options.certFile)
           + (options.keyFile.empty() ? "" : ", KeyFile " + options.keyFile) + "): " + MqttErrorText(rc);
}

// Returns the id that published() later reports, or -1 if the library did not take the message.
int MqttClient::publish(const std::string& topic, const std::string& payload, int qos, bool retain)
{
    int messageId = -1;
    const int rc = mosquitto_publish(mosq_, &messageId, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.data(), qos, retain);
    return rc == MOSQ_ERR_SUCCESS ? messageId : -1;
}

void MqttClient::stop()
{
    // Not started, failed in start() or already stopped: there is nothing to join. So a second
    // call does nothing, as when the owner stops the client and the destructor does so again.
    if (!thread_.joinable())
        return;
    {
        // Set under the mutex so that WaitUnlessStopped cannot miss the notification between its
        // check and its sleep.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // Says goodbye to the broker, and wakes the thread where it waits for
    // the socket.
    mosquitto_disconnect(mosq_);
    thread_.join();
}

void MqttClient::Run(int firstTry, int firstError)
{
    RetryPace pace(retryStep_);
    int begun = firstTry;
    int beginError = firstError;
    while (true) {
        TryEnd end = Serve(begun, beginError);
        // Asked before anything is told: a connection ended by stop() is no failure.
        if (Stopping())
            return;
        const auto wait = pace.after(end.outcome);
        if (end.outcome != RetryPace::Outcome::Accepted) {
            end.failure.nextTry = wait;
            listener_->tryFailed(end.failure);
        }
        if (!WaitUnlessStopped(wait))
            return;
        // What the last try left is cleared first, or Failed would blame the next failure on an
        // old refusal or TLS error.
        accepted_ = false;
        refusal_ = 0;
        {
            const std::lock_guard lock(mutex_);
            tlsError_.clear();
        }
        // OnConnect switched the log off; the next try needs it again to fill tlsError_.
        mosquitto_log_callback_set(mosq_, &MqttClient::OnLog);
        begun = mosquitto_reconnect_async(mosq_);
        beginError = errno;
    }
}

// One try and, if it is accepted, the connection until it ends. The deadline binds only until
// accepted_ is set.
MqttClient::TryEnd MqttClient::Serve(int begun, int beginError)
{
    if (begun != MOSQ_ERR_SUCCESS)
        return Failed(begun, beginError);
    // A broker that takes the connection but never answers is given up on
    // like one that cannot be reached.
    const auto deadline = std::chrono::steady_clock::now() + RetryPace(retryStep_).longest();
    while (!Stopping()) {
        // Rounded up, so a last fraction of a millisecond is not taken for 0. With 250.4 ms left
        // the loop waits up to 251, with 5000 left up to 1000, and past the deadline 1.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int timeoutMs = accepted_ ? LoopTimeoutMs : std::clamp<int>(left.count(), 1, LoopTimeoutMs);
        const int rc = mosquitto_loop(mosq_, timeoutMs, 1);
        // After acceptance the end of the connection is OnDisconnect's to tell, so no failure goes
        // back.
        if (rc != MOSQ_ERR_SUCCESS)
            return accepted_ ? TryEnd{RetryPace::Outcome::Accepted, {}} : Failed(rc, errno);
        if (accepted_)
            continue;
        const std::string problem = HandshakeSocketProblem();
        if (!problem.empty())
            return {RetryPace::Outcome::Unreachable, {.kind = TryFailure::Kind::Unreachable, .reason = problem}};
        if (std::chrono::steady_clock::now() > deadline)
            return {RetryPace::Outcome::Unreachable,
                    {.kind = TryFailure::Kind::Unreachable, .reason = "no answer in time"}};
    }
    // Reached only when stopping, and Run then returns without looking at the outcome.
    return {RetryPace::Outcome::Accepted, {}};
}

MqttClient::TryEnd MqttClient::Failed(int error, int systemError)
{
    using Kind = TryFailure::Kind;
    // Looked at first: a broker closes the connection after refusing, and that error would hide
    // the reason.
    if (refusal_ != 0)
        return {RetryPace::Outcome::Refused, {.kind = Kind::Refused, .reason = MqttRefusalText(refusal_)}};
    std::string tlsError;
    {
        const std::lock_guard lock(mutex_);
        tlsError = tlsError_;
    }
    // A port that closes the connection during the handshake has no broker
    // behind it (a proxy whose broker is away, a broker that stops): nothing
    // was refused.
    if (tlsError == OpenSslClosedMidHandshake)
        return {RetryPace::Outcome::Unreachable, {.kind = Kind::Unreachable, .reason = ClosedByTheBroker}};
    if (error == MOSQ_ERR_TLS || !tlsError.empty())
        return {RetryPace::Outcome::Refused,
                {.kind = Kind::TlsRefused, .reason = tlsError.empty() ? MqttErrorText(error) : tlsError}};
    std::string reason = mosquitto_strerror(error);
    // A failed name lookup has codes of its own, which strerror would misread, so systemError goes
    // to gai_strerror.
    if (error == MOSQ_ERR_EAI)
        reason = gai_strerror(systemError);
    else if (error == MOSQ_ERR_ERRNO)
        reason = std::strerror(systemError);
    return {RetryPace::Outcome::Unreachable, {.kind = Kind::Unreachable, .reason = reason}};
}

std::string MqttClient::HandshakeSocketProblem() const
{
    const int socket = mosquitto_socket(mosq_);
    if (socket < 0)
        return "connection closed";
    char byte = 0;
    // Peeking leaves the byte for the library to read, and MSG_DONTWAIT returns at once. 0 means
    // the other side closed; EAGAIN, EWOULDBLOCK and EINTR only mean that nothing was read yet, so
    // no problem is reported.
    const ssize_t peeked = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)))
        return {};
    return peeked == 0 ? ClosedByTheBroker : std::strerror(errno);
}

bool MqttClient::Stopping()
{
    const std::lock_guard lock(mutex_);
    return stopping_;
}

bool MqttClient::WaitUnlessStopped(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    // wait_for gives the predicate's value, so true here means the time ran out without a stop.
    return !stopped_.wait_for(lock, wait, [this] { return stopping_; });
}

void MqttClient::OnConnect(mosquitto* mosq, void* self, int code)
{
    auto& client = *static_cast<MqttClient*>(self);
    if (code != 0) {
        client.refusal_ = code;
        return;
    }
    client.accepted_ = true;
    // libmosquitto's log is only wanted for what makes a try fail; at line
    // rate it would format two lines a message.
    mosquitto_log_callback_set(mosq, nullptr);
    // The session is clean: what was subscribed to is asked for again.
    for (const std::string& filter : client.subscriptions_)
        mosquitto_subscribe(mosq, nullptr, filter.c_str(), 1);
    client.listener_->connected();
}

void MqttClient::OnMessage(mosquitto*, void* self, const struct mosquitto_message* message)
{
    // Copied by length, as a payload may hold zero bytes and the library frees the message after
    // the callback.
    const std::string payload(static_cast<const char*>(message->payload),
                              static_cast<std::size_t>(message->payloadlen));
    static_cast<MqttClient*>(self)->listener_->arrived(message->topic, payload, message->retain);
}

void MqttClient::OnDisconnect(mosquitto*, void* self, int code)
{
    auto& client = *static_cast<MqttClient*>(self);
    // Before acceptance Run tells the listener through tryFailed instead, so that a failed try is
    // not told twice.
    if (client.accepted_)
        client.listener_->disconnected(code);
}

void MqttClient::OnPublish(mosquitto*, void* self, int messageId)
{
    static_cast<MqttClient*>(self)->listener_->published(messageId);
}

void MqttClient::OnLog(mosquitto*, void* self, int level, const char* text)
{
    if (level != MOSQ_LOG_ERR || std::strncmp(text, "OpenSSL Error", 13) != 0)
        return;
    auto& client = *static_cast<MqttClient*>(self);
    const std::lock_guard lock(client.mutex_);
    // A later line replaces an earlier one. The lock is there because the library logs on
    // whichever thread calls it.
    client.tlsError_ = OpenSslReason(text);
}
