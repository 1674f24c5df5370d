#pragma once

#include <string>
#include <string_view>

// One disturbance of the report stream. `amount` means, by kind:
// lost-byte   the position (1..29) of the byte left out of a report
// extra-byte  the position (1..28) of the byte sent twice in a report
// stray-bytes the number of stray bytes sent between two reports
// burst       the number of good reports sent in one write
// silence     the length of the pause in milliseconds
// garbage     the number of random bytes, none of them a line feed
struct Fault {
    enum class Kind { LostByte, ExtraByte, StrayBytes, Burst, Silence, Garbage };

    Kind kind = Kind::LostByte;
    int amount = 0;

    // "KIND" or "KIND:N"; throws std::invalid_argument with a message for
    // the user on an unknown kind or an amount out of range.
    static Fault parse(std::string_view text);
    static std::string_view name(Kind kind);
    static int defaultAmount(Kind kind);
    static int minimumAmount(Kind kind);
    static int maximumAmount(Kind kind);

    // Whether the receiver must discard these bytes by its receive
    // time-out: true for every kind that sends bytes which are no report.
    bool needsTimeOut() const;
    std::string text() const;

    bool operator==(const Fault&) const = default;
};
