/*
 * Writes readings and events from the store into one workbook, readings first. RunXlsxExport
 * builds the workbook in a temporary file beside the output and renames it over the output once it
 * is closed without an error. XlsxRows turns a row into cells, and its two SheetRuns choose the
 * sheet and row, opening a further sheet when one is full. The workbook works in constant-memory
 * mode, so rows must be written from top to bottom and cannot be changed later.
 */
#include "export/XlsxExport.h"

#include "export/ExportRows.h"
#include "store/StoreReader.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

// Local time of a row; the fields of one second are worked out once.
class LocalDateTime {
public:
    lxw_datetime of(std::int64_t ms)
    {
        // Rounded down, so that a time before 1970 also gets milliseconds from 0 to 999.
        const std::int64_t second = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
        if (second != second_) {
            second_ = second;
            const std::time_t seconds = static_cast<std::time_t>(second);
            std::tm fields{};
            localtime_r(&seconds, &fields);
            date_ = {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, 0};
            whole_ = fields.tm_sec;
        }
        lxw_datetime date = date_;
        // Seconds carry the fraction: second 1 with 234 ms becomes 1.234. It is set on a copy, so
        // `date_` stays good for the next row of the same second.
        date.sec = whole_ + static_cast<double>(ms - second * 1000) / 1000;
        return date;
    }

private:
    std::int64_t second_ = INT64_MIN;
    lxw_datetime date_{};
    int whole_ = 0;
};

// One kind of rows, on as many sheets as they need, each under the header.
class SheetRun {
public:
    SheetRun(lxw_workbook* book, std::string name, std::vector<std::string> header, std::int64_t rowsPerSheet)
        : book_(book), name_(std::move(name)), header_(std::move(header)), rowsPerSheet_(rowsPerSheet)
    {
    }

    // The sheet and row of the next row, a new sheet when this one is full.
    lxw_worksheet* next(lxw_row_t& row)
    {
        // The header is row 0 and counts: with a limit of 3 a sheet takes rows 1 and 2, then a new
        // one opens. The limit must be at least 2, because a fresh sheet starts at row 1 and the
        // test is for equality.
        if (!sheet_ || row_ == rowsPerSheet_)
            open();
        row = static_cast<lxw_row_t>(row_++);
        return sheet_;
    }

private:
    // Called by next() for the first row, so a kind without rows gets no sheet of its own. The
    // first sheet has the plain name, the later ones a number from 2 on.
    void open()
    {
        ++sheets_;
        const std::string name = sheets_ == 1 ? name_ : name_ + " " + std::to_string(sheets_);
        sheet_ = workbook_add_worksheet(book_, name.c_str());
        for (std::size_t column = 0; column < header_.size(); ++column)
            worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(column), header_[column].c_str(), nullptr);
        // Wide enough for "2026-12-16 08:00:01.234".
        worksheet_set_column(sheet_, 0, 0, 23, nullptr);
        row_ = 1;
    }

    lxw_workbook* book_;
    std::string name_;
    std::vector<std::string> header_;
    std::int64_t rowsPerSheet_;
    lxw_worksheet* sheet_ = nullptr;
    std::int64_t row_ = 0;
    int sheets_ = 0;
};

// Sends each kind of row to its own run of sheets. The sheets and the date format belong to the
// workbook, so this must not be used after workbook_close.
class XlsxRows {
public:
    XlsxRows(lxw_workbook* book, std::int64_t rowsPerSheet)
        : readings_(book, "Readings", ReadingHeaderNames(), rowsPerSheet),
          events_(book, "Events", EventHeaderNames(), rowsPerSheet), stamp_(workbook_add_format(book))
    {
        format_set_num_format(stamp_, "yyyy-mm-dd hh:mm:ss.000");
    }

    void write(const StoredReading& reading)
    {
        lxw_row_t row = 0;
        lxw_worksheet* sheet = readings_.next(row);
        lxw_col_t column = 0;
        stamp(sheet, row, column++, reading.timeMs);
        for (const double value : reading.values) {
            // An unreadable field stays an empty cell.
            if (!std::isnan(value))
                worksheet_write_number(sheet, row, column, value, nullptr);
            // Moves on for an unreadable value too, or the cells after it would slip under the
            // wrong headers.
            ++column;
        }
        worksheet_write_number(sheet, row, column++, reading.status1, nullptr);
        worksheet_write_number(sheet, row, column++, reading.status2, nullptr);
        worksheet_write_string(sheet, row, column++, LitAlarmNames(reading.status1, reading.status2).c_str(), nullptr);
        worksheet_write_number(sheet, row, column++, static_cast<double>(reading.repeats), nullptr);
        // Without repeats the last column stays empty, as in the CSV rows.
        if (reading.repeats > 0)
            stamp(sheet, row, column, reading.lastMs);
    }

