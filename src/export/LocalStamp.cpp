/*
 * Formats local time with milliseconds, keeping the text of the last second and overwriting its
 * last three digits while the second stays the same.
 */
#include "export/LocalStamp.h"

#include "history/LogRecord.h"

#include <ctime>

namespace {

constexpr std::size_t SecondWidth = 19;  // "yyyy-mm-dd hh:mm:ss"

// Rounds down also below zero: -1 ms belongs to second -1, which leaves 999 ms and not a negative
// remainder.
std::int64_t FloorDiv(std::int64_t value, std::int64_t by)
{
    return value / by - ((value % by) < 0 ? 1 : 0);
}

}  // namespace

std::string_view LocalStamp::format(std::int64_t msSinceEpoch)
{
    const std::int64_t second = FloorDiv(msSinceEpoch, 1000);
    // No quotient by 1000 reaches the initial INT64_MIN, so the first call always fills `text_`.
    if (second != second_) {
        second_ = second;
        const std::time_t time = static_cast<std::time_t>(second);
        std::tm local{};
        localtime_r(&time, &local);
        text_.clear();
        AppendIsoStamp(text_, {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec});
        text_ += ".000";
    }
    const int ms = static_cast<int>(msSinceEpoch - second * 1000);
    text_[SecondWidth + 1] = static_cast<char>('0' + ms / 100);
    text_[SecondWidth + 2] = static_cast<char>('0' + ms / 10 % 10);
    text_[SecondWidth + 3] = static_cast<char>('0' + ms % 10);
    return text_;
}
