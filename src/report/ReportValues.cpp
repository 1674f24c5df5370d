#include "report/ReportValues.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

constexpr std::size_t ValueBytes = 23;

struct Field {
    std::size_t first, last;  // bytes of the field, counted from 1
    double divisor;           // 10 for a field with an implied tenth
};

// The same places the monitor page's captions are cut from.
constexpr std::array<Field, ReportValueCount> Fields{{
    {1, 3, 1},     // DC voltage, "220"
    {4, 6, 10},    // DC current, "04" "5"
    {7, 9, 10},    // HF current
    {10, 13, 10},  // output setting, "050" "0"
    {14, 17, 10},  // frequency, "020" "0"
    {18, 20, 1},   // temperature 1
    {21, 23, 1},   // temperature 2
}};

double FieldValue(std::string_view report, const Field& field)
{
    const std::string_view text = report.substr(field.first - 1, field.last - field.first + 1);
    double value = 0;
    bool digitSeen = false;
    for (const char c : text) {
        if (c == ' ' && !digitSeen)
            continue;
        if (c < '0' || c > '9')
            return std::nan("");
        value = value * 10 + (c - '0');
        digitSeen = true;
    }
    if (!digitSeen)
        return std::nan("");
    return value / field.divisor;
}

} // namespace

std::string_view ReportValueUnit(ReportValue value)
{
    static constexpr std::array<std::string_view, ReportValueCount> units{"V", "A", "A", "%", "kHz", "℃", "℃"};
    return units[static_cast<std::size_t>(value)];
}

std::string_view ReportValueName(ReportValue value)
{
    static constexpr std::array<std::string_view, ReportValueCount> names{
        "DC voltage", "DC current", "HF current", "Output setting", "Frequency", "Temperature 1", "Temperature 2"};
    return names[static_cast<std::size_t>(value)];
}

ReportValues DecodeReportValues(std::string_view report)
{
    if (report.size() < ValueBytes)
        throw std::invalid_argument("report of " + std::to_string(report.size()) + " bytes, at least "
                                    + std::to_string(ValueBytes) + " needed");
    ReportValues values{};
    for (std::size_t i = 0; i < Fields.size(); ++i)
        values[i] = FieldValue(report, Fields[i]);
    return values;
}
