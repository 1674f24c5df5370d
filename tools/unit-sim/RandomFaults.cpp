#include "RandomFaults.h"

#include <array>

namespace {

struct RandomRange {
    Fault::Kind kind;
    int low;
    int high;
};

// Modest sizes, so that random faults disturb without stalling the stream.
constexpr std::array<RandomRange, 6> Ranges{{
    {Fault::Kind::LostByte, 1, 29},
    {Fault::Kind::ExtraByte, 1, 28},
    {Fault::Kind::StrayBytes, 1, 20},
    {Fault::Kind::Burst, 2, 8},
    {Fault::Kind::Silence, 500, 3000},
    {Fault::Kind::Garbage, 20, 400},
}};

// Kept apart from the unit's own sequence, so that switching random faults
// on does not change the values the unit reports.
constexpr std::uint64_t FaultSequenceOffset = 0x6A09E667F3BCC909ULL;

} // namespace

RandomFaults::RandomFaults(int percent, std::uint64_t randomStart)
    : percent_(percent), random_(randomStart ^ FaultSequenceOffset)
{
}

std::optional<Fault> RandomFaults::next()
{
    if (percent_ <= 0 || !random_.chance(percent_))
        return std::nullopt;
    const auto& range = Ranges[static_cast<std::size_t>(random_.between(0, static_cast<int>(Ranges.size()) - 1))];
    return Fault{range.kind, random_.between(range.low, range.high)};
}
