// The publisher's speed against a local mosquitto started for the run:
//   mqtt_readings_per_second   readings handed to the publisher and all
//                              acknowledged by the broker (QoS 1), per second
// with a _target=met/MISSED line (at least 10,000). Run by hand
// (build/quenmark-mqtt-bench [--readings N]).
#include "instruments/PerformanceCounter.h"
#include "monitor/MonitorCore.h"
#include "monitor/Reading.h"
#include "monitor/WallClock.h"
#include "publish/Broker.h"
#include "publish/MqttPublisher.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>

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

Reading NthReading(std::int64_t n)
{
    Reading reading{};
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::int64_t readings = 200'000;
    if (argc == 3 && std::strcmp(argv[1], "--readings") == 0)
        readings = std::stoll(argv[2]);

    TemporaryFolder folder;
    Broker broker(folder.Path(), {});
    if (!broker.start()) {
        std::fprintf(stderr, "mosquitto did not start: %s\n", broker.diagnostics().c_str());
        return 1;
    }
    const std::string settings = folder.File("bench.ini");
    TemporaryFolder::Write(settings, "[LogFile]\nLogName=" + folder.File("bench.log") + "\n[MQTT]\nHost=127.0.0.1\nPort="
                                         + std::to_string(broker.port()) + "\n");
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
        return 1;
    }
    const auto start = Clock::now();
    for (std::int64_t n = 2; n <= readings + 1; ++n) {
        if (n - publisher.acknowledgedSeq() > Ahead && !WaitFor([&] { return n - publisher.acknowledgedSeq() <= Ahead; }))
            return 1;
        listener.reportDecoded(NthReading(n), true);
    }
    if (!WaitFor([&] { return publisher.acknowledgedSeq() >= readings + 1; }))
        return 1;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = static_cast<double>(readings) / seconds;
    std::printf("mqtt_readings=%lld\n", static_cast<long long>(readings));
    std::printf("mqtt_readings_per_second=%.0f\n", rate);
    std::printf("mqtt_readings_per_second_target=%s (at least %.0f)\n", rate >= Target ? "met" : "MISSED", Target);
    return 0;
}
