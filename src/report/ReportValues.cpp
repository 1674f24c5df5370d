/*
 * Reads the fixed-position fields of a report as numbers and supplies their units and names. All
 * lookups go by the position of a ReportValue, so the lists here and the field table must keep the
 * enum's order. An unreadable field becomes NaN and leaves the others intact.
 */
#include "report/ReportValues.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// The last field starts at byte 21 and is three bytes long, so it ends at 23.
constexpr std::size_t ValueBytes = 23;

double FieldValue(std::string_view report, const ReportValueField& field)
{
    // The tenth follows the whole digits directly, so both are read as one number: "045" gives 45,
    // divided at the end to 4.5.
    const std::string_view text = report.substr(field.first - 1, field.integerBytes + (field.tenth ? 1 : 0));
    double value = 0;
    bool digitSeen = false;
    for (const char c : text) {
        // Only leading blanks are skipped; a blank after a digit, or a field of blanks alone,
        // gives NaN.
        if (c == ' ' && !digitSeen)
            continue;
        if (c < '0' || c > '9')
            return std::nan("");
        value = value * 10 + (c - '0');
        digitSeen = true;
    }
    if (!digitSeen)
        return std::nan("");
    return field.tenth ? value / 10 : value;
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
    for (std::size_t i = 0; i < ReportValueFields.size(); ++i)
        values[i] = FieldValue(report, ReportValueFields[i]);
    return values;
}
