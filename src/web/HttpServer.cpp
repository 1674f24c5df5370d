/*
 * Runs libmicrohttpd's thread beside a pump thread. The static callbacks pass each request to
 * members of HttpServer, which check the password, ask the route for a reply and queue it. A
 * streamed reply is pulled through ReadStream, which suspends the connection when its body has
 * nothing yet; wake() raises generation_, and the pump then resumes what waits. The pump also
 * shuts down sockets whose request is late. mutex_ guards generation_, stopping_, waiting_ and
 * connections_, which these threads and the callers of wake() share.
 */
#include "web/HttpServer.h"

#include <microhttpd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

WebReply WebReply::Text(int status, std::string text)
{
    WebReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = std::move(text) + "\n";
    return reply;
}

// One connection as the server follows it: since when it waits for a
// request, and whether one is being answered.
struct HttpServer::Connection {
    MHD_Connection* connection;
    // Owned by libmicrohttpd: it may be shut down here but not closed.
    int fd;
    std::chrono::steady_clock::time_point waitingSince;
    bool answering = false;
    // Set once the socket is shut down, so that later passes skip the entry until ConnectionClosed
    // removes it.
    bool dropped = false;
};

// What the library hands back at each read of a streamed answer. Queue makes it and Free deletes
// it with the response, so the body lives as long as the response does.
struct HttpServer::Streamed {
    HttpServer& server;
    MHD_Connection* connection;
    std::unique_ptr<WebBody> body;
};

struct HttpCallbacks {
    static MHD_Result Answer(void* server, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char*, size_t* uploadSize, void** request)
    {
        // The first call brings the headers only; answering then would leave
        // the server unsure of the request's end, and it would close the
        // connection instead of keeping it for the next request.
        static int headersSeen;
        // `*request` is null at a request's first call and kept by the library for the later ones.
        // The static's address is only a mark that is not null; its value is not read.
        if (!*request) {
            *request = &headersSeen;
            return static_cast<MHD_Result>(static_cast<HttpServer*>(server)->Started(connection, method));
        }
        if (*uploadSize != 0) {
            *uploadSize = 0;  // a body is never read: GET and HEAD have none
            return MHD_YES;
        }
        return static_cast<MHD_Result>(static_cast<HttpServer*>(server)->Answer(connection, url, method));
    }
    // `context` is the connection's own slot: what ConnectionStarted puts there comes back as the
    // socket context in Started and Answered.
    static void Notify(void* server, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code)
    {
        auto* self = static_cast<HttpServer*>(server);
        if (code == MHD_CONNECTION_NOTIFY_STARTED)
            self->ConnectionStarted(connection, context);
        else
            self->ConnectionClosed(*context);
    }
    static void Completed(void* server, MHD_Connection* connection, void**, MHD_RequestTerminationCode)
    {
        static_cast<HttpServer*>(server)->Answered(connection);
    }
    // Only WebBody::End is translated; a byte count or NothingYet goes through as it is. The
    // stream position is ignored because the body keeps its own place.
    static ssize_t Read(void* streamed, uint64_t, char* out, size_t room)
    {
        auto& s = *static_cast<HttpServer::Streamed*>(streamed);
        const long n = s.server.ReadStream(s, out, room);
        return n == WebBody::End ? MHD_CONTENT_READER_END_OF_STREAM : n;
    }
    static void Free(void* streamed) { delete static_cast<HttpServer::Streamed*>(streamed); }
    // emplace keeps the first of equal keys: "a=1&a=2" gives 1. A key without a value is stored
    // with an empty one.
    static MHD_Result Argument(void* query, MHD_ValueKind, const char* key, const char* value)
    {
        static_cast<std::map<std::string, std::string>*>(query)->emplace(key, value ? value : "");
        return MHD_YES;
    }
};

namespace {

bool SameText(const std::string& a, const char* b)
{
    // Compares every byte whatever the first difference, so that the time
    // taken tells nothing of a password.
    const std::size_t length = b ? std::strlen(b) : 0;
    unsigned char difference = a.size() == length ? 0 : 1;
    // Runs over the whole of `a`, the configured text, and takes 0 for bytes past the end of `b`.
    // A longer `b` is already marked as different by its length.
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ (i < length ? b[i] : 0));
    return difference == 0;
}

}  // namespace

