/*
 * Reads fixed value scales from settings entries and works out fitted ones for values without
 * them. ReadTrendRanges filters keys by prefix, finds the value by column name and parses the two
 * numbers; an entry that fails on the name or the numbers becomes a sentence in the problems list
 * and never stops the rest. The other functions keep no state, so they can be called in any order.
 */
#include "trends/TrendRanges.h"

#include "store/StoreSchema.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

constexpr std::string_view RangePrefix = "Range.";
constexpr double RoomShare = 0.05;

// Named as the store's and the export's columns name them.
constexpr const auto& RangeNames = store_schema::ValueColumns;

// Letter case is ignored, so "range.DC_Voltage" matches too. The four-iterator std::equal also
// compares lengths, so a mere beginning of a name is no match.
bool SameLetters(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole trimmed text must be one number: "180V" leaves characters over and is refused.
// std::from_chars also accepts "inf" and "nan", hence the check for a finite value.
std::optional<double> Number(std::string_view text)
{
    text = Trimmed(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The position in the column list is cast to the enum, so both must keep the same order.
std::optional<ReportValue> ValueNamed(std::string_view name)
{
    for (std::size_t v = 0; v < ReportValueCount; ++v) {
        if (SameLetters(name, RangeNames[v]))
            return static_cast<ReportValue>(v);
    }
    return std::nullopt;
}

std::string ValueNames()
{
    std::string names;
    for (const char* name : RangeNames)
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

// The range an entry's text gives, or why it gives none.
std::optional<ValueRange> RangeOf(std::string_view text, std::string& why)
{
    // Split at the first comma only: "180,260,5" leaves "260,5" as the high end, which Number
    // refuses.
    const auto comma = text.find(',');
    const auto low = comma == std::string_view::npos ? std::nullopt : Number(text.substr(0, comma));
    const auto high = comma == std::string_view::npos ? std::nullopt : Number(text.substr(comma + 1));
    if (!low || !high) {
        why = "is not two numbers low,high (such as 180,260)";
        return std::nullopt;
    }
    // Equal ends are refused as well, so a fixed range always has a width above zero.
    if (!(*low < *high)) {
        why = "has its low end not below its high end";
        return std::nullopt;
    }
    return ValueRange{*low, *high};
}

} // namespace

std::string_view TrendRangeName(ReportValue value)
{
    return RangeNames[static_cast<std::size_t>(value)];
}

TrendRanges ReadTrendRanges(const std::vector<std::pair<std::string, std::string>>& entries)
{
    TrendRanges ranges;
    for (const auto& [key, text] : entries) {
        // Keys without the prefix are skipped silently, as they are not errors here.
        if (key.size() < RangePrefix.size() || !SameLetters(std::string_view(key).substr(0, RangePrefix.size()), RangePrefix))
            continue;
        const std::string entry = "[Trend] " + key + "=" + text;
        const auto value = ValueNamed(std::string_view(key).substr(RangePrefix.size()));
        if (!value) {
            ranges.problems.push_back(entry + ": no such value (the values are " + ValueNames() + "); ignored");
            continue;
        }
        std::string why;
        if (const auto range = RangeOf(text, why))
            ranges.fixed[static_cast<std::size_t>(*value)] = range;
        else
            ranges.problems.push_back(entry + ": " + why + "; the scale is fitted to the values instead");
    }
    return ranges;
}

double MinimumSpan(ReportValue value)
{
    return DecimalsOf(FieldOf(value)) > 0 ? 1.0 : 10.0;
}

// Steady values of 220 to 220 with a minimum span of 10 get no room, miss 10 and become 215 to
// 225. Values of 200 to 240 get 2 on either side, and 198 to 242 is already wide enough.
ValueRange FittedRange(ValueRange drawn, double minimumSpan)
{
    const double room = (drawn.high - drawn.low) * RoomShare;
    ValueRange fitted{drawn.low - room, drawn.high + room};
    const double missing = minimumSpan - (fitted.high - fitted.low);
    if (missing > 0)
        fitted = {fitted.low - missing / 2, fitted.high + missing / 2};
    return fitted;
}
