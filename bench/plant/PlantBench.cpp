// The plant overview under a plant's load: a local mosquitto started for
// the run, the real quenmark-plant subscribed to it, and a load generator
// publishing as 100 units would (each its retained status, meta and alarms,
// then 10 readings a second, QoS 1). Printed:
//   plant_cpu_percent_of_one_core   the overview's CPU use while the load
//                                   runs (target under 10 %)
//   plant_peak_memory_mib           its peak resident memory (target under 100)
//   plant_api_units_ms_p50/p99, plant_metrics_ms_p50/p99
//                                   the answer times of /api/units and
//                                   /metrics during the load
// each target with a _target=met/MISSED line. Run by hand
// (build/quenmark-plant-bench [--units N] [--seconds S]).
#include "ProcessStats.h"
#include "publish/Broker.h"
#include "publish/ClientTries.h"
#include "publish/PublishJson.h"
#include "publish/PublishMeta.h"
#include "store/StoreReader.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"
#include "web/HttpProbe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The defaults give 100 units at ten readings a second for 30 seconds, which is 30,000 readings.
struct Options {
    int units = 100;
    int seconds = 30;
};

// Reads the arguments as name and value pairs: an unknown name is skipped together with its value,
// and a last name without a value is ignored. std::atoi gives 0 for text that is no number, and
// the floor then makes it 1, so "--units abc" runs with one unit.
Options ReadOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--units") == 0)
            options.units = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--seconds") == 0)
            options.seconds = std::max(1, std::atoi(argv[i + 1]));
    }
    return options;
}

std::string Unit(int k)
{
    return "press" + std::to_string(k);
}

// The first value cycles through 220 to 226 with `seq` (7 gives 220, 8 gives 221), so successive
// readings of a unit differ.
std::string Reading(std::int64_t seq)
{
    StoredReading row;
    row.seq = seq;
    row.timeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    row.values = {220.0 + static_cast<double>(seq % 7), 12.5, 3.1, 50.0, 20.1, 31.0, 32.0};
    row.status1 = row.status2 = 0xFF;
    return ReadingJson(row);
}

// Sorts its own copy and takes the value at the truncated index: 10 values at 0.99 give 9.9, so
// index 9, the largest. The bound keeps a share of 1 inside the vector, and no values at all give
// 0.
double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

// Answer times of `path` in milliseconds, one request every 100 ms until `end`.
std::vector<double> AnswerTimes(int port, const std::string& path, Clock::time_point end)
{
    std::vector<double> times;
    // The end is checked only before a request, so the last answer may come in after it; the pause
    // starts once an answer is in.
    while (Clock::now() < end) {
        const auto start = Clock::now();
        HttpGet(port, path);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(100ms);
    }
    return times;
}

