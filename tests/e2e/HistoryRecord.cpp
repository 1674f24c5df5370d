/*
 * Checks a history line against its fixed layout and splits it. Each field is taken off the front
 * of the line, so whatever remains after the stamp is the text.
 */
#include "HistoryRecord.h"

#include <cctype>
#include <charconv>

namespace {

std::optional<int> hexField(std::string_view field, std::size_t width)
{
    int value = 0;
    if (field.size() != width)
        return std::nullopt;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

// "mm/dd/yyyy/hh:nn:ss" with any separators: digits where digits belong.
bool isStamp(std::string_view field)
{
    constexpr std::string_view Shape = "99/99/9999/99/99/99";
    if (field.size() != Shape.size())
        return false;
    for (std::size_t i = 0; i < Shape.size(); ++i)
        if ((Shape[i] == '9') != (std::isdigit(static_cast<unsigned char>(field[i])) != 0))
            return false;
    return true;
}

std::string_view nextField(std::string_view& line)
{
    const auto comma = line.find(',');
    const auto field = line.substr(0, comma);
    line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    return field;
}

} // namespace

std::optional<HistoryRecord> HistoryRecord::parse(std::string_view line)
{
    // The fields and their commas take 4+1 + 2+1 + 3+1 + 19 = 31 characters, so the fourth comma
    // is at index 31; with an empty text the line is exactly 32 long.
    if (line.size() < 32 || line[31] != ',')
        return std::nullopt;
    // Each nextField call shortens line, so these four have to stay in this order.
    const auto type = hexField(nextField(line), 4);
    const auto code = hexField(nextField(line), 2);
    const auto continuation = hexField(nextField(line), 3);
    const auto stamp = nextField(line);
    if (!type || !code || !continuation || !isStamp(stamp))
        return std::nullopt;
    return HistoryRecord{*type, *code, *continuation, std::string(stamp), std::string(line)};
}
