#include "report/DumpFormat.h"

#include "report/HexText.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t BytesPerRow = 16;
constexpr const char* DumpHeader = "ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F";

std::string DumpRow(std::string_view rowBytes, std::size_t address)
{
    std::string row;
    row.reserve(5 + 3 * BytesPerRow);
    AppendHex(row, address, 4);
    row += ':';
    for (std::size_t column = 0; column < BytesPerRow; ++column) {
        if (column >= rowBytes.size()) {
            row += "   ";
            continue;
        }
        row += ' ';
        AppendHex(row, static_cast<unsigned char>(rowBytes[column]), 2);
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
