#pragma once
// The seven values of a report as numbers in the units the monitor page
// shows them in, for views and stores that compute with them.
#include <array>
#include <string_view>

enum class ReportValue { DcVoltage, DcCurrent, HfCurrent, OutputSetting, Frequency, Temperature1, Temperature2 };
constexpr std::size_t ReportValueCount = 7;

using ReportValues = std::array<double, ReportValueCount>;

// "V", "A", "A", "%", "kHz", "℃", "℃" (UTF-8).
std::string_view ReportValueUnit(ReportValue value);
// A short English name: "DC voltage", "DC current", ...
std::string_view ReportValueName(ReportValue value);

// Reads bytes 1..23. A field whose characters are not all digits (leading
// blanks allowed) is NaN. Throws std::invalid_argument for fewer than 23 bytes.
ReportValues DecodeReportValues(std::string_view report);

inline double ValueOf(const ReportValues& values, ReportValue which)
{
    return values[static_cast<std::size_t>(which)];
}
