// End-to-end benchmark: the real program with every history option on, fed
// by the power unit simulator, measured from the outside. Prints name=value
// lines; the last one is e2e_reports_per_second=N.
#include "BareReader.h"
#include "HistoryFollower.h"
#include "LineRelay.h"
#include "MonitorFolder.h"
#include "MonitorRun.h"
#include "ProcessStats.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr std::size_t ReportLength = 29;
// 38,400 bit/s with 8N1 framing is 3,840 bytes a second: 132 reports.
constexpr int LineRateReportsPerSecond = 132;
// A run that records nothing new for this long is given up.
constexpr auto Stall = std::chrono::seconds(30);

struct BenchOptions {
    long long reports = 20000;
    int lineSeconds = 30;
    std::string program = QUENMARK_EXECUTABLE;
};

void usage()
{
    std::puts("Usage: quenmark-bench [--reports N] [--line-seconds S] [--program PATH]\n"
              "Runs the real quenmark with every history option on against the power unit\n"
              "simulator: N reports as fast as the pseudo-terminal takes them (default\n"
              "20000), then S seconds at the 38,400 bit/s line rate of 132 reports a\n"
              "second (default 30). --program measures another build of quenmark.");
}

long long positiveNumber(const std::string& option, const char* text)
{
    try {
        const long long value = std::stoll(text);
        if (value > 0)
            return value;
    } catch (const std::logic_error&) {
    }
    throw std::invalid_argument(option + " needs a positive whole number");
}

BenchOptions parseOptions(int argc, char** argv)
{
    BenchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            usage();
            std::exit(0);
        }
        if (i + 1 >= argc)
            throw std::invalid_argument("unknown option or missing value: " + option);
        if (option == "--reports")
            options.reports = positiveNumber(option, argv[++i]);
        else if (option == "--line-seconds")
            options.lineSeconds = static_cast<int>(positiveNumber(option, argv[++i]));
        else if (option == "--program")
            options.program = argv[++i];
        else
            throw std::invalid_argument("unknown option: " + option);
    }
    return options;
}

void print(const std::string& name, double value, int decimals)
{
    std::printf("%s=%.*f\n", name.c_str(), decimals, value);
    std::fflush(stdout);
}

void print(const std::string& name, long long value)
{
    std::printf("%s=%lld\n", name.c_str(), value);
    std::fflush(stdout);
}

