#pragma once
// /api/readings: the store's rows of a time range, read a page at a time
// while they are sent, so that a long range never sits in memory. JSON (an
// array of readings as MQTT has them) or CSV (a header line, then a row per
// reading, values with their field's decimals, empty where unreadable).
#include "store/StoreReader.h"
#include "web/WebReply.h"

#include <cstdint>
#include <string>

class ReadingsExport : public WebBody {
public:
    enum class Format { Json, Csv };
    static constexpr std::size_t PageRows = 256;

    ReadingsExport(StoreReader reader, std::int64_t fromMs, std::int64_t toMs, Format format);
    long fill(char* out, std::size_t room) override;

private:
    void NextPage();
    void Add(const StoredReading& row);

    StoreReader reader_;
    std::int64_t toMs_;
    Format format_;
    // Where the next page starts: rows at the last page's last time with a
    // number up to `afterSeq_` were sent.
    std::int64_t fromMs_;
    std::int64_t afterSeq_ = -1;
    std::string pending_;
    std::size_t sent_ = 0;  // of pending_
    std::size_t rows_ = 0;
    bool read_ = false;     // every row is in pending_
};

// "seq,time,dc_voltage,...": the CSV rows.
std::string ReadingCsvHeader();
std::string ReadingCsvLine(const StoredReading& row);
