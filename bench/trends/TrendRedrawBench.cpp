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
#include "RedrawTiming.h"
#include "trends/TrendView.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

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

// Every second as it is, or one point per pixel column.
Envelopes EnvelopesOf(const TrendModel& model, int columns)
{
    Envelopes envelopes;
    const std::int64_t fromMs = EndMs - TrendModel::BucketSpanMs;
    for (std::size_t v = 0; v < ReportValueCount; ++v) {
        const auto buckets = model.buckets(static_cast<ReportValue>(v), fromMs, EndMs);
        if (columns > 0) {
            envelopes[v] = EnvelopeInColumns(buckets, fromMs, EndMs, columns, 5000);
            continue;
        }
        for (const TrendBucket& bucket : buckets)
            envelopes[v].push_back({bucket.secondMs, bucket.min, bucket.max});
    }
    return envelopes;
}

// The time of each full redraw, wall clock and thread CPU.
void Measure(const std::string& name, QWidget& widget, const std::function<void()>& draw, const Options& options)
{
    const RedrawTimes times = TimeRedraws(widget, draw, options.runs, {options.width, options.height});
    const char* label = name.c_str();
    std::printf("%s_ms_p50=%.1f\n%s_ms_p99=%.1f\n%s_cpu_ms_p50=%.1f\n%s_cpu_ms_p99=%.1f\n", label,
                Percentile(times.milliseconds, 0.5), label, Percentile(times.milliseconds, 0.99), label,
                Percentile(times.cpuMilliseconds, 0.5), label, Percentile(times.cpuMilliseconds, 0.99));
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
    FillEightHoursAtLineRate(recorder);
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