// Polls until `done` holds or nothing new has been recorded for a while.
bool followUntil(HistoryFollower& follower, const std::function<bool()>& done)
{
    auto lastProgress = Clock::now();
    long long lastCount = -1;
    for (;;) {
        follower.poll();
        if (done())
            return true;
        if (follower.csvRecords() != lastCount) {
            lastCount = follower.csvRecords();
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress > Stall) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Starts the program in its own folder with every option on (the size
// check and rotation included) and the simulator with `arguments`.
void start(MonitorFolder& folder, MonitorRun& run, const std::vector<std::string>& arguments,
           std::optional<LineRelay::Pace> pace = std::nullopt, MonitorRun::Mode mode = MonitorRun::Mode::Window)
{
    folder.writeSettings(folder.settingsText({}));
    if (!run.startSimulator(arguments))
        throw std::runtime_error("the simulator made no line:\n" + run.diagnostics());
    if (!run.startMonitor(pace, mode))
        throw std::runtime_error("quenmark never opened its port:\n" + run.diagnostics());
}

void stop(MonitorRun& run)
{
    run.simulator().signal(SIGTERM);
    run.simulator().waitForExit(MonitorRun::Patience);
    if (run.stopMonitor(SIGTERM) != 0)
        std::fprintf(stderr, "quenmark did not end cleanly:\n%s", run.diagnostics().c_str());
}

// As fast as the pseudo-terminal takes the reports; returns reports/s.
double measureThroughput(const std::string& program, long long reports)
{
    MonitorFolder folder(program);
    MonitorRun run(folder);
    start(folder, run,
          {"--count", std::to_string(reports), "--interval-ms", "0", "--drain-ms", "3600000"});
    const ProcessStats stats(run.monitor().pid());
    HistoryFollower follower(folder.historyFile());
    const auto begin = Clock::now();
    const double cpuBegin = stats.cpuSeconds();
    followUntil(follower, [&] { return follower.csvRecords() >= reports; });
    const Seconds wall = Clock::now() - begin;
    const double cpu = stats.cpuSeconds() - cpuBegin;
    const long peak = stats.peakResidentKib();
    stop(run);
    follower.poll();

    const double perSecond = static_cast<double>(follower.csvRecords()) / wall.count();
    print("throughput_reports_sent", reports);
    print("throughput_csv_records", follower.csvRecords());
    print("throughput_lost_reports", reports - follower.csvRecords());
    print("throughput_timeouts", follower.timeOuts());
    print("throughput_bad_history_lines", follower.badLines());
    print("throughput_history_rotations", follower.rotations());
    print("throughput_wall_seconds", wall.count(), 3);
    print("throughput_reports_per_second", perSecond, 1);
    print("throughput_cpu_seconds_per_1000_reports", cpu * 1000.0 / static_cast<double>(reports), 4);
    print("throughput_peak_memory_kib", peak);
    return perSecond;
}

// Says whether a figure met its target.
void printTarget(const std::string& name, bool met, const std::string& target, double percent, double reference)
{
    if (met)
        std::printf("%s=met (%s)\n", name.c_str(), target.c_str());
    else
        std::printf("%s=MISSED: %.2f %% of one core, the target is %s; a bare reader of the same line used %.2f %% "
                    "in the same window\n",
                    name.c_str(), percent, target.c_str(), reference);
}

// The line rate for `seconds`: CPU use of the program (with its window or
// headless) and losses, beside a bare reader of an equally paced line.
void measureLineRate(const std::string& program, int seconds, MonitorRun::Mode mode)
{
    const bool headless = mode == MonitorRun::Mode::Headless;
    const std::string prefix = headless ? "line_rate_headless_" : "line_rate_";
    MonitorFolder folder(program);
    MonitorRun run(folder);
    // The simulator a little faster than the line; the relay paces it down.
    const LineRelay::Pace pace{ReportLength, std::chrono::nanoseconds(1'000'000'000 / LineRateReportsPerSecond)};
    start(folder, run, {"--interval-ms", "7"}, pace, mode);
    const ProcessStats stats(run.monitor().pid());
    HistoryFollower follower(folder.historyFile());
    BareReader reference(ReportLength, pace.period, folder.path() / "bare-reader.log");
    const auto begin = Clock::now();
    const double cpuBegin = stats.cpuSeconds();
    const double referenceBegin = reference.cpuSeconds();
    while (Clock::now() - begin < std::chrono::seconds(seconds)) {
        follower.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double cpu = stats.cpuSeconds() - cpuBegin;
    const double referenceCpu = reference.cpuSeconds() - referenceBegin;
    const Seconds wall = Clock::now() - begin;
    reference.stop();
    run.relay().stop();
    const auto passed = static_cast<long long>(run.relay().bytesPassed() / ReportLength);
    followUntil(follower, [&] { return follower.csvRecords() >= passed; });
    const long peak = stats.peakResidentKib();
    stop(run);
    follower.poll();

    const double percent = cpu / wall.count() * 100.0;
    const double referencePercent = referenceCpu / wall.count() * 100.0;
    print(prefix + "seconds", wall.count(), 1);
    print(prefix + "reports_sent", passed);
    print(prefix + "reports_per_second", static_cast<double>(passed) / wall.count(), 1);
    print(prefix + "csv_records", follower.csvRecords());
    print(prefix + "lost_reports", passed - follower.csvRecords());
    print(prefix + "timeouts", follower.timeOuts());
    print(prefix + "bad_history_lines", follower.badLines());
    print(prefix + "history_rotations", follower.rotations());
    print(prefix + "peak_memory_kib", peak);
    print(prefix + "cpu_percent_of_one_core", percent, 2);
    print(prefix + "bare_reader_reports", reference.reportsRead());
    print(prefix + "bare_reader_cpu_percent_of_one_core", referencePercent, 2);
    if (headless)
        printTarget(prefix + "cpu_target", percent <= 2 * referencePercent, "at most twice the bare reader", percent,
                    referencePercent);
    else
        printTarget(prefix + "cpu_target", percent < 5.0, "under 5 % of one core", percent, referencePercent);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const auto options = parseOptions(argc, argv);
        const double perSecond = measureThroughput(options.program, options.reports);
        measureLineRate(options.program, options.lineSeconds, MonitorRun::Mode::Window);
        measureLineRate(options.program, options.lineSeconds, MonitorRun::Mode::Headless);
        std::printf("e2e_reports_per_second=%lld\n", static_cast<long long>(perSecond));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quenmark-bench: %s\n", error.what());
        return 1;
    }
}
