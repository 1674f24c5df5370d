#pragma once
// The web part's HTTP server, on libmicrohttpd: one thread of its own that
// polls every connection (epoll), and one that wakes waiting streams, so
// that neither a client nor the number of clients ever reaches the thread
// that made it. Bounded: at most `connections` at once (beyond that a new
// one is closed at once), a request of at most `requestBytes` (headers
// included), a request complete within `requestSeconds` of the connection
// or of the previous answer (a client that sends a byte a second is
// dropped), and `idleSeconds` without any progress ends a connection. Only
// GET and HEAD; with a user, every request needs its password (basic
// authentication); with a certificate, TLS only.
#include "web/WebConfig.h"
#include "web/WebReply.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct MHD_Connection;
struct MHD_Daemon;

class HttpServer {
public:
    struct Limits {
        unsigned connections = 64;
        std::size_t requestBytes = 32 * 1024;
        unsigned requestSeconds = 10;
        unsigned idleSeconds = 30;
    };
    using Route = std::function<WebReply(const WebRequest&)>;

    // Listening when it returns; null with `error` set otherwise.
    static std::unique_ptr<HttpServer> start(const WebConfig& config, Route route, std::string& error,
                                             const Limits& limits);
    static std::unique_ptr<HttpServer> start(const WebConfig& config, Route route, std::string& error)
    {
        return start(config, std::move(route), error, Limits{});
    }
    ~HttpServer();  // ends every stream, then every connection
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // There is news for the streams that wait; from any thread, never waits.
    void wake();
    int port() const;

private:
    // libmicrohttpd's callbacks, on its thread, call the members below.
    friend struct HttpCallbacks;
    struct Connection;
    struct Streamed;

    HttpServer(const WebConfig& config, Route route, const Limits& limits);
    // The headers came: followed from here on; a method other than GET and
    // HEAD is refused at once.
    int Started(MHD_Connection* connection, const char* method);
    int Answer(MHD_Connection* connection, const char* url, const char* method);
    void ConnectionStarted(MHD_Connection* connection, void** context);
    void ConnectionClosed(void* context);
    void Answered(MHD_Connection* connection);
    long ReadStream(Streamed& streamed, char* out, std::size_t room);
    bool Authorized(MHD_Connection* connection) const;
    int Queue(MHD_Connection* connection, WebReply reply, bool head);
    void Pump();
    void ResumeWaiting();
    void DropLateRequests();

    WebConfig config_;
    Route route_;
    Limits limits_;
    MHD_Daemon* daemon_ = nullptr;

    std::mutex mutex_;
    std::condition_variable news_;
    std::uint64_t generation_ = 0;  // counts wake() calls
    bool stopping_ = false;
    std::vector<MHD_Connection*> waiting_;  // suspended streams
    std::list<Connection> connections_;
    std::thread pump_;
};
