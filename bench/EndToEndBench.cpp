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
              "20000), then S seconds at the 38,400 bit/s line rate of 132 reports a second\n"
              "(default 30), then F seconds at line rate with the history's file system\n"
              "full (default 60; needs root to mount one). Line rate is run with the window\n"
              "beside one with the dashboard open too, over the same seconds, and headless:\n"
              "on one core with its bare reader, then where the scheduler puts them. First,\n"
              "in this process, the 8-hour trend's full redraw and memory. --program\n"
              "measures another build of quenmark. --headless-only runs the headless line\n"
              "rate alone, to compare builds in a few seconds. After the throughput, R\n"
              "reports (default 600000) as fast as they go into the program headless with\n"
              "the reading store on and no history record per report, until the store holds\n"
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

// The program at line rate, measured from the outside: its CPU use and
// what it lost, beside a bare reader of an equally paced line.
class LineRateMeasure {
public:
    LineRateMeasure(const std::string& program, LineRateRun kind)
        : kind_(kind), prefix_(linePrefix(kind)), folder_(program), run_(folder_), stats_(started()),
          follower_(folder_.historyFile()),
          reference_(ReportLength, LineRatePace.period, folder_.path() / "bare-reader.log"), ratios_(0, 0)
    {
        begin();
    }

    // From now on: what came before (the start) is left out.
    void begin()
    {
        begin_ = Clock::now();
        cpuBegin_ = stats_.cpuSeconds();
        referenceBegin_ = reference_.cpuSeconds();
        ratios_ = SecondRatios(cpuBegin_, referenceBegin_);
    }
    // Often enough that the history is not rotated twice in between.
    void poll()
    {
        follower_.poll();
        if (Clock::now() - ratios_.since() >= std::chrono::seconds(1))
            ratios_.add(stats_.cpuSeconds(), reference_.cpuSeconds());
    }
    double cpuSeconds() const { return stats_.cpuSeconds(); }
    // The figures up to now, the end of the measured time.
    void end()
    {
        cpu_ = stats_.cpuSeconds() - cpuBegin_;
        referenceCpu_ = reference_.cpuSeconds() - referenceBegin_;
        wall_ = Clock::now() - begin_;
    }
    // Ends the line and the program and prints the figures (up to now, or
    // to end()); returns the program's share of one core in percent.
    double finish();

private:
    bool headless() const { return kind_ == LineRateRun::Headless || kind_ == LineRateRun::HeadlessAnyCore; }
    int started()
    {
        const std::vector<std::string> programArguments =
            kind_ == LineRateRun::Dashboard ? std::vector<std::string>{"--dashboard"} : std::vector<std::string>{};
        // The simulator a little faster than the line; the relay paces it
        // down. The history alone: the reading store and the publisher are
        // measured by their own benchmarks.
        start(folder_, run_, {"--interval-ms", "7"}, LineRatePace,
              headless() ? MonitorRun::Mode::Headless : MonitorRun::Mode::Window, {.readingStore = false},
              programArguments);
        return run_.monitor().pid();
    }

    LineRateRun kind_;
    std::string prefix_;
    MonitorFolder folder_;
    MonitorRun run_;
    ProcessStats stats_;
    HistoryFollower follower_;
    BareReader reference_;
    Clock::time_point begin_;
    double cpuBegin_ = 0;
    double referenceBegin_ = 0;
    SecondRatios ratios_;
    std::optional<double> cpu_;
    double referenceCpu_ = 0;
    Seconds wall_{};
};

