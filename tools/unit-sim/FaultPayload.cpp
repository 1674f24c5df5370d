/*
 * Builds the bytes for four kinds of fault: two edit a copy of a report at a checked position, two
 * draw bytes one by one from the caller's generator, which moves on with each draw.
 */
#include "FaultPayload.h"

#include <stdexcept>

namespace {

std::size_t indexOf(const std::string& report, int position)
{
    if (position < 1 || static_cast<std::size_t>(position) > report.size())
        throw std::out_of_range("byte position outside the report");
    return static_cast<std::size_t>(position - 1);
}

} // namespace

std::string FaultPayload::lostByte(std::string report, int position)
{
    report.erase(indexOf(report, position), 1);
    return report;
}

std::string FaultPayload::extraByte(std::string report, int position)
{
    const auto index = indexOf(report, position);
    report.insert(index, 1, report[index]);
    return report;
}

std::string FaultPayload::strayBytes(int count, PseudoRandom& random)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>(random.between('!', '~'));
    return bytes;
}

std::string FaultPayload::garbage(int count, PseudoRandom& random)
{
    std::string bytes;
    // Counts the bytes kept, not the draws, so a rejected line feed is replaced and the result has
    // exactly `count` bytes.
    while (static_cast<int>(bytes.size()) < count) {
        const auto byte = static_cast<char>(random.between(0, 255));
        if (byte != '\n')
            bytes += byte;
    }
    return bytes;
}
