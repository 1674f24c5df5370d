/*
 * Turns history files back into records and communication dumps. Each file is read whole and cut
 * at CR LF, and a line becomes a record or is kept as a bad line. The counts and texts are plain
 * searches over the records. A dump is rebuilt from consecutive System records: a title, the
 * header, then rows whose printed address has to equal the number of bytes gathered so far.
 */
#include "HistoryLog.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// The header is as wide as a row: 5 + 16 * 3 = 53 characters.
constexpr std::size_t RowLength = HistoryLog::DumpHeader.size();
constexpr std::size_t BytesPerRow = 16;

std::optional<unsigned> hexNumber(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "AAAA:" and sixteen columns of " HH" or three blanks past the last byte.
std::optional<std::string> rowBytes(std::string_view row, std::size_t address)
{
    // The length is checked first, which makes row[4] and the substr calls below valid. An address
    // that is not hexadecimal gives an empty optional, which equals no number and so rejects the
    // row.
    if (row.size() != RowLength || row[4] != ':' || hexNumber(row.substr(0, 4)) != address)
        return std::nullopt;
    std::string bytes;
    for (std::size_t column = 0; column < BytesPerRow; ++column) {
        const auto cell = row.substr(5 + 3 * column, 3);
        if (cell == "   ")
            break;
        const auto value = hexNumber(cell.substr(1));
        if (cell[0] != ' ' || !value)
            return std::nullopt;
        bytes += static_cast<char>(*value);
    }
    return bytes;
}

} // namespace

HistoryLog HistoryLog::read(const std::vector<std::filesystem::path>& files)
{
    HistoryLog log;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        log.addText(text);
    }
    return log;
}

void HistoryLog::addText(std::string_view text)
{
    while (!text.empty()) {
        const auto end = text.find("\r\n");
        const auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
        const auto record = HistoryRecord::parse(line);
        // A last line without CR LF may be cut short, so it counts as bad even if it parses.
        if (record && end != std::string_view::npos)
            records_.push_back(*record);
        else
            badLines_.emplace_back(line);
    }
}

long long HistoryLog::count(int type, int code) const
{
    return std::ranges::count_if(records_, [&](const HistoryRecord& r) { return r.is(type, code); });
}

long long HistoryLog::countSystem(std::string_view text) const
{
    return std::ranges::count_if(records_, [&](const HistoryRecord& r) { return r.isSystem(text); });
}

std::vector<std::string> HistoryLog::texts(int type, int code) const
{
    std::vector<std::string> found;
    for (const auto& record : records_)
        if (record.is(type, code))
            found.push_back(record.text);
    return found;
}

bool HistoryLog::isDumpTitle(std::string_view text)
{
    for (std::string_view title : {"RealTime Read", "Recived HEADER", "Send HEADER", "Recive DATA", "Send DATA", "UNKnown"})
        if (text == title)
            return true;
    return false;
}

std::vector<HistoryLog::Dump> HistoryLog::dumps() const
{
    std::vector<Dump> found;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].type != HistoryRecord::System || !isDumpTitle(records_[i].text))
            continue;
        found.push_back(dumpAt(i));
        // The search continues after the dump's last record. Without rows that is the title
        // itself, so it still moves on.
        i = found.back().last;
    }
    return found;
}

std::vector<std::string> HistoryLog::dumps(std::string_view title) const
{
    std::vector<std::string> found;
    for (const auto& dump : dumps())
        if (dump.title == title)
            found.push_back(dump.bytes);
    return found;
}

HistoryLog::Dump HistoryLog::dumpAt(std::size_t first) const
{
    Dump dump{records_[first].text, {}, first, first};
    if (first + 1 >= records_.size() || !records_[first + 1].isSystem(DumpHeader))
        return dump;
    dump.last = first + 1;
    // For 20 bytes the rows are 0000 and 0010; the second yields 4 bytes, fewer than 16, and ends
    // the dump with last at first + 3. After exactly 32 bytes, the first record that is not a row
    // 0020 ends it.
    while (dump.last + 1 < records_.size() && records_[dump.last + 1].type == HistoryRecord::System) {
        const auto row = rowBytes(records_[dump.last + 1].text, dump.bytes.size());
        if (!row)
            break;
        dump.bytes += *row;
        ++dump.last;
        if (row->size() < BytesPerRow)
            break;
    }
    return dump;
}
