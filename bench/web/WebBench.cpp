// The web part measured on the real program, headless at line rate (132
// reports a second from the simulator), from the outside:
//   web_report_to_stream_ms_p50/p99  a report's arrival (its reading's time)
//                                    to a live-stream client having it
//   web_line_rate_cpu_no_streams / web_line_rate_cpu_50_streams  CPU of the
//                                    program, percent of one core, and their ratio
//   web_metrics_scrape_ms_p50/p99    GET /metrics during line rate
// Run by hand (build/quenmark-web-bench [seconds]), never by ctest.
#include "MonitorRun.h"
#include "ProcessStats.h"
#include "publish/Broker.h"
#include "web/HttpProbe.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Integer division gives a period of 7,575,757 ns, a hair under 1/132 s, so the pace is just over
// 132 steps a second.
constexpr LineRelay::Pace LineRate{29, std::chrono::nanoseconds(1'000'000'000 / 132)};

// Sorts its own copy, so the caller's order stays, and takes the sample at p times the count, cut
// to a whole index. Ten samples give index 5 for p = 0.50 and index 9 for 0.99; the clamp matters
// only once p reaches 1.
double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return -1;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(p * static_cast<double>(samples.size())))];
}

// Live-stream clients, each read on a thread of its own; the first one
// takes the delay of every reading from its time to its arrival here.
class Streams {
public:
    // Sends each request before its reading thread starts, so the two never use the probe at once.
    // The flag, mutex and delays already exist when this body runs, although they are declared
    // after the threads that use them.
    Streams(int port, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto probe = std::make_shared<HttpProbe>(port);
            probe->send("GET /api/stream HTTP/1.1\r\nHost: localhost\r\n\r\n");
            probes_.push_back(probe);
            // The probe's pointer and the value of first are copied into the closure, because the
            // thread outlives the loop's variables.
            threads_.emplace_back([this, probe, first = i == 0] { Read(*probe, first); });
        }
    }
    // A reader sees the flag only between two takes, so a join may have to wait for the take in
    // progress. The joins must end before the members go, since the threads reach them through
    // this.
    ~Streams()
    {
        stop_ = true;
        for (auto& thread : threads_)
            thread.join();
    }
    // Returns a copy made under the lock, since the first client's thread may still be adding
    // delays.
    std::vector<double> delays()
    {
        std::lock_guard lock(mutex_);
        return delays_;
    }

private:
    // Bytes arrive in arbitrary pieces, so the unfinished end of one take is carried over to the
    // next. Untimed clients cut off their finished messages too, which keeps the carried text from
    // growing through the run.
    void Read(HttpProbe& probe, bool timed)
    {
        std::string carried;
        while (!stop_) {
            carried += probe.takeSome(std::chrono::milliseconds(200));
            // Read once per take and before any parsing, so work on earlier messages does not add
            // to the delay of later ones. It has to be the wall clock, because it is compared with
            // the time written in the reading.
            const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
            for (std::size_t end = carried.find("\n\n"); end != std::string::npos; end = carried.find("\n\n")) {
                if (timed)
                    Time(carried.substr(0, end), now);
                carried.erase(0, end + 2);
            }
        }
    }

    void Time(const std::string& message, std::int64_t now)
    {
        const std::string marker = "\"time\":\"";
        const std::size_t time = message.find(marker);
        // A message may follow the framing of the answer's chunks.
        if (message.find("event: reading\n") == std::string::npos || time == std::string::npos)
            return;
        // The marker is eight characters long, so the value starts eight past the marker's first
        // quote and ends before the next quote.
        const std::size_t end = message.find('"', time + marker.size());
        const QString stamp = QString::fromStdString(message.substr(time + marker.size(), end - time - marker.size()));
        std::lock_guard lock(mutex_);
        delays_.push_back(static_cast<double>(now - QDateTime::fromString(stamp, Qt::ISODateWithMs).toMSecsSinceEpoch()));
    }

    std::vector<std::shared_ptr<HttpProbe>> probes_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<double> delays_;
};

struct LineRun {
    // Stays negative when the run did not start; main relies on that to give up.
    double cpuPercent = -1;
    std::vector<double> delays, scrapes;
};

