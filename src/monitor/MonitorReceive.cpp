// The receive road: bytes from the port are assembled into reports, each
// report is dispatched to the dump, the CSV record and the decoder, and
// broken lines are dropped by the receive time-out.
#include "monitor/MonitorCore.h"

#include "history/LogRecord.h"
#include "history/TextCodec.h"
#include "monitor/MonitorObserver.h"
#include "monitor/Reading.h"
#include "monitor/WallClock.h"
#include "report/DispatchPlan.h"
#include "report/DumpFormat.h"
#include "serial/Comm.h"


namespace {

constexpr unsigned RealTimeDump = 0;
constexpr unsigned ReceivedDataDump = 3;
constexpr int NoCode = 0;
constexpr int RawByteCode = 2;
constexpr std::string_view TimeOutText = "TimeOut";

} // namespace

void MonitorCore::Comm1CommReceive(TComm& Sender, std::uint16_t Size)
{
    // Started before the read, so a read that fails still leaves the
    // time-out to clear what was collected.
    StartReceiveTimeout();
    std::string received(Size, '\0');
    // Only the bytes really read are assembled; a read error leaves the
    // handler here and the time-out runs on.
    const int count = Sender.ReadData(received.data(), Size);
    received.resize(static_cast<std::size_t>(count));
    AssembleReceived(received);
}

void MonitorCore::AssembleReceived(std::string_view bytes)
{
    // The records of one notification (dumps, CSV, raw bytes) reach the
    // history file together when it has been handled: one open of the file
    // for them all instead of one each.
    struct HeldHistory {
        MonitorCore& core;
        ~HeldHistory() { core.ReleaseHistory(); }
    };
    history_.Hold();
    const HeldHistory held{*this};
    {
        const Depth assembling(assembling_);
        // The assembler starts the time-out when it takes up the bytes.
        assembler_.take(bytes, *this);
    }
    if (!RecordsWait())
        WriteWaitingRecords();
}

void MonitorCore::StartReceiveTimeout()
{
    // A running time-out keeps counting from the notification that started it.
    receiveTimeout_->start();
}

void MonitorCore::startTimeout()
{
    StartReceiveTimeout();
}

void MonitorCore::stopTimeout()
{
    receiveTimeout_->stop();
}

void MonitorCore::reportCompleted(const ReportFrame& report)
{
    NoteReportForSilence();
    Notify(&MonitorObserver::reportArrived);
    DispatchFrame(report);
    // Without a real-time dump the report's own records end here, so what
    // it caused follows at once, however the bytes fell into notifications.
    if (!Switches.realTimeDump)
        WriteWaitingRecords();
}

void MonitorCore::notificationAssembled(std::string_view bytes)
{
    if (Switches.realTimeDump)
        DumpFrame(bytes, bytes.size(), RealTimeDump);
}

// A broken line ended by its line feed costs what a time-out costs, so the
// NG count and the history tell the same story whichever ended it.
void MonitorCore::frameDropped()
{
    WriteRecord(lrSystem, NoCode, TimeOutText);
    CountRefusedLine();
}

void MonitorCore::TimeOut_1Timer()
{
    receiveTimeout_->end();
    WriteSysLog(NoCode, TimeOutText);
    assembler_.discard();
    CountRefusedLine();
}

void MonitorCore::CountRefusedLine()
{
    ++ngCount_;
    Notify(&MonitorObserver::reportRefused, static_cast<int>(ngCount_));
}

void MonitorCore::DispatchFrame(const ReportFrame& report)
{
    const DispatchOptions options{Switches.readDataDump, Switches.csvData, Switches.changesOnly, Switches.analysis};
    const DispatchPlan plan = PlanDispatch(report, lastFrame_, options);
    if (plan.dump)
        DumpFrame(report, report.size(), ReceivedDataDump);
    if (plan.csv)
        WriteCsvRecord(report);
    if (plan.decode)
        DecodeReport(report);
    const Reading reading{clock_.Now(),      clock_.NowMilliseconds(), DecodeReportValues(report),
                          DecodeReportFields(report), report, TakeReadingNumber()};
    Notify(&MonitorObserver::reportDecoded, reading, plan.decode);
    lastFrame_ = report;
}

void MonitorCore::DecodeReport(const ReportFrame& report)
{
    ++receivedCount_;
    if (Switches.dataLog)
        WriteRecord(lrReceived, RawByteCode, RawByteRecord(report));
}

void MonitorCore::DumpFrame(std::string_view data, std::size_t length, unsigned kind)
{
    ForEachDumpLine(data, length, kind, [this](std::string_view line) { WriteRecord(lrSystem, NoCode, line); });
}

void MonitorCore::WriteCsvRecord(const ReportFrame& report)
{
    WriteRecord(lrReceived, NoCode, csv_(report));
}

void MonitorCore::ResetCounters()
{
    receivedCount_ = 0;
    ngCount_ = 0;
    Notify(&MonitorObserver::countersReset);
}

void MonitorCore::WriteSysLog(int Code, std::string_view Text)
{
    WriteLog(lrSystem, Code, Text);
}

void MonitorCore::WriteLog(int RecordType, int Code, std::string_view Text)
{
    if (!RecordsWait())
        return WriteRecord(RecordType, Code, Text);
    WhenRecordsMayFollow([this, RecordType, Code, text = std::string(Text)] { WriteRecord(RecordType, Code, text); });
}

void MonitorCore::WriteRecord(int RecordType, int Code, std::string_view Text, const Event* event)
{
    const int error = history_.Write(RecordType, Code, Text);
    Notify(&MonitorObserver::recordWritten, RecordType, Text);
    if (event)
        Notify(&MonitorObserver::eventHappened, *event);
    ReportHistoryError(error);
}

void MonitorCore::WhenRecordsMayFollow(std::function<void()> write)
{
    if (RecordsWait())
        waitingRecords_.push_back(std::move(write));
    else
        write();
}

void MonitorCore::WriteWaitingRecords()
{
    // A record written here may make a listener ask for another; that one
    // follows what waited before it. A notice given here leaves what it
    // caused to this loop, so nothing overtakes what waits.
    if (writingWaiting_ > 0)
        return;
    const Depth writing(writingWaiting_);
    while (!waitingRecords_.empty()) {
        std::vector<std::function<void()>> waiting;
        waiting.swap(waitingRecords_);
        for (const auto& write : waiting)
            write();
    }
}

void MonitorCore::ReleaseHistory()
{
    ReportHistoryError(history_.Release());
}

ReadingNumbers& MonitorCore::Numbers()
{
    return BesideHistory(numbers_, ".seq");
}

void MonitorCore::KeepReadingNumbersAbove(std::int64_t seq)
{
    Numbers().keepAbove(seq);
}

std::int64_t MonitorCore::NextReadingNumber()
{
    return Numbers().next();
}

std::int64_t MonitorCore::TakeReadingNumber()
{
    std::string error;
    const std::int64_t seq = Numbers().take(error);
    if (!error.empty())
        ReportProblem(EventKind::HistoryFailed, QStringLiteral("Reading numbers cannot be kept in %1 (%2); after a crash a number may be "
                                     "given again")
                          .arg(QString::fromStdString(numbers_.path()), QString::fromStdString(error)));
    return seq;
}

std::int64_t MonitorCore::NowMilliseconds()
{
    return clock_.NowMilliseconds();
}