void Target(const char* name, bool met, const std::string& what)
{
    std::printf("%s_target=%s%s\n", name, met ? "met" : "MISSED: ", met ? "" : what.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ReadOptions(argc, argv);
    // Declared before the broker, so the folders are destroyed after it.
    TemporaryFolder folder, brokerFolder;
    Broker broker(brokerFolder.Path(), {});
    if (!broker.start()) {
        std::fprintf(stderr, "the broker did not start: %s\n", broker.diagnostics().c_str());
        return 1;
    }
    const int webPort = FreeLoopbackPort();
    const std::string settings = folder.Path() + "/plant.ini";
    // The stream is a temporary, closed at the end of this statement, so the settings are complete
    // on disk before the plant process is started with them.
    std::ofstream(settings) << "[MQTT]\nHost=127.0.0.1\nPort=" << broker.port() << "\n[Web]\nListen=127.0.0.1:" << webPort
                            << "\n";
    ChildProcess plant({.program = QUENMARK_PLANT, .arguments = {"--settings", settings}});

    // Declared before the client that is started with it, so it outlives that client.
    ClientTries tries;
    MqttClient load;
    auto clientOptions = TryOptions("127.0.0.1", broker.port(), 50ms);
    clientOptions.clientId = "plant-load";
    // 100 units send 1,000 QoS 1 readings a second, so this leaves room for about ten seconds of
    // unacknowledged messages.
    clientOptions.maxInflight = 10000;
    load.start(clientOptions, tries);
    if (!tries.waitForConnections(1)) {
        std::fprintf(stderr, "the load generator did not connect\n");
        return 1;
    }
    // These are retained, so the overview gets them from the broker even if it subscribes only
    // after they were published.
    for (int k = 0; k < options.units; ++k) {
        const std::string base = "quenmark/" + Unit(k) + "/";
        load.publish(base + "status", "online", 1, true);
        load.publish(base + "meta", MetaJson(Unit(k)), 1, true);
        load.publish(base + "alarms", "[]", 1, true);
    }
    // Ten times a second the overview's answers are timed, beside the load.
    const ProcessStats stats(plant.pid());
    // Taken just before the clock starts, so the CPU time the overview spent on starting up is
    // subtracted below.
    const double cpuBefore = stats.cpuSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(options.seconds);
    std::vector<double> unitsTimes, metricsTimes;
    // Each thread fills a vector of its own, and main reads the two only after the joins, so no
    // lock is needed.
    std::thread probe([&] { unitsTimes = AnswerTimes(webPort, "/api/units", end); });
    std::thread scrape([&] { metricsTimes = AnswerTimes(webPort, "/metrics", end); });
    std::int64_t seq = 0, sent = 0;
    // Ticks are counted from `start`, so the time spent publishing does not add up as drift: after
    // a late round the next sleep is shorter or returns at once until the schedule is caught up.
    for (auto tick = start; tick < end; tick += 100ms) {
        std::this_thread::sleep_until(tick);
        ++seq;
        for (int k = 0; k < options.units; ++k)
            sent += load.publish("quenmark/" + Unit(k) + "/reading", Reading(seq), 1, false) >= 0 ? 1 : 0;
    }
    probe.join();
    scrape.join();
    // Measured after the joins, so the CPU time and its divisor cover the same span, even when it
    // runs past the requested seconds. 1.5 CPU seconds in 30 seconds would print as 5 %.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpuPercent = 100.0 * (stats.cpuSeconds() - cpuBefore) / seconds;
    const double peakMib = static_cast<double>(stats.peakResidentKib()) / 1024.0;
    // Asked once the CPU and memory figures are taken, so this request does not count in them.
    const std::string units = BodyOf(HttpGet(webPort, "/api/units"));
    int listed = 0;
    // Each tile's object begins with its unit's name.
    for (std::size_t at = units.find("{\"unit\":"); at != std::string::npos; at = units.find("{\"unit\":", at + 1))
        ++listed;

    std::printf("plant_units=%d\nplant_units_listed=%d\nplant_readings_sent=%lld\nplant_readings_per_second=%.0f\n",
                options.units, listed, static_cast<long long>(sent), static_cast<double>(sent) / seconds);
    std::printf("plant_cpu_percent_of_one_core=%.2f\n", cpuPercent);
    Target("plant_cpu", cpuPercent < 10.0, std::to_string(cpuPercent) + " % of one core, the target is under 10 %\n");
    std::printf("plant_peak_memory_mib=%.1f\n", peakMib);
    Target("plant_memory", peakMib < 100.0, std::to_string(peakMib) + " MiB, the target is under 100 MiB\n");
    std::printf("plant_api_units_ms_p50=%.2f\nplant_api_units_ms_p99=%.2f\n", Percentile(unitsTimes, 0.5),
                Percentile(unitsTimes, 0.99));
    std::printf("plant_metrics_ms_p50=%.2f\nplant_metrics_ms_p99=%.2f\n", Percentile(metricsTimes, 0.5),
                Percentile(metricsTimes, 0.99));
    // The load ends before the overview is told to exit. A missed target shows only in the printed
    // lines: the exit code is 1 just when the broker or the load generator did not get going.
    load.stop();
    plant.signal(SIGTERM);
    plant.waitForExit(10s);
    return 0;
}
