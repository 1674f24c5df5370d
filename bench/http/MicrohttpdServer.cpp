// libmicrohttpd: one polling thread (epoll), streams suspended until an
// event is due, resumed by the ticker.
#include "Payload.h"

#include <microhttpd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

namespace {

const std::string Metrics = MetricsBody();

// One open event stream. The ticker appends to pending and the library's callback takes from it,
// both under the mutex; suspended tells the ticker that the connection needs waking.
struct Stream {
    MHD_Connection* connection;
    std::string pending;
    bool suspended = false;
};

std::mutex mutex;
// A list, because the library holds pointers to its elements, which must stay valid while other
// streams come and go.
std::list<Stream> streams;

ssize_t ReadStream(void* cls, uint64_t, char* buf, size_t max)
{
    auto* stream = static_cast<Stream*>(cls);
    std::lock_guard lock(mutex);
    if (stream->pending.empty()) {
        // Flag and suspension change under one lock, so the ticker cannot add an event in between
        // and leave the connection asleep with data waiting.
        stream->suspended = true;
        MHD_suspend_connection(stream->connection);
        return 0;
    }
    size_t n = std::min(max, stream->pending.size());
    std::memcpy(buf, stream->pending.data(), n);
    // What did not fit in the buffer stays for the next call.
    stream->pending.erase(0, n);
    return static_cast<ssize_t>(n);
}

void FreeStream(void* cls)
{
    std::lock_guard lock(mutex);
    // Compares addresses, since cls is the element itself.
    streams.remove_if([cls](const Stream& s) { return &s == cls; });
}

MHD_Result Answer(void*, MHD_Connection* connection, const char* url, const char*, const char*, const char*,
                  size_t*, void**)
{
    MHD_Response* response;
    if (std::strcmp(url, "/stream") == 0) {
        Stream* stream;
        {
            std::lock_guard lock(mutex);
            stream = &streams.emplace_back(Stream{connection, {}});
        }
        response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, ReadStream, stream, FreeStream);
        MHD_add_response_header(response, "Content-Type", "text/event-stream");
    } else {
        // Persistent means the library does not copy the text; Metrics lives as long as the
        // program.
        response = MHD_create_response_from_buffer(Metrics.size(), const_cast<char*>(Metrics.data()),
                                                   MHD_RESPMEM_PERSISTENT);
        MHD_add_response_header(response, "Content-Type", "text/plain; version=0.0.4");
    }
    MHD_Result ret = MHD_queue_response(connection, MHD_HTTP_OK, response);
    // Gives up only this function's reference. The queued response keeps its own, so FreeStream
    // runs once the connection has finished with it.
    MHD_destroy_response(response);
    return ret;
}

}  // namespace

int main(int argc, char** argv)
{
    int port = argc > 1 ? std::atoi(argv[1]) : 8080;
    int hz = argc > 2 ? std::atoi(argv[2]) : 10;
    MHD_Daemon* daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, static_cast<uint16_t>(port), nullptr, nullptr,
        Answer, nullptr, MHD_OPTION_CONNECTION_LIMIT, 64u, MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_END);
    if (!daemon)
        return 1;
    for (long n = 0;; ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / hz));
        // Taken after the sleep and released at the end of each round, so callbacks can run
        // between ticks.
        std::lock_guard lock(mutex);
        for (auto& stream : streams) {
            // Events add up for a slow client, which gets them late rather than skipping any.
            stream.pending += StreamEvent(n);
            if (stream.suspended) {
                // Cleared with the resume, so the next tick does not resume a connection that is
                // already running.
                stream.suspended = false;
                MHD_resume_connection(stream.connection);
            }
        }
    }
}
