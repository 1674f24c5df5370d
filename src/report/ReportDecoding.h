#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// What the monitor page shows for one report. Captions are code page 932
// bytes; value characters are taken verbatim, whatever they are.
struct DecodedReport {
    std::string LIDC, LEDC, LIHF, LFRQ, LTH1, LTH2, LPOW;
    std::uint8_t Status1 = 0, Status2 = 0;
    std::string StatusText;      // "Staus:F0,FF"
    std::array<bool, 16> LampOn{};  // [0..7] = PNL1..PNL8, [8..15] = PNL11..PNL18
};

// Reads bytes 1..27 only. Throws std::invalid_argument for fewer than 27 bytes.
DecodedReport DecodeReportFields(std::string_view report);

// Bytes 1..9 as unsigned decimal numbers joined by ",".
// Throws std::invalid_argument for fewer than 9 bytes.
std::string RawByteRecord(std::string_view report);
