// The publisher against a local mosquitto started for the run:
//   mqtt_readings_per_second   readings handed to the publisher in process
//                              and all acknowledged by the broker (QoS 1),
//                              per second (target at least 10,000)
//   line_rate_store_mqtt_...   the real program headless at line rate with
//                              its reading store and the publisher on: its
//                              CPU use (target under 5 % of one core) and the
//                              readings a subscriber got
//   line_rate_no_broker_..., line_rate_tls_no_broker_...
//                              the same with a broker that is not there,
//                              without TLS and with it (both under 5 %)
// each with a _target=met/MISSED line. Run by hand
// (build/quenmark-mqtt-bench [--readings N] [--line-seconds S]).
#include "MonitorFolder.h"
#include "MonitorRun.h"
#include "ProcessStats.h"
#include "instruments/PerformanceCounter.h"
#include "monitor/MonitorCore.h"
#include "monitor/Reading.h"
#include "monitor/WallClock.h"
#include "publish/Broker.h"
#include "publish/MqttPublisher.h"
#include "publish/Subscriber.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>

#include <csignal>
#include <memory>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double Target = 10000;
// Readings handed over ahead of the broker's acknowledgements: well below
// what the publisher keeps waiting, so that none is dropped.
constexpr std::int64_t Ahead = 500;
// 38,400 bit/s, 8N1: 132 reports of 29 bytes a second.
constexpr LineRelay::Pace LineRate{29, std::chrono::nanoseconds(1'000'000'000 / 132)};

Reading NthReading(std::int64_t n)
{
    Reading reading{};
    reading.seq = n;
    reading.timeMilliseconds = 1'800'000'000'000 + n * 7;
    reading.values = {200.0 + static_cast<double>(n % 50), 4.5, 12.3, 50, 20, 35, static_cast<double>(n % 7)};
    reading.page.Status1 = 0x0F;
    return reading;
}

// Waits, taking the core's events meanwhile, until `done` holds; false after
// a minute.
template <typename Done>
bool WaitFor(Done done)
{
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

bool MeasureThroughput(const Broker& broker, const TemporaryFolder& folder, std::int64_t readings)
{
    const std::string settings = folder.File("bench.ini");
    TemporaryFolder::Write(settings, "[LogFile]\nLogName=" + folder.File("bench.log")
                                         + "\n[MQTT]\nHost=127.0.0.1\nPort=" + std::to_string(broker.port()) + "\n");
    SystemWallClock clock;
    SteadyPerformanceCounter counter;
    MonitorCore core({clock, counter, QString::fromStdString(settings)});
    core.LoadSettings();
    MqttPublisher publisher(core, {});
    MonitorObserver& listener = publisher;

    // The first reading waits for the connection; the clock starts after it.
    listener.reportDecoded(NthReading(1), true);
    if (!WaitFor([&] { return publisher.acknowledgedSeq() >= 1; })) {
        std::fprintf(stderr, "the broker never acknowledged the first reading\n");
        return false;
    }
    const auto start = Clock::now();
    for (std::int64_t n = 2; n <= readings + 1; ++n) {
        const auto roomAhead = [&] { return n - publisher.acknowledgedSeq() <= Ahead; };
        if (!roomAhead() && !WaitFor(roomAhead))
            return false;
        listener.reportDecoded(NthReading(n), true);
    }
    if (!WaitFor([&] { return publisher.acknowledgedSeq() >= readings + 1; }))
        return false;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = static_cast<double>(readings) / seconds;
    std::printf("mqtt_readings=%lld\n", static_cast<long long>(readings));
    std::printf("mqtt_readings_per_second=%.0f\n", rate);
    std::printf("mqtt_readings_per_second_target=%s (at least %.0f)\n", rate >= Target ? "met" : "MISSED", Target);
    std::fflush(stdout);
    return true;
}

// The real program headless at line rate for `seconds`, with its store
// (on by default) and the publisher on with `mqttKeys`; figures are named
// `label`_... . With `counted`, a subscriber of that broker counts what
// arrives.
bool MeasureLineRate(const std::string& label, const std::string& mqttKeys, const Broker* counted, int seconds)
{
    MonitorFolder folder(QUENMARK_EXECUTABLE);
    folder.writeSettings(folder.settingsText({}) + "[MQTT]\nHost=127.0.0.1\nUnit=bench\n" + mqttKeys);
    std::unique_ptr<Subscriber> subscriber;
    if (counted)
        subscriber = std::make_unique<Subscriber>(counted->port(), "quenmark/bench/reading");
    MonitorRun run(folder);
    if ((subscriber && !subscriber->subscribed()) || !run.startSimulator({"--interval-ms", "7"})
        || !run.startMonitor(LineRate, MonitorRun::Mode::Headless)) {
        std::fprintf(stderr, "the line-rate run did not start: %s\n", run.diagnostics().c_str());
        return false;
    }
    const ProcessStats stats(run.monitor().pid());
    const auto begin = Clock::now();
    const double cpuBegin = stats.cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = stats.cpuSeconds() - cpuBegin;
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    run.relay().stop();
    const auto passed = static_cast<std::size_t>(run.relay().bytesPassed() / LineRate.chunk);
    if (subscriber)
        subscriber->waitFor([&](const std::vector<ReceivedMessage>& messages) { return messages.size() >= passed; },
                            std::chrono::seconds(10));
    const long peak = stats.peakResidentKib();
    run.simulator().signal(SIGTERM);
    run.stopMonitor(SIGTERM);

    const char* name = label.c_str();
    const double percent = cpu / wall * 100.0;
    std::printf("%s_seconds=%.1f\n", name, wall);
    std::printf("%s_reports_sent=%zu\n", name, passed);
    if (subscriber)
        std::printf("%s_readings_received=%zu\n", name, subscriber->messages().size());
    std::printf("%s_peak_memory_kib=%ld\n", name, peak);
    std::printf("%s_cpu_percent_of_one_core=%.2f\n", name, percent);
    std::printf("%s_cpu_target=%s (under 5 %% of one core)\n", name, percent < 5.0 ? "met" : "MISSED");
    std::fflush(stdout);
    return true;
}

// At line rate with a broker that is not there, without TLS and with it:
// the tries must cost no more with TLS.
bool MeasureLineRateWithoutBroker(const TemporaryFolder& folder, int seconds)
{
    const Broker absent(folder.Path(), {.tls = true});
    const std::string port = "Port=" + std::to_string(absent.tlsPort()) + "\n";
    return MeasureLineRate("line_rate_no_broker", port, nullptr, seconds)
           && MeasureLineRate("line_rate_tls_no_broker", port + "CaFile=" + absent.caFile() + "\n", nullptr, seconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::int64_t readings = 200'000;
    int lineSeconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--readings") == 0)
            readings = std::stoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--line-seconds") == 0)
            lineSeconds = std::stoi(argv[i + 1]);
    }

    TemporaryFolder folder;
    Broker broker(folder.Path(), {});
    if (!broker.start()) {
        std::fprintf(stderr, "mosquitto did not start: %s\n", broker.diagnostics().c_str());
        return 1;
    }
    TemporaryFolder absentFolder;
    const std::string port = "Port=" + std::to_string(broker.port()) + "\n";
    const bool measured = MeasureThroughput(broker, folder, readings)
                          && MeasureLineRate("line_rate_store_mqtt", port, &broker, lineSeconds)
                          && MeasureLineRateWithoutBroker(absentFolder, lineSeconds);
    return measured ? 0 : 1;
}
