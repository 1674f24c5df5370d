// Events: what happened, numbered across restarts, written to the history
// where it has a record, and told to every listener in the order it happened.
#include "monitor/MonitorCore.h"

#include "history/LogRecord.h"
#include "history/TextCodec.h"
#include "monitor/MonitorObserver.h"
#include "monitor/WallClock.h"

#include <cstring>

namespace {

constexpr int NoCode = 0;
constexpr int ErrorCode = 1;

int RecordTypeOf(EventKind kind)
{
    return kind == EventKind::Remark ? lrRemark : lrSystem;
}

int RecordCodeOf(EventKind kind)
{
    const bool portFailure = kind == EventKind::PortOpenFailed || kind == EventKind::PortOpenReason
                             || kind == EventKind::PortLost;
    return portFailure ? ErrorCode : NoCode;
}

std::string HistoryErrorText(int error, const QString& fileName)
{
    return "I/O Error :" + std::to_string(error) + " (" + std::strerror(error) + ") writing the history "
           + ToAnsi(fileName) + "; records wait in memory";
}

} // namespace

void MonitorCore::Happen(Event event)
{
    WhenRecordsMayFollow([this, event = std::move(event)]() mutable { TellNow(std::move(event)); });
}

void MonitorCore::TellNow(Event event)
{
    event.seq = TakeEventNumber();
    if (event.timeMilliseconds == 0)
        event.timeMilliseconds = clock_.NowMilliseconds();
    if (event.recorded)
        WriteRecord(RecordTypeOf(event.kind), RecordCodeOf(event.kind), event.text, &event);
    else
        Notify(&MonitorObserver::eventHappened, event);
}

ReadingNumbers& MonitorCore::EventNumbers()
{
    return BesideHistory(eventNumbers_, ".evseq");
}

void MonitorCore::KeepEventNumbersAbove(std::int64_t seq)
{
    EventNumbers().keepAbove(seq);
}

std::int64_t MonitorCore::TakeEventNumber()
{
    std::string error;
    const std::int64_t seq = EventNumbers().take(error);
    if (!error.empty())
        ReportProblem(EventKind::HistoryFailed,
                      QStringLiteral("Event numbers cannot be kept in %1 (%2); after a crash a number may be "
                                     "given again")
                          .arg(QString::fromStdString(eventNumbers_.path()), QString::fromStdString(error)));
    return seq;
}

ReadingNumbers& MonitorCore::BesideHistory(ReadingNumbers& numbers, const char* suffix)
{
    if (!numbers.opened())
        numbers.open(LogFileName().isEmpty() ? std::string()
                                             : HistoryBaseName(LogFileName().toStdString()) + suffix);
    return numbers;
}

void MonitorCore::CloseNumbers()
{
    // Failing, a mark stays ahead of the numbers handed out: safe.
    std::string ignored;
    numbers_.close(ignored);
    eventNumbers_.close(ignored);
}

void MonitorCore::WriteRemark(const QString& remark, const std::string& user)
{
    // One record is one line: line breaks pasted into the remark box become
    // spaces, in the history and in the list alike.
    QString line = remark;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Happen({.kind = EventKind::Remark, .user = user, .text = ToAnsi(line), .recorded = true});
}

void MonitorCore::ReportProblem(EventKind kind, const QString& message)
{
    // The notice waits with its record, so that listeners hear of both together.
    WhenRecordsMayFollow([this, kind, message] {
        TellNow({.kind = kind, .text = ToAnsi(message), .recorded = true});
        Notify(&MonitorObserver::problem, message);
    });
}

void MonitorCore::ReportHistoryError(int error)
{
    if (error != 0) {
        // Told once for each errno, not at every record that waits.
        if (!historyFailing_ || error != historyError_)
            Happen({.kind = EventKind::HistoryFailed, .text = HistoryErrorText(error, LogFileName())});
        historyFailing_ = true;
        historyError_ = error;
        Notify(&MonitorObserver::historyFailed, error);
        return;
    }
    // Held records only queue: the history is back once nothing waits.
    if (!historyFailing_ || history_.Waiting())
        return;
    historyFailing_ = false;
    historyError_ = 0;
    Happen({.kind = EventKind::HistoryRecovered, .text = "the history is written again"});
    ReportDroppedRecords();
}

void MonitorCore::ReportDroppedRecords()
{
    const std::size_t dropped = history_.TakeDropsToReport();
    if (dropped == 0)
        return;
    ReportProblem(EventKind::RecordsDropped, QString::number(dropped) + QStringLiteral(" records could not be written"));
}
