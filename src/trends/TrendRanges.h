#pragma once
// The value scales of the trend: fixed per value from the settings
// ([Trend] Range.<value>=low,high, the value named as the reading store's
// column: Range.dc_voltage=180,260), or fitted to what is drawn, never
// narrower than the value's minimum span. Plain C++.
#include "report/ReportValues.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ValueRange {
    double low, high;
    bool operator==(const ValueRange&) const = default;
};

struct TrendRanges {
    std::array<std::optional<ValueRange>, ReportValueCount> fixed{};
    // One sentence for each entry refused; its value is fitted instead.
    std::vector<std::string> problems;
};

// The Range.* entries of the section [Trend] as the settings file has them;
// other keys are left to others.
TrendRanges ReadTrendRanges(const std::vector<std::pair<std::string, std::string>>& entries);

// "dc_voltage", as the key names the value.
std::string_view TrendRangeName(ReportValue value);

// The narrowest scale a fitted value gets: ten steps of what its field
// tells apart (10 V, 1 A, 10 ℃), so that the last digit's flicker never
// fills a plot.
double MinimumSpan(ReportValue value);

// [low, high] with a twentieth of its span as room on either side, widened
// about its middle to at least `minimumSpan`.
ValueRange FittedRange(ValueRange drawn, double minimumSpan);