HttpServer::HttpServer(const WebConfig& config, Route route, const Limits& limits)
    : config_(config), route_(std::move(route)), limits_(limits)
{
}

std::unique_ptr<HttpServer> HttpServer::start(const WebConfig& config, Route route, std::string& error,
                                              const Limits& limits)
{
    std::unique_ptr<HttpServer> server(new HttpServer(config, std::move(route), limits));
    // Without the suspend flag ReadStream could not park a connection that has nothing to send.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (config.address.ss_family == AF_INET6)
        flags |= MHD_USE_IPv6;
    if (config.tls())
        flags |= MHD_USE_TLS;
    // The address, certificate and key point into the server's own config_, not into the
    // parameter, because the daemon may use them after this call has returned.
    std::vector<MHD_OptionItem> options{
        {MHD_OPTION_SOCK_ADDR, 0, const_cast<sockaddr_storage*>(&server->config_.address)},
        {MHD_OPTION_CONNECTION_LIMIT, limits.connections, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(limits.requestBytes), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, limits.idleSeconds, nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&HttpCallbacks::Notify), server.get()},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&HttpCallbacks::Completed), server.get()},
    };
    if (config.tls()) {
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(server->config_.certificate.c_str())});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(server->config_.key.c_str())});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    server->daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &HttpCallbacks::Answer, server.get(),
                                       MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
    if (!server->daemon_) {
        // Copied before the string work below can change errno.
        const int cause = errno;
        error = "The web part cannot listen on " + config.listen + ": "
                + (config.tls() && cause == 0 ? std::string("the certificate or key is not valid PEM")
                                              : std::string(std::strerror(cause)));
        return nullptr;
    }
    // Started last, so that a failed start returns with no thread to join and the destructor has
    // nothing to stop.
    server->pump_ = std::thread([s = server.get()] { s->Pump(); });
    return server;
}

HttpServer::~HttpServer()
{
    {
        // This must come first: from here on ReadStream ends streams instead of suspending them,
        // so the single ResumeWaiting below catches the last ones.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    news_.notify_all();
    if (pump_.joinable())
        pump_.join();
    // Waiting streams are resumed to be ended: none may stay suspended.
    ResumeWaiting();
    // Stopping still calls back into this object as connections close, so the members have to be
    // alive until it returns.
    if (daemon_)
        MHD_stop_daemon(daemon_);
}

// Asks the daemon for the port really bound, which matters when the configured address leaves the
// choice to the system with port 0.
int HttpServer::port() const
{
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

void HttpServer::wake()
{
    {
        std::lock_guard lock(mutex_);
        // A counter rather than a flag: a wake that comes while the pump is busy still differs
        // from the value it handled, so its next wait ends at once.
        ++generation_;
    }
    news_.notify_one();
}

void HttpServer::Pump()
{
    std::unique_lock lock(mutex_);
    std::uint64_t handled = generation_;
    while (!stopping_) {
        // The timeout lets late requests be found without any news. With requestSeconds at 10, a
        // silent connection is shut down roughly 10 to 11 seconds after it began to wait.
        news_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_ || generation_ != handled; });
        handled = generation_;
        // Both calls below lock mutex_ themselves, and it is not recursive.
        lock.unlock();
        ResumeWaiting();
        DropLateRequests();
        lock.lock();
    }
}

void HttpServer::ResumeWaiting()
{
    std::vector<MHD_Connection*> resumed;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock and resumed outside it; a stream that suspends again meanwhile
        // goes into the emptied list and waits for the next pass.
        resumed.swap(waiting_);
    }
    for (MHD_Connection* connection : resumed)
        MHD_resume_connection(connection);
}

void HttpServer::DropLateRequests()
{
    const auto late = std::chrono::steady_clock::now() - std::chrono::seconds(limits_.requestSeconds);
    std::lock_guard lock(mutex_);
    for (Connection& c : connections_) {
        // An answer under way is not late, however long its stream stays open. With a limit of 10
        // s and the clock at 100 s, `late` is 90: waiting since 85 is dropped, since 95 is kept.
        if (c.answering || c.dropped || c.waitingSince > late)
            continue;
        // The server's thread sees the end and closes the connection itself.
        shutdown(c.fd, SHUT_RDWR);
        c.dropped = true;
    }
}