double LineRateMeasure::finish()
{
    if (!cpu_)
        end();
    const double cpu = *cpu_;
    const double referenceCpu = referenceCpu_;
    const Seconds wall = wall_;
    reference_.stop();
    run_.relay().stop();
    const auto passed = static_cast<long long>(run_.relay().bytesPassed() / ReportLength);
    followUntil(follower_, [&] { return follower_.csvRecords() >= passed; });
    const long peak = stats_.peakResidentKib();
    stop(run_);
    follower_.poll();

    const double percent = cpu / wall.count() * 100.0;
    const double referencePercent = referenceCpu / wall.count() * 100.0;
    print(prefix_ + "seconds", wall.count(), 1);
    print(prefix_ + "reports_sent", passed);
    print(prefix_ + "reports_per_second", static_cast<double>(passed) / wall.count(), 1);
    print(prefix_ + "csv_records", follower_.csvRecords());
    print(prefix_ + "lost_reports", passed - follower_.csvRecords());
    print(prefix_ + "timeouts", follower_.timeOuts());
    print(prefix_ + "bad_history_lines", follower_.badLines());
    print(prefix_ + "history_rotations", follower_.rotations());
    print(prefix_ + "peak_memory_kib", peak);
    print(prefix_ + "cpu_percent_of_one_core", percent, 2);
    print(prefix_ + "bare_reader_reports", reference_.reportsRead());
    print(prefix_ + "bare_reader_cpu_percent_of_one_core", referencePercent, 2);
    print(prefix_ + "cpu_ratio_to_bare_reader", percent / referencePercent, 2);
    print(prefix_ + "cpu_ratio_to_bare_reader_median_of_seconds", ratios_.median(), 2);
    // Across cores the ratio tells more of the placement than of the
    // program; it is shown, and the one-core run is held to the target.
    if (kind_ == LineRateRun::Headless)
        printTarget(prefix_ + "cpu_target", percent <= 2 * referencePercent, "at most twice the bare reader", percent,
                    referencePercent);
    else if (!headless())
        printTarget(prefix_ + "cpu_target", percent < 5.0, "under 5 % of one core", percent, referencePercent);
    return percent;
}

// Polls the measures for `seconds`; `everySecond` after each second.
void runFor(int seconds, const std::vector<LineRateMeasure*>& measures, const std::function<void()>& everySecond = {})
{
    const auto begin = Clock::now();
    auto second = begin;
    while (Clock::now() - begin < std::chrono::seconds(seconds)) {
        for (LineRateMeasure* measure : measures)
            measure->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (everySecond && Clock::now() - second >= std::chrono::seconds(1)) {
            everySecond();
            second = Clock::now();
        }
    }
}

// The line rate for `seconds`; returns the program's share of one core in
// percent.
double measureLineRate(const std::string& program, int seconds, LineRateRun kind)
{
    // Held before anything of the run starts, so that all of it inherits
    // the core: the simulator, the relay, the program and the bare reader.
    std::optional<OneCore> oneCore;
    if (kind == LineRateRun::Headless) {
        oneCore.emplace();
        print(linePrefix(kind) + "core", static_cast<long long>(oneCore->core()));
    }
    LineRateMeasure measure(program, kind);
    runFor(seconds, {&measure});
    return measure.finish();
}

// The dashboard open beside the window against the window alone, side by
// side over the same seconds: a shared machine whose pace drifts from one
// half minute to the next meets both alike.
void measureWindowAndDashboard(const std::string& program, int seconds)
{
    LineRateMeasure window(program, LineRateRun::Window);
    LineRateMeasure dashboard(program, LineRateRun::Dashboard);
    window.begin();
    dashboard.begin();
    SecondRatios ratios(dashboard.cpuSeconds(), window.cpuSeconds());
    runFor(seconds, {&window, &dashboard}, [&] { ratios.add(dashboard.cpuSeconds(), window.cpuSeconds()); });
    window.end();
    dashboard.end();
    const double windowPercent = window.finish();
    const double dashboardPercent = dashboard.finish();
    print("line_rate_dashboard_cpu_ratio_to_window", dashboardPercent / windowPercent, 2);
    print("line_rate_dashboard_cpu_ratio_to_window_median_of_seconds", ratios.median(), 2);
    std::printf("line_rate_dashboard_cpu_target_vs_window=%s (at most 1.5 times the window without the dashboard)\n",
                dashboardPercent <= 1.5 * windowPercent ? "met" : "MISSED");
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
    // Enough redraws that the 99th percentile is not merely the slowest.
    const RedrawTimes times = TimeRedraws(view, [&] { view.refresh(EndMs); }, 300, {1600, 1000});
    const double p99 = Percentile(times.milliseconds, 0.99);
    const long long memoryKib = static_cast<long long>(recorder.model().memoryBytes() / 1024);
    print("trend_redraw_ms_p50", Percentile(times.milliseconds, 0.5), 1);
    print("trend_redraw_ms_p99", p99, 1);
    // The thread's own time: what a shared machine's other guests add to
    // the wall time is not in it.
    print("trend_redraw_cpu_ms_p50", Percentile(times.cpuMilliseconds, 0.5), 1);
    print("trend_redraw_cpu_ms_p99", Percentile(times.cpuMilliseconds, 0.99), 1);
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
