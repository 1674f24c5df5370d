/*
 * Formats stored readings as CSV or JSON and hands them out in pieces of whatever size the caller
 * has room for. fill() empties pending_ and calls NextPage for more, which resumes after the last
 * row added, by time and sequence number.
 */
#include "web/ReadingsExport.h"

#include "publish/PublishJson.h"
#include "store/StoreSchema.h"

#include <cmath>
#include <cstdio>
#include <cstring>

std::string ReadingCsvHeader()
{
    std::string header = "seq,time";
    for (const char* column : store_schema::ValueColumns)
        header += std::string(",") + column;
    return header + ",status1,status2,repeats,last_time\r\n";
}

std::string ReadingCsvLine(const StoredReading& row)
{
    std::string line = std::to_string(row.seq) + ',' + IsoLocalTime(row.timeMs);
    for (std::size_t k = 0; k < row.values.size(); ++k) {
        line += ',';
        // The comma is already written, so the field stays empty and later columns keep their
        // place.
        if (!std::isfinite(row.values[k]))
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", DecimalsOf(ReportValueFields[k]), row.values[k]);
        line += text;
    }
    return line + ',' + std::to_string(row.status1) + ',' + std::to_string(row.status2) + ','
           + std::to_string(row.repeats) + ',' + IsoLocalTime(row.lastMs) + "\r\n";
}

ReadingsExport::ReadingsExport(StoreReader reader, std::int64_t fromMs, std::int64_t toMs, Format format)
    : reader_(std::move(reader)), toMs_(toMs), format_(format), fromMs_(fromMs)
{
    pending_ = format == Format::Json ? "[" : ReadingCsvHeader();
}

long ReadingsExport::fill(char* out, std::size_t room)
{
    // A page may add nothing, as when the previous one ended exactly on the last row; the next
    // turn then returns End.
    while (sent_ == pending_.size()) {
        if (read_)
            return End;
        pending_.clear();
        sent_ = 0;
        NextPage();
    }
    const std::size_t n = std::min(room, pending_.size() - sent_);
    std::memcpy(out, pending_.data() + sent_, n);
    sent_ += n;
    return static_cast<long>(n);
}

void ReadingsExport::NextPage()
{
    std::size_t taken = 0;
    const std::int64_t pageFrom = fromMs_, pageAfter = afterSeq_;
    const bool ok = reader_.forEachReading(pageFrom, toMs_, [&](const StoredReading& row) {
        // Rows can share a millisecond, so the page starts at that time again and skips those
        // already added. This relies on rows coming ordered by time, then seq.
        if (row.timeMs == pageFrom && row.seq <= pageAfter)
            return true;
        Add(row);
        fromMs_ = row.timeMs;
        afterSeq_ = row.seq;
        return ++taken < PageRows;
    });
    // An error ends the range early: the body is cut short, which a
    // client sees as a JSON text without its end.
    if (!ok || taken < PageRows) {
        read_ = true;
        if (ok && format_ == Format::Json)
            pending_ += "]";
    }
}

void ReadingsExport::Add(const StoredReading& row)
{
    if (format_ == Format::Csv) {
        pending_ += ReadingCsvLine(row);
        return;
    }
    // rows_ counts across pages, so the comma is also right between two pages.
    if (rows_ > 0)
        pending_ += ',';
    pending_ += ReadingJson(row);
    ++rows_;
}
