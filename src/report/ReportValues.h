#pragma once
// The seven values of a report as numbers in the units the monitor page
// shows them in, for views and stores that compute with them.
#include <array>
#include <cstddef>
#include <string_view>

enum class ReportValue { DcVoltage, DcCurrent, HfCurrent, OutputSetting, Frequency, Temperature1, Temperature2 };
constexpr std::size_t ReportValueCount = 7;

using ReportValues = std::array<double, ReportValueCount>;

// Where a value stands in a report: `integerBytes` bytes from `first`
// (counted from 1), then one byte of tenths when `tenth`. The monitor page's
// captions are cut from the same places.
struct ReportValueField {
    std::size_t first;
    std::size_t integerBytes;
    bool tenth;
};

inline constexpr std::array<ReportValueField, ReportValueCount> ReportValueFields{{
    {1, 3, false},   // DC voltage, "220"
    {4, 2, true},    // DC current, "04" "5"
    {7, 2, true},    // HF current
    {10, 3, true},   // output setting, "050" "0"
    {14, 3, true},   // frequency, "020" "0"
    {18, 3, false},  // temperature 1
    {21, 3, false},  // temperature 2
}};

// The decimals a field is read to: one with a byte of tenths, else none.
inline constexpr int DecimalsOf(const ReportValueField& field)
{
    return field.tenth ? 1 : 0;
}

inline const ReportValueField& FieldOf(ReportValue value)
{
    return ReportValueFields[static_cast<std::size_t>(value)];
}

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
