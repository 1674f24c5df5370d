#pragma once
// Full redraws of a widget timed offscreen, shared by the benchmarks that
// measure the trend.
#include <QSize>
#include <functional>
#include <vector>

class QWidget;

struct RedrawTimes {
    std::vector<double> milliseconds;     // wall clock, which a busy machine stretches
    std::vector<double> cpuMilliseconds;  // the drawing thread's CPU time
};

// Shows `widget` at `size` and times `runs` full redraws: `draw` (data
// fetched and handed over) and the widget painted into an image of its
// size. A first, untimed redraw lays the widget out.
RedrawTimes TimeRedraws(QWidget& widget, const std::function<void()>& draw, int runs, QSize size);

// The value below which `fraction` of `values` lie.
double Percentile(std::vector<double> values, double fraction);
