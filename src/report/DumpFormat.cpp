#include "report/DumpFormat.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr std::size_t BytesPerRow = 16;
constexpr const char* DumpHeader = "ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F";

std::string DumpRow(std::string_view rowBytes, std::size_t address)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04zX:", address);
    std::string row = text;
    for (std::size_t column = 0; column < BytesPerRow; ++column) {
        if (column >= rowBytes.size()) {
            row += "   ";
            continue;
        }
        std::snprintf(text, sizeof text, " %02X", static_cast<unsigned char>(rowBytes[column]));
        row += text;
    }
    return row;
}

}  // namespace

const char* DumpTitle(unsigned kind)
{
    static constexpr std::array<const char*, 5> titles = {
        "RealTime Read", "Recived HEADER", "Send HEADER", "Recive DATA", "Send DATA"};
    return kind < titles.size() ? titles[kind] : "UNKnown";
}

std::vector<std::string> DumpLines(std::string_view data, std::size_t length, unsigned kind)
{
    const std::string_view shown = data.substr(0, std::min(length, data.size()));
    std::vector<std::string> lines = {DumpTitle(kind), DumpHeader};
    for (std::size_t address = 0; address < shown.size(); address += BytesPerRow)
        lines.push_back(DumpRow(shown.substr(address, BytesPerRow), address));
    return lines;
}