void HttpServer::ConnectionStarted(MHD_Connection* connection, void** context)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    std::lock_guard lock(mutex_);
    // The list keeps its entries at fixed addresses, which the library's context relies on; a
    // vector would move them as it grows.
    connections_.push_back({connection, info ? info->connect_fd : -1, std::chrono::steady_clock::now()});
    *context = &connections_.back();
}

void HttpServer::ConnectionClosed(void* context)
{
    std::lock_guard lock(mutex_);
    // The context is only compared, not followed, so a null one removes nothing.
    connections_.remove_if([context](const Connection& c) { return &c == context; });
}

// Restarts the clock when a request ends, so that a kept connection has the full requestSeconds
// again for its next one.
void HttpServer::Answered(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (!info || !info->socket_context)
        return;
    std::lock_guard lock(mutex_);
    auto* c = static_cast<Connection*>(info->socket_context);
    c->answering = false;
    c->waitingSince = std::chrono::steady_clock::now();
}

bool HttpServer::Authorized(MHD_Connection* connection) const
{
    if (config_.user.empty())
        return true;
    char* password = nullptr;
    char* user = MHD_basic_auth_get_username_password(connection, &password);
    // The single & compares the password even when the user is wrong, so the time taken does not
    // tell which of the two failed. Both pointers are null when no credentials were sent.
    const bool right = user && password && (SameText(config_.user, user) & SameText(config_.password, password));
    MHD_free(user);
    MHD_free(password);
    return right;
}

int HttpServer::Started(MHD_Connection* connection, const char* method)
{
    if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        info && info->socket_context) {
        std::lock_guard lock(mutex_);
        // Stops the request clock: DropLateRequests passes over the connection until Answered
        // clears this.
        static_cast<Connection*>(info->socket_context)->answering = true;
    }
    // MHD_YES without a queued response makes the library go on and call again, which leads to
    // Answer.
    if (std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0 || std::strcmp(method, MHD_HTTP_METHOD_GET) == 0)
        return MHD_YES;
    WebReply refused = WebReply::Text(MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD: this view is read-only");
    refused.headers.emplace_back("Allow", "GET, HEAD");
    return Queue(connection, std::move(refused), false);
}

int HttpServer::Answer(MHD_Connection* connection, const char* url, const char* method)
{
    const bool head = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
    // Checked before the route runs, so a refused request does not reach it. The WWW-Authenticate
    // header is what makes a browser ask for the password.
    if (!Authorized(connection)) {
        WebReply refused = WebReply::Text(MHD_HTTP_UNAUTHORIZED, "A user and password are needed");
        refused.headers.emplace_back("WWW-Authenticate", "Basic realm=\"Quenmark\", charset=\"UTF-8\"");
        return Queue(connection, std::move(refused), head);
    }
    WebRequest request{url, {}};
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &HttpCallbacks::Argument, &request.query);
    return Queue(connection, route_(request), head);
}

int HttpServer::Queue(MHD_Connection* connection, WebReply reply, bool head)
{
    MHD_Response* response;
    // A HEAD request for a stream takes the buffer branch: the body is not read and goes away with
    // `reply`.
    if (reply.stream && !head) {
        auto* streamed = new Streamed{*this, connection, std::move(reply.stream)};
        response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 8 * 1024, &HttpCallbacks::Read, streamed,
                                                     &HttpCallbacks::Free);
    } else {
        // libmicrohttpd leaves the body out of a HEAD answer itself.
        response = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
    MHD_add_response_header(response, "Cache-Control", "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
    // Gives up only this function's reference; a queued response lives on until the library has
    // finished with it.
    MHD_destroy_response(response);
    return queued;
}

long HttpServer::ReadStream(Streamed& streamed, char* out, std::size_t room)
{
    std::uint64_t seen;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return WebBody::End;
        // Noted before fill(), which runs without the lock, so that a wake() during it can be told
        // from an older one.
        seen = generation_;
    }
    const long n = streamed.body->fill(out, room);
    if (n != WebBody::NothingYet)
        return n;
    std::lock_guard lock(mutex_);
    if (stopping_)
        return WebBody::End;
    if (generation_ != seen)
        return WebBody::NothingYet;  // news came meanwhile: asked again at once
    // Suspended and listed under one lock, so that the pump cannot try to resume the connection
    // before it is suspended. Without the generation check above, news that came during fill()
    // would wait for the pump's next pass.
    MHD_suspend_connection(streamed.connection);
    waiting_.push_back(streamed.connection);
    return WebBody::NothingYet;
}
