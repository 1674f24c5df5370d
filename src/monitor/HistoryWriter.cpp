/*
 * Builds stamped record lines and hands them to the history file. Write takes the stamp from a
 * one-second cache and appends the line under the base name that setFileName worked out.
 */
#include "monitor/HistoryWriter.h"

#include "history/LogRecord.h"
#include "monitor/WallClock.h"

namespace {

LocalTime ToLocalTime(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    return {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second()};
}

} // namespace

void HistoryWriter::setFileName(const QString& name)
{
    fileName_ = name;
    baseName_ = HistoryBaseName(name.toStdString());
}

const LocalTime& HistoryWriter::Stamp()
{
    // Many records a second share their stamp: the calendar is worked out
    // once per second.
    const std::int64_t second = clock_.NowMilliseconds() / 1000;
    // 5000 ms and 5999 ms both give second 5 and share a stamp. Testing for a difference, not for
    // a later second, also renews it when the clock is set back.
    if (second != stampedSecond_) {
        stampedSecond_ = second;
        stamp_ = ToLocalTime(clock_.Now());
    }
    return stamp_;
}

int HistoryWriter::Write(int recordType, int code, std::string_view text)
{
    static const std::vector<std::string> noContinuation;
    line_.clear();
    AppendLogRecordLine(line_, recordType, code, 0, Stamp(), text);
    return file_.AppendLogFile(line_, noContinuation, 0, baseName_, sizeCheck_, keepOpen_);
}
