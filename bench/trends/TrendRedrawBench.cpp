// Redraw benchmark of the 8-hour trend: a model filled at line rate for
// 8 hours, and the full redraw of its 8-hour window (per-second envelopes
// of the seven values) measured with each plotting library, offscreen: once
// handing the library all 28,800 seconds of each value, once brought down
// to one minimum and maximum per pixel column; then the trend view itself
// (which draws per pixel column, with alarm marks), also over its full-rate
// 10-minute window. Thread CPU time beside the wall clock, which a busy
// machine stretches. Prints name=value lines. Run by hand, never by ctest.
#include "ChartsSketch.h"
#include "CustomPlotSketch.h"
#include "LineRateTrend.h"
#include "trends/TrendView.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t EndMs = 1'184'700'000'000;

struct Options {
    int runs = 30;
    int width = 1600;
    int height = 1000;
    bool viewOnly = false;  // --view-only: the trend view, not the libraries compared
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--view-only") {
            options.viewOnly = true;
            continue;
        }
        const int number = i + 1 < argc ? std::atoi(argv[++i]) : 0;
        if (option == "--runs")
            options.runs = std::max(number, 1);
        else if (option == "--width")
            options.width = std::max(number, 200);
        else if (option == "--height")
            options.height = std::max(number, 200);
    }
    return options;
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// Every second as it is, or one point per pixel column.
Envelopes EnvelopesOf(const TrendModel& model, int columns)
{
    Envelopes envelopes;
    const std::int64_t fromMs = EndMs - TrendModel::BucketSpanMs;
    for (std::size_t v = 0; v < ReportValueCount; ++v) {
        const auto buckets = model.buckets(static_cast<ReportValue>(v), fromMs, EndMs);
        if (columns > 0) {
            envelopes[v] = EnvelopeInColumns(buckets, fromMs, EndMs, columns);
            continue;
        }
        for (const TrendBucket& bucket : buckets)
            envelopes[v].push_back({bucket.secondMs, bucket.min, bucket.max});
    }
    return envelopes;
}

double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The time of each full redraw: data fetched and handed over, drawn, and
// the widget painted into an image of its size.
void Measure(const std::string& name, QWidget& widget, const std::function<void()>& draw, const Options& options)
{
    widget.resize(options.width, options.height);
    widget.show();
    QApplication::processEvents();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> milliseconds, cpuMilliseconds;
    for (int run = 0; run <= options.runs; ++run) {
        const double cpuStarted = ThreadCpuMilliseconds();
        const auto started = Clock::now();
        draw();
        widget.render(&image);
        const std::chrono::duration<double, std::milli> took = Clock::now() - started;
        if (run > 0) {  // the first one also lays the widget out
            milliseconds.push_back(took.count());
            cpuMilliseconds.push_back(ThreadCpuMilliseconds() - cpuStarted);
        }
        QApplication::processEvents();
    }
    widget.hide();
    const char* label = name.c_str();
    std::printf("%s_ms_p50=%.1f\n%s_ms_p99=%.1f\n%s_cpu_ms_p50=%.1f\n%s_cpu_ms_p99=%.1f\n", label,
                Percentile(milliseconds, 0.5), label, Percentile(milliseconds, 0.99), label,
                Percentile(cpuMilliseconds, 0.5), label, Percentile(cpuMilliseconds, 0.99));
    std::fflush(stdout);
}

void MeasureSketch(const std::string& name, RedrawSketch& sketch, const TrendModel& model, bool perColumn,
                   const Options& options)
{
    QWidget& widget = sketch.widget();
    Measure(name, widget, [&] {
        sketch.draw(EnvelopesOf(model, perColumn ? widget.width() : 0), EndMs - TrendModel::BucketSpanMs, EndMs);
    }, options);
}

void MeasureView(const std::string& name, TrendView& view, std::chrono::seconds window, const Options& options)
{
    view.setWindow(window);
    Measure(name, view, [&] { view.refresh(EndMs); }, options);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = ParseOptions(argc, argv);

    TrendRecorder recorder;
    FillAtLineRate(recorder, EndMs, TrendModel::BucketSpanMs / 1000);
    // An alarm raised every ten minutes, as the view marks them.
    for (std::int64_t t = EndMs - TrendModel::BucketSpanMs; t < EndMs; t += 600'000)
        recorder.markAlarm(t, QStringLiteral("F. High"));
    const TrendModel& model = recorder.model();
    std::printf("trend_buckets_per_value=%zu\ntrend_model_bytes=%zu\n",
                model.buckets(ReportValue::DcVoltage, 0, EndMs).size(), model.memoryBytes());

    for (const bool perColumn : {false, true}) {
        if (options.viewOnly)
            break;
        const std::string data = perColumn ? "_per_column" : "_every_second";
        MeasureSketch("qcustomplot" + data + "_redraw", *MakeCustomPlotSketch(), model, perColumn, options);
        MeasureSketch("qtcharts" + data + "_redraw", *MakeChartsSketch(), model, perColumn, options);
    }
    TrendView view(recorder);
    MeasureView("trend_view_10min_redraw", view, std::chrono::minutes(10), options);
    MeasureView("trend_redraw", view, std::chrono::hours(8), options);
    return 0;
}
