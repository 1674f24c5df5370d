// End-to-end benchmark: the real program with every history option on, fed
// by the power unit simulator, measured from the outside. Prints name=value
// lines; the last one is e2e_reports_per_second=N.
#include "BareReader.h"
#include "BenchRun.h"
#include "FullDiskBench.h"
#include "HistoryFollower.h"
#include "LineRateTrend.h"
#include "OneCore.h"
#include "ProcessStats.h"
#include "RedrawTiming.h"
#include "StartBench.h"
#include "StoreSustainedBench.h"
#include "trends/TrendView.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// A run that records nothing new for this long is given up.
constexpr auto Stall = std::chrono::seconds(30);

struct BenchOptions {
    long long reports = 20000;
    long long storeReports = 600000;
    int lineSeconds = 30;
    int fullDiskSeconds = 60;
    std::string program = QUENMARK_EXECUTABLE;
    bool headlessOnly = false;
    bool storeOnly = false;
    bool dashboardOnly = false;
};

void usage()
{
    std::puts("Usage: quenmark-bench [--reports N] [--line-seconds S] [--full-disk-seconds F]\n"
              "                      [--store-reports R] [--program PATH] [--headless-only]\n"
              "                      [--store-only] [--dashboard-only]\n"
              "Runs the real quenmark with every history option on against the power unit\n"
              "simulator: N reports as fast as the pseudo-terminal takes them (default\n"
              "20000), then S seconds at the 38,400 bit/s line rate of 132 reports a\n"
              "second (default 30), then F seconds at line rate with the history's file\n"
              "system full (default 60; needs root to mount one). Line rate is run with\n"
              "the window, with the dashboard open too, and headless: on one core with\n"
              "its bare reader, then where the scheduler puts them. First, in this\n"
              "process, the 8-hour trend's full redraw and memory. --program measures\n"
              "another build of quenmark. --headless-only runs the headless line rate\n"
              "alone, to compare builds in a few seconds. After the throughput, R reports\n"
              "(default 600000) as fast as they go into the program headless with the\n"
              "reading store on and no history record per report, until the store holds\n"
              "them all; --store-only runs that alone. After the redraw, the start with a\n"
              "store of 8 hours at line rate, with the window and with the dashboard;\n"
              "--dashboard-only runs these and the line rate with the window and with the\n"
              "dashboard.");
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
        if (option == "--headless-only" || option == "--store-only" || option == "--dashboard-only") {
            (option == "--headless-only" ? options.headlessOnly
             : option == "--store-only"  ? options.storeOnly
                                         : options.dashboardOnly) = true;
            continue;
        }
        if (i + 1 >= argc)
            throw std::invalid_argument("unknown option or missing value: " + option);
        if (option == "--reports")
            options.reports = positiveNumber(option, argv[++i]);
        else if (option == "--line-seconds")
            options.lineSeconds = static_cast<int>(positiveNumber(option, argv[++i]));
        else if (option == "--full-disk-seconds")
            options.fullDiskSeconds = static_cast<int>(positiveNumber(option, argv[++i]));
        else if (option == "--store-reports")
            options.storeReports = positiveNumber(option, argv[++i]);
        else if (option == "--program")
            options.program = argv[++i];
        else
            throw std::invalid_argument("unknown option: " + option);
    }
    return options;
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

// The program's CPU time over the bare reader's, second by second. On a
// shared virtual machine a second now and then costs either side several
// times its usual: the median of the seconds shows the usual ratio beside
// the ratio of the sums, which such a second moves.
class SecondRatios {
public:
    SecondRatios(double programCpu, double referenceCpu) : program_(programCpu), reference_(referenceCpu) {}
    Clock::time_point since() const { return since_; }
    void add(double programCpu, double referenceCpu)
    {
        if (referenceCpu > reference_)
            ratios_.push_back((programCpu - program_) / (referenceCpu - reference_));
        program_ = programCpu;
        reference_ = referenceCpu;
        since_ = Clock::now();
    }
    double median()
    {
        if (ratios_.empty())
            return 0;
        const auto middle = ratios_.begin() + static_cast<std::ptrdiff_t>(ratios_.size() / 2);
        std::nth_element(ratios_.begin(), middle, ratios_.end());
        return *middle;
    }

private:
    double program_;
    double reference_;
    Clock::time_point since_ = Clock::now();
    std::vector<double> ratios_;
};

// The ways the program runs at line rate: with its window, with the
// dashboard open beside it too, or headless; headless both on one core with
// everything that feeds and measures it, and where the scheduler puts it.
enum class LineRateRun { Window, Dashboard, Headless, HeadlessAnyCore };

std::string linePrefix(LineRateRun kind)
{
    switch (kind) {
    case LineRateRun::Window:
        return "line_rate_";
    case LineRateRun::Dashboard:
        return "line_rate_dashboard_";
    case LineRateRun::Headless:
        return "line_rate_headless_";
    case LineRateRun::HeadlessAnyCore:
        return "line_rate_headless_any_core_";
    }
    return {};
}

