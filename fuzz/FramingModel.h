#pragma once
// The framing rule written as plainly as possible, to hold the assembler
// against. Every line feed ends a line; a line of exactly 29 bytes (counted
// from the last line feed or time-out) is a report, any other is dropped at
// its line feed. A line that never gets its line feed ends by the time-out.
// A change of the rule changes this model and nothing else of the target.
#include <string>
#include <string_view>
#include <vector>

struct FramingEvent {
    enum Kind { StartTimeout, StopTimeout, Report, FrameDropped, BlockAssembled };
    Kind kind;
    std::string bytes;  // the report, or the whole block; empty for the others
    bool operator==(const FramingEvent&) const = default;
};

class FramingModel {
public:
    // Appends what the assembler must announce for one received block.
    void Take(std::string_view block, std::vector<FramingEvent>& events);
    // The receive time-out: the line so far is dropped.
    void TimeOut();

    // Bytes counted since the last line feed or time-out.
    std::size_t Count() const { return line_.size(); }
    // The bytes the assembler keeps of them: at most the first 29.
    std::string Held() const;

private:
    std::string line_;  // every byte since the last line feed or time-out
};
