/*
 * Formats bytes as a hex dump and hands each line to a callback as soon as it is made; the vector
 * form just collects copies. One row string is overwritten for every sixteen bytes, so a callback
 * that keeps a line must copy it.
 */
#include "report/DumpFormat.h"

#include "report/HexText.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t BytesPerRow = 16;
constexpr const char* DumpHeader = "ADRES +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F";

// Each row is made in place, into a buffer kept from row to row: a report
// makes several rows, and appending them cell by cell cost more than the
// rest of its records.
void MakeDumpRow(std::string& row, std::string_view rowBytes, std::size_t address)
{
    row.clear();
    AppendHex(row, address, 4);
    row += ':';
    // The cells start after the real prefix, because an address from 0x10000 up takes more than
    // four digits.
    const std::size_t cells = row.size();
    // Blanks fill all sixteen cells first, so a short last row keeps the full width.
    row.resize(cells + 3 * BytesPerRow, ' ');
    char* cell = row.data() + cells;
    for (const char byte : rowBytes.substr(0, BytesPerRow)) {
        // Where char is signed, a byte from 0x80 up would otherwise give a negative index.
        const auto value = static_cast<unsigned char>(byte);
        cell[1] = HexDigits[value >> 4];
        cell[2] = HexDigits[value & 0xF];
        cell += 3;
    }
}

}  // namespace

const char* DumpTitle(unsigned kind)
{
    static constexpr std::array<const char*, 5> titles = {
        "RealTime Read", "Recived HEADER", "Send HEADER", "Recive DATA", "Send DATA"};
    return kind < titles.size() ? titles[kind] : "UNKnown";
}

void ForEachDumpLine(std::string_view data, std::size_t length, unsigned kind,
                     const std::function<void(std::string_view)>& line)
{
    const std::string_view shown = data.substr(0, std::min(length, data.size()));
    line(DumpTitle(kind));
    line(DumpHeader);
    std::string row;
    row.reserve(5 + 3 * BytesPerRow);
    // Empty data gives no rows; 17 bytes give rows 0000 and 0010, the second with one cell filled.
    for (std::size_t address = 0; address < shown.size(); address += BytesPerRow) {
        MakeDumpRow(row, shown.substr(address, BytesPerRow), address);
        line(row);
    }
}

std::vector<std::string> DumpLines(std::string_view data, std::size_t length, unsigned kind)
{
    std::vector<std::string> lines;
    ForEachDumpLine(data, length, kind, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}