// The program at line rate for `seconds` with `streams` live-stream clients.
LineRun Measure(int streams, int seconds, bool scrape)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    const int port = FreeLoopbackPort();
    folder.writeSettings(folder.settingsText({}) + "[Web]\nListen=127.0.0.1:" + std::to_string(port) + "\n");
    MonitorRun run(folder);
    LineRun result;
    // 7 ms is shorter than the 7.58 ms period of LineRate, so the simulator can keep ahead of the
    // pace.
    if (!run.startSimulator({"--interval-ms", "7"}) || !run.startMonitor(LineRate, MonitorRun::Mode::Headless)) {
        std::fprintf(stderr, "the line-rate run did not start: %s\n", run.diagnostics().c_str());
        return result;
    }
    {
        // The inner block ends the clients, and joins their threads, before the program they read
        // from is stopped.
        Streams clients(port, streams);
        // Gives the streams a second to settle, so the cost of connecting them stays mostly out of
        // the CPU figure.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const ProcessStats stats(run.monitor().pid());
        const auto begin = Clock::now();
        const double cpuBegin = stats.cpuSeconds();
        while (Clock::now() - begin < std::chrono::seconds(seconds)) {
            if (!scrape) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            const auto asked = Clock::now();
            const std::string answer = HttpGet(port, "/metrics");
            // Only answered scrapes give a sample; a failed one shows up as a lower count.
            if (StatusOf(answer) == 200)
                result.scrapes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The real length is measured because the last sleep or scrape can overrun the requested
        // seconds. With 5 CPU seconds over 20 s the result is 25 percent; several busy threads can
        // take it past 100.
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        result.cpuPercent = (stats.cpuSeconds() - cpuBegin) / wall * 100.0;
        result.delays = clients.delays();
    }
    run.relay().stop();
    run.simulator().signal(SIGTERM);
    run.stopMonitor(SIGTERM);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    // Each run starts the program afresh with its own folder and port. This one is the baseline
    // for the CPU ratio; the scraped run feeds only the scrape figures.
    const LineRun none = Measure(0, seconds, false);
    const LineRun fifty = Measure(50, seconds, false);
    const LineRun scraped = Measure(1, seconds, true);
    if (none.cpuPercent < 0 || fifty.cpuPercent < 0 || scraped.cpuPercent < 0)
        return 1;
    const double p50 = Percentile(fifty.delays, 0.50), p99 = Percentile(fifty.delays, 0.99);
    std::printf("web_report_to_stream_readings=%zu\n", fifty.delays.size());
    std::printf("web_report_to_stream_ms_p50=%.1f\n", p50);
    std::printf("web_report_to_stream_ms_p99=%.1f\n", p99);
    std::printf("web_report_to_stream_target=%s (p50 under 100 ms, p99 under 250 ms)\n",
                p50 < 100 && p99 < 250 ? "met" : "MISSED");
    const double ratio = fifty.cpuPercent / none.cpuPercent;
    std::printf("web_line_rate_cpu_no_streams_percent_of_one_core=%.2f\n", none.cpuPercent);
    std::printf("web_line_rate_cpu_50_streams_percent_of_one_core=%.2f\n", fifty.cpuPercent);
    std::printf("web_line_rate_cpu_50_streams_ratio=%.2f\n", ratio);
    std::printf("web_line_rate_cpu_target=%s (at most 1.5 times)\n", ratio <= 1.5 ? "met" : "MISSED");
    const double s99 = Percentile(scraped.scrapes, 0.99);
    std::printf("web_metrics_scrapes=%zu\n", scraped.scrapes.size());
    std::printf("web_metrics_scrape_ms_p50=%.2f\n", Percentile(scraped.scrapes, 0.50));
    std::printf("web_metrics_scrape_ms_p99=%.2f\n", s99);
    std::printf("web_metrics_scrape_target=%s (p99 under 10 ms)\n", s99 < 10 ? "met" : "MISSED");
    // A missed target is only printed: the exit code tells whether the runs started, not how they
    // scored.
    return 0;
}
