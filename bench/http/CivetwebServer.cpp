// civetweb: a worker thread per connection; a stream holds its worker and
// waits on a condition for the next event.
#include "Payload.h"

#include <civetweb.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

const std::string Metrics = MetricsBody();
// Guards latest, which the main thread advances and the stream workers read.
std::mutex mutex;
std::condition_variable tick;
long latest = 0;

// Runs on a worker thread. A stream returns only when a write fails, so each open one occupies one
// of the 64 workers until its client is gone.
int Answer(mg_connection* connection, void*)
{
    const mg_request_info* info = mg_get_request_info(connection);
    if (std::strcmp(info->local_uri, "/stream") != 0) {
        mg_printf(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4\r\nContent-Length: %zu\r\n\r\n",
                  Metrics.size());
        mg_write(connection, Metrics.data(), Metrics.size());
        return 200;
    }
    // No length is given, so the closing of the connection ends the body.
    mg_printf(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
    long seen = 0;
    for (;;) {
        std::unique_lock lock(mutex);
        // Comparing numbers means that a tick during a write is not lost. A slow stream skips
        // ahead: having seen 5 with latest at 8, it sends only 8.
        tick.wait(lock, [&] { return latest != seen; });
        seen = latest;
        // Writing happens without the lock, so a slow client holds up neither the ticker nor the
        // other streams.
        lock.unlock();
        std::string event = StreamEvent(seen);
        if (mg_write(connection, event.data(), event.size()) <= 0)
            return 200;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string port = argc > 1 ? argv[1] : "8080";
    int hz = argc > 2 ? std::atoi(argv[2]) : 10;
    const char* options[] = {"listening_ports", port.c_str(), "num_threads", "64", "request_timeout_ms", "30000",
                             nullptr};
    mg_init_library(0);
    mg_callbacks callbacks{};
    mg_context* context = mg_start(&callbacks, nullptr, options);
    if (!context)
        return 1;
    mg_set_request_handler(context, "/", Answer, nullptr);
    for (;;) {
        // Whole milliseconds: 10 a second sleeps 100 ms, 30 a second 33 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / hz));
        {
            std::lock_guard lock(mutex);
            ++latest;
        }
        tick.notify_all();
    }
}
