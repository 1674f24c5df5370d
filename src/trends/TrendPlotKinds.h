#pragma once
// The trend plots, one per kind of unit, and the values each draws: both
// currents share the amperes plot, both temperatures the degrees plot.
#include "report/ReportValues.h"

#include <array>
#include <string_view>
#include <vector>

struct TrendPlotKind {
    std::string_view unit;  // as the monitor page writes it (UTF-8)
    std::vector<ReportValue> values;
};

constexpr std::size_t TrendPlotCount = 5;

const std::array<TrendPlotKind, TrendPlotCount>& TrendPlotKinds();
