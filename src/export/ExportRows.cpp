/*
 * Turns readings and events into rows of CSV fields under a matching header. The header names are
 * built as UTF-8 and converted when written. The row classes keep the last formatted second and
 * the last alarm text between calls, so that rows sharing them need not work them out again.
 */
#include "export/ExportRows.h"

#include "export/SpreadsheetText.h"
#include "history/TextCodec.h"
#include "report/ReportLamps.h"
#include "report/ReportValues.h"

namespace {

// The store's texts are UTF-8.
std::string Encoded(const std::string& utf8, ExportEncoding encoding)
{
    if (encoding == ExportEncoding::Utf8)
        return utf8;
    return ToAnsi(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace

std::vector<std::string> ReadingHeaderNames()
{
    std::vector<std::string> names{"Date time"};
    for (std::size_t i = 0; i < ReportValueCount; ++i) {
        const auto value = static_cast<ReportValue>(i);
        names.push_back(std::string(ReportValueName(value)) + " [" + std::string(ReportValueUnit(value)) + "]");
    }
    // These follow the values in the order in which ReadingRows::write puts its fields. The xlsx
    // rows use the same header, so a column added here needs its cell in both.
    names.insert(names.end(), {"Status 1 (decimal)", "Status 2 (decimal)", "Alarms", "Repeats", "Last time"});
    return names;
}

std::vector<std::string> EventHeaderNames()
{
    return {"Date time", "Kind", "Text"};
}

void WriteReadingHeader(CsvOutput& out, ExportEncoding encoding)
{
    for (const std::string& name : ReadingHeaderNames())
        out.field(Encoded(name, encoding));
    out.endRow();
}

// The names are plain ASCII, the same bytes in either encoding, so nothing is converted.
void WriteEventHeader(CsvOutput& out, ExportEncoding)
{
    for (const std::string& name : EventHeaderNames())
        out.field(name);
    out.endRow();
}

std::string LitAlarmNames(std::uint8_t status1, std::uint8_t status2)
{
    std::string names;
    for (const std::string_view name : LitAlarmLamps(status1, status2)) {
        if (!names.empty())
            names += "; ";
        names += name;
    }
    return names;
}

void ReadingRows::write(const StoredReading& row)
{
    out_.plain(time_.format(row.timeMs));
    for (double value : row.values)
        out_.number(value);
    out_.integer(row.status1);
    out_.integer(row.status2);
    out_.field(AlarmsOf(row.status1, row.status2));
    out_.integer(row.repeats);
    // A stamp of its own for the last time: with one shared stamp, two different seconds in a row
    // would displace each other at every call.
    out_.plain(row.repeats > 0 ? lastTime_.format(row.lastMs) : std::string_view());
    out_.endRow();
}

const std::string& ReadingRows::AlarmsOf(std::uint8_t status1, std::uint8_t status2)
{
    // Bytes 1 and 2 give 258. The number is never negative, so the initial -1 matches no pair and
    // the first row builds its text.
    const int pair = status1 << 8 | status2;
    if (pair != alarmsFor_) {
        alarmsFor_ = pair;
        alarms_ = LitAlarmNames(status1, status2);
    }
    return alarms_;
}

void EventCsvRows::write(const StoredEvent& event)
{
    out_.plain(time_.format(event.timeMs));
    out_.field(SpreadsheetText(event.kind));
    // Cleaned before the conversion, because SpreadsheetText looks for UTF-8 byte sequences.
    out_.field(Encoded(SpreadsheetText(event.text), encoding_));
    out_.endRow();
}
