#pragma once
// The rows of an export: the readings with their header (values with
// units, status bytes, lit alarms, folding) and the events.
#include "export/CsvOutput.h"
#include "export/ExportOptions.h"
#include "export/LocalStamp.h"
#include "store/StoreReader.h"

#include <cstdint>
#include <string>
#include <vector>

// UTF-8, with the units: "DC voltage [V]".
std::vector<std::string> ReadingHeaderNames();
std::vector<std::string> EventHeaderNames();
void WriteReadingHeader(CsvOutput& out, ExportEncoding encoding);
void WriteEventHeader(CsvOutput& out, ExportEncoding encoding);

// "ALARM; F. High": the lit alarm lamps of a pair of status bytes.
std::string LitAlarmNames(std::uint8_t status1, std::uint8_t status2);

class ReadingRows {
public:
    explicit ReadingRows(CsvOutput& out) : out_(out) {}
    void write(const StoredReading& row);

private:
    const std::string& AlarmsOf(std::uint8_t status1, std::uint8_t status2);

    CsvOutput& out_;
    LocalStamp time_, lastTime_;
    int alarmsFor_ = -1;  // the status pair `alarms_` belongs to
    std::string alarms_;
};

class EventCsvRows {
public:
    EventCsvRows(CsvOutput& out, ExportEncoding encoding) : out_(out), encoding_(encoding) {}
    void write(const StoredEvent& event);

private:
    CsvOutput& out_;
    ExportEncoding encoding_;
    LocalStamp time_;
};
