#pragma once
// Local date and time with milliseconds, "2026-12-16 08:00:01.234", for
// rows that come many to a second: the date and time of a second is worked
// out once and only the milliseconds change.
#include <cstdint>
#include <string>
#include <string_view>

class LocalStamp {
public:
    // Valid until the next call.
    std::string_view format(std::int64_t msSinceEpoch);

private:
    std::int64_t second_ = INT64_MIN;
    std::string text_;
};
