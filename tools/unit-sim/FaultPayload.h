#pragma once

#include "PseudoRandom.h"

#include <string>

// The bytes that a fault puts on the line instead of, or besides, a report.
class FaultPayload {
public:
    // The report without its byte at `position` (counted from 1).
    static std::string lostByte(std::string report, int position);
    // The report with its byte at `position` (counted from 1) sent twice.
    static std::string extraByte(std::string report, int position);
    // Printable characters, as a unit that babbles between its reports.
    static std::string strayBytes(int count, PseudoRandom& random);
    // Any byte values but the line feed, so that they never end a report.
    static std::string garbage(int count, PseudoRandom& random);
};