// The line rate for `seconds`: CPU use of the program and losses, beside a
// bare reader of an equally paced line. Returns the program's share of one
// core in percent.
double measureLineRate(const std::string& program, int seconds, LineRateRun kind)
{
    const bool headless = kind == LineRateRun::Headless || kind == LineRateRun::HeadlessAnyCore;
    const auto mode = headless ? MonitorRun::Mode::Headless : MonitorRun::Mode::Window;
    const std::vector<std::string> programArguments =
        kind == LineRateRun::Dashboard ? std::vector<std::string>{"--dashboard"} : std::vector<std::string>{};
    const std::string prefix = linePrefix(kind);
    // Held before anything of the run starts, so that all of it inherits
    // the core: the simulator, the relay, the program and the bare reader.
    std::optional<OneCore> oneCore;
    if (kind == LineRateRun::Headless) {
        oneCore.emplace();
        print(prefix + "core", static_cast<long long>(oneCore->core()));
    }
    MonitorFolder folder(program);
    MonitorRun run(folder);
    // The simulator a little faster than the line; the relay paces it down.
    const LineRelay::Pace pace = LineRatePace;
    // The history alone: the reading store and the publisher are measured
    // by their own benchmarks.
    start(folder, run, {"--interval-ms", "7"}, pace, mode, {.readingStore = false}, programArguments);
    const ProcessStats stats(run.monitor().pid());
    HistoryFollower follower(folder.historyFile());
    BareReader reference(ReportLength, pace.period, folder.path() / "bare-reader.log");
    const auto begin = Clock::now();
    const double cpuBegin = stats.cpuSeconds();
    const double referenceBegin = reference.cpuSeconds();
    SecondRatios ratios(stats.cpuSeconds(), reference.cpuSeconds());
    while (Clock::now() - begin < std::chrono::seconds(seconds)) {
        follower.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (Clock::now() - ratios.since() >= std::chrono::seconds(1))
            ratios.add(stats.cpuSeconds(), reference.cpuSeconds());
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
    print(prefix + "cpu_ratio_to_bare_reader", percent / referencePercent, 2);
    print(prefix + "cpu_ratio_to_bare_reader_median_of_seconds", ratios.median(), 2);
    // Across cores the ratio tells more of the placement than of the
    // program; it is shown, and the one-core run is held to the target.
    if (kind == LineRateRun::Headless)
        printTarget(prefix + "cpu_target", percent <= 2 * referencePercent, "at most twice the bare reader", percent,
                    referencePercent);
    else if (!headless)
        printTarget(prefix + "cpu_target", percent < 5.0, "under 5 % of one core", percent, referencePercent);
    return percent;
}

// The dashboard open beside the window against the window alone, in the
// same run, so that both meet the same machine.
void measureWindowAndDashboard(const std::string& program, int seconds)
{
    const double window = measureLineRate(program, seconds, LineRateRun::Window);
    const double dashboard = measureLineRate(program, seconds, LineRateRun::Dashboard);
    print("line_rate_dashboard_cpu_ratio_to_window", dashboard / window, 2);
    std::printf("line_rate_dashboard_cpu_target_vs_window=%s (at most 1.5 times the window without the dashboard)\n",
                dashboard <= 1.5 * window ? "met" : "MISSED");
    std::fflush(stdout);
}

void measureHeadlessLineRate(const std::string& program, int seconds)
{
    measureLineRate(program, seconds, LineRateRun::Headless);
    measureLineRate(program, seconds, LineRateRun::HeadlessAnyCore);
}

// A full redraw of the trend view's 8-hour window, filled at line rate, in
// this process on the offscreen platform; and the memory the trend takes.
void measureTrendRedraw()
{
    TrendRecorder recorder;
    FillEightHoursAtLineRate(recorder);
    TrendView view(recorder);
    view.setWindow(std::chrono::hours(8));
    const RedrawTimes times = TimeRedraws(view, [&] { view.refresh(EndMs); }, 30, {1600, 1000});
    const double p99 = Percentile(times.milliseconds, 0.99);
    const long long memoryKib = static_cast<long long>(recorder.model().memoryBytes() / 1024);
    print("trend_redraw_ms_p50", Percentile(times.milliseconds, 0.5), 1);
    print("trend_redraw_ms_p99", p99, 1);
    std::printf("trend_redraw_target=%s (p99 under 16 ms)\n", p99 < 16.0 ? "met" : "MISSED");
    print("trend_memory_kib", memoryKib);
    std::printf("trend_memory_target=%s (under 64 MB)\n", memoryKib < 64 * 1024 ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const auto options = parseOptions(argc, argv);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        if (options.headlessOnly) {
            measureHeadlessLineRate(options.program, options.lineSeconds);
            return 0;
        }
        if (options.storeOnly) {
            measureStoreSustained(options.program, options.storeReports);
            return 0;
        }
        measureTrendRedraw();
        measureStartWithEightHourStore(options.program);
        if (options.dashboardOnly) {
            measureWindowAndDashboard(options.program, options.lineSeconds);
            return 0;
        }
        const double perSecond = measureThroughput(options.program, options.reports);
        measureStoreSustained(options.program, options.storeReports);
        measureWindowAndDashboard(options.program, options.lineSeconds);
        measureHeadlessLineRate(options.program, options.lineSeconds);
        measureFullDisk(options.program, options.fullDiskSeconds);
        std::printf("e2e_reports_per_second=%lld\n", static_cast<long long>(perSecond));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quenmark-bench: %s\n", error.what());
        return 1;
    }
}
