#pragma once

#include <string>
#include <string_view>

// The receiver's time-out, after which it discards an unfinished line.
constexpr int ReceiverTimeOutMs = 300;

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

    // Whether the receiver must drop these bytes as a broken line and write
    // one "TimeOut" record for them: true for every kind that sends bytes
    // which are no report. Their own line feed ends the line, or else the
    // line feed of the report that runs into them, or else the receive
    // time-out.
    bool needsTimeOut() const;
    // Whether the bytes end with a line feed, which ends the broken line at
    // once, so that the next report starts in step whenever it comes.
    bool endsItsLine() const;
    // Whether the good report sent `pauseMs` after these bytes is lost with
    // them: bytes without a line feed of their own run into it unless the
    // pause lets the receive time-out discard them first. Near the time-out
    // itself either may happen; keep pauses well away from it.
    bool spoilsNextReport(int pauseMs) const;
    std::string text() const;

    bool operator==(const Fault&) const = default;
};