    void write(const StoredEvent& event)
    {
        lxw_row_t row = 0;
        lxw_worksheet* sheet = events_.next(row);
        stamp(sheet, row, 0, event.timeMs);
        // These are string cells: a text such as "=1" is stored as text, without the apostrophe
        // the CSV rows put before it.
        worksheet_write_string(sheet, row, 1, event.kind.c_str(), nullptr);
        worksheet_write_string(sheet, row, 2, event.text.c_str(), nullptr);
    }

private:
    void stamp(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, std::int64_t ms)
    {
        lxw_datetime date = local_.of(ms);
        worksheet_write_datetime(sheet, row, column, &date, stamp_);
    }

    SheetRun readings_, events_;
    lxw_format* stamp_;
    LocalDateTime local_;
};

ExportResult Failed(ExportStatus status, std::string error, std::int64_t rows = 0)
{
    return {status, rows, std::move(error)};
}

// A temporary file beside the output, removed unless it became the output.
class Replacement {
public:
    // In the output's own folder, so that the rename stays within one file system. mkstemp
    // replaces the X's in `temporary_` and creates the file; the descriptor is closed because the
    // workbook opens the file by its name. An empty `temporary_` means that it could not be
    // created.
    explicit Replacement(const std::string& path) : path_(path), temporary_(path + ".XXXXXX")
    {
        const int fd = mkstemp(temporary_.data());
        if (fd < 0)
            temporary_.clear();
        else
            ::close(fd);
    }
    ~Replacement()
    {
        if (!temporary_.empty())
            std::remove(temporary_.c_str());
    }
    // A copy would remove the same file a second time, perhaps while the other still needs it.
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    const std::string& temporary() const { return temporary_; }
    bool commit(std::string& error)
    {
        std::error_code failed;
        std::filesystem::rename(temporary_, path_, failed);
        if (failed) {
            error = "cannot write " + path_ + ": " + failed.message();
            return false;
        }
        // The name is no longer ours after the rename, so the destructor has nothing to remove.
        temporary_.clear();
        return true;
    }

private:
    std::string path_, temporary_;
};

}  // namespace

ExportResult RunXlsxExport(const ExportOptions& options, const ExportProgress& progress, std::int64_t rowsPerSheet)
{
    std::string error;
    std::optional<StoreReader> reader = StoreReader::open(options.storePath, error);
    if (!reader)
        return Failed(ExportStatus::BadStore, "cannot read the store " + error);
    Replacement file(options.outPath);
    if (file.temporary().empty())
        return Failed(ExportStatus::BadOutput, "cannot write " + options.outPath + ": " + std::strerror(errno));
    // Its row files beside the output, not in a /tmp that may be small.
    const std::string folder = std::filesystem::path(options.outPath).parent_path().string();
    // A bare name such as "out.xlsx" has no parent path, so the current folder is used.
    lxw_workbook_options bookOptions{.constant_memory = LXW_TRUE,
                                     .tmpdir = const_cast<char*>(folder.empty() ? "." : folder.c_str()),
                                     .use_zip64 = LXW_TRUE};
    lxw_workbook* book = workbook_new_opt(file.temporary().c_str(), &bookOptions);
    if (!book)
        return Failed(ExportStatus::BadOutput, "cannot write " + options.outPath);

    XlsxRows rows(book, rowsPerSheet);
    std::int64_t count = 0;
    bool cancelled = false;
    const auto counted = [&] {
        ++count;
        // Worked out anew for each row, so a cancel holds only because the false returned here
        // ends the reading. `count` runs on from the readings into the events.
        cancelled = progress && count % ProgressEvery == 0 && !progress(count);
        return !cancelled;
    };
    const bool read = reader->forEachReading(options.fromMs, options.toMs, [&](const StoredReading& reading) {
                          rows.write(reading);
                          return counted();
                      })
                      && reader->forEachEvent(options.fromMs, options.toMs, [&](const StoredEvent& event) {
                             rows.write(event);
                             return counted();
                         });
    // Closed on every outcome from here, cancelled or not: this call completes the file and frees
    // the workbook. It must come before the commit, which would otherwise put an unfinished file
    // in place.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        return Failed(ExportStatus::BadOutput, "cannot write " + options.outPath + ": " + lxw_strerror(closed), count);
    // The returns from here to the commit leave the temporary file to Replacement's destructor,
    // and a former output file stays as it was.
    if (cancelled)
        return Failed(ExportStatus::Cancelled, "cancelled", count);
    if (!read)
        return Failed(ExportStatus::BadStore, "cannot read the store " + options.storePath + ": " + reader->error(), count);
    if (!file.commit(error))
        return Failed(ExportStatus::BadOutput, error, count);
    if (progress)
        progress(count);
    return {ExportStatus::Done, count, {}};
}
