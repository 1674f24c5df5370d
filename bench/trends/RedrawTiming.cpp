/*
 * Times redraws by wall clock and by the calling thread's CPU clock, and picks percentiles from
 * the collected times.
 */
#include "RedrawTiming.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

RedrawTimes TimeRedraws(QWidget& widget, const std::function<void()>& draw, int runs, QSize size)
{
    widget.resize(size);
    widget.show();
    QApplication::processEvents();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    RedrawTimes times;
    // Run 0 is the untimed one, so 30 runs draw 31 times.
    for (int run = 0; run <= runs; ++run) {
        const double cpuStarted = ThreadCpuMilliseconds();
        const auto started = std::chrono::steady_clock::now();
        draw();
        widget.render(&image);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
        if (run > 0) {
            times.milliseconds.push_back(took.count());
            times.cpuMilliseconds.push_back(ThreadCpuMilliseconds() - cpuStarted);
        }
        // Events left over from a redraw are handled here, outside the timed span.
        QApplication::processEvents();
    }
    widget.hide();
    return times;
}

// Rounds to the nearest index: 30 values at 0.99 give 28.71 + 0.5, so index 29, the largest.
// `values` must not be empty.
double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}
