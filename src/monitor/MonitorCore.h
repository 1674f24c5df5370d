#pragma once
// The monitor core: one unit's whole road, without a window. It owns the
// serial component, the frame assembler with its receive time-out, dispatch
// and the change filter, decoding, the counters, the history writer, the
// silence watch, the automatic reopening of the port and the settings in
// effect. Listeners (the main window, the headless console, later views)
// learn what happens through MonitorObserver; they change the road only
// through the calls below.
//
// Everything runs on the thread that made the core (the program's main
// thread); the serial component hands its notifications over to it.
//   MonitorCore.cpp         settings, start-up, exit, listeners
//   MonitorReceive.cpp      assembling, time-out, dispatch, decoding, records
//   MonitorPort.cpp         opening, loss, reopening, silence
//   MonitorEvents.cpp       events: numbered, recorded, told
#include "monitor/Event.h"
#include "monitor/HistoryWriter.h"
#include "monitor/LinkStatus.h"
#include "monitor/MonitorSwitches.h"
#include "monitor/ReadingNumbers.h"
#include "monitor/ReceiveTimeout.h"
#include "monitor/SilenceWatch.h"
#include "report/CsvRecord.h"
#include "report/FrameAssembler.h"
#include "report/ReportFrame.h"
#include "settings/Settings.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MonitorObserver;
class PerformanceCounter;
class QTimer;
class QtCommEventLoop;
class TComm;
class WallClock;
struct Reading;

class MonitorCore : public QObject, private FrameAssembler::Sink {
public:
    // Events are far fewer than readings: a smaller block wastes fewer
    // numbers at a crash.
    static constexpr std::int64_t EventNumberBlock = 1000;

    struct Environment {
        WallClock& clock;
        PerformanceCounter& counter;  // monotonic; times the silence
        QString settingsPath;
    };

    explicit MonitorCore(const Environment& environment, QObject* parent = nullptr);
    ~MonitorCore() override;

    void addObserver(MonitorObserver& observer);
    void removeObserver(MonitorObserver& observer);

    // --- start-up and exit (MonitorCore.cpp) -------------------------------
    // Reads the settings file and puts its values into effect.
    const Settings& LoadSettings();
    const Settings& settings() const { return settings_; }
    const QString& settingsPath() const { return settingsPath_; }
    void setLogFileName(const QString& name);
    const QString& LogFileName() const { return history_.fileName(); }
    // The first records ("System Started", a bad setting), the port opened,
    // the once-a-second checks started.
    void Start();
    // Port closed, settings written back, history closed; once. Returns
    // the operator's text of a settings file that could not be written
    // (also recorded in the history), empty when all went well. Without a
    // window nothing can have changed, so the file is left as it was.
    enum class SettingsAtExit { WrittenBack, LeftAlone };
    QString Finish(SettingsAtExit settings = SettingsAtExit::WrittenBack);
    // A stop signal asked the program to end: the port is closed at once,
    // and nothing may wait for an operator any more (no prompt, no box).
    void RequestStop();
    bool StopRequested() const { return stopRequested_; }

    MonitorSwitches Switches;
    int SpeedIndex() const { return speedIndex_; }  // -1: no speed selected
    void setSpeedIndex(int index) { speedIndex_ = index; }

    // --- the port (MonitorPort.cpp) ----------------------------------------
    std::unique_ptr<QtCommEventLoop> CommLoop;
    std::unique_ptr<TComm> Comm1;
    bool PortOpened() const { return portOpened_; }
    // The operator's choice of port (Comm1's Port): opened by OpenCommPort,
    // written back for the next start.
    int Port() const;
    void setPort(std::uint8_t port);
    // The port opened last, or tried last: the one a loss names and the
    // reopening opens again, whatever has been chosen meanwhile.
    int PortInUse() const { return portInUse_; }
    // Opens the chosen port at the selected speed and records the outcome.
    bool OpenCommPort();
    void ClosePort();
    void Comm1CommLost(TComm& Sender);

    // --- receiving (MonitorReceive.cpp) ------------------------------------
    void Comm1CommReceive(TComm& Sender, std::uint16_t Size);
    // One notification's bytes: starts the time-out and assembles them.
    void AssembleReceived(std::string_view bytes);
    // Enables the receive time-out; a running one is not restarted.
    void StartReceiveTimeout();
    bool ReceiveTimeoutRunning() const { return receiveTimeout_->running(); }
    // The time-out ran out: the bytes collected so far are dropped.
    void TimeOut_1Timer();
    QTimer* TimeOut_1 = nullptr;
    const FrameAssembler& Assembler() const { return assembler_; }

    std::int32_t ReceivedCount() const { return receivedCount_; }
    std::int32_t NgCount() const { return ngCount_; }
    void ResetCounters();

    // --- once a second (MonitorPort.cpp) -----------------------------------
    // The retry of history records that wait, the silence check and the
    // reopening of a lost port; a timer calls it
    // every second, tests call it themselves.
    void Tick();
    bool Silent() const { return silence_.silent(); }
    // Recording or not, and since when, in wall time: told before every
    // other listener, from the start on.
    const LinkStatus& Link() const { return link_; }

    // --- history (MonitorReceive.cpp) --------------------------------------
    // Texts are code page 932 bytes, as they go into the history file.
    // A record asked for before the start waits for "System Started"; one
    // asked for while a report is handled (a listener's alarm record,
    // "Report Resumed") waits for the report's own records and the real-time
    // dump of its notification; one asked for by a listener while it is told
    // of something waits until every listener has heard of it. Each follows
    // them, in the order asked.
    void WriteLog(int RecordType, int Code, std::string_view Text);
    void WriteSysLog(int Code, std::string_view Text);
    // CR and LF become spaces; `user` is the operator who wrote it.
    void WriteRemark(const QString& remark, const std::string& user = {});
    // The send console's byte (an output setting of 0 to 100 %) to the unit
    // through Comm1 (MonitorPort.cpp), then told as an event: the history
    // keeps no record of it. A failure to send throws, as Comm1 does, and
    // tells nothing.
    void SendByte(std::uint8_t value, const std::string& user = {});
    const HistoryWriter& History() const { return history_; }
    // An event of `kind` with a system record and a problem() notice of the
    // same text, for parts beside the core (the reading store, the
    // publisher) that must tell the operator.
    void ReportProblem(EventKind kind, const QString& message);
    // The wall clock's milliseconds since the epoch, the clock of readings.
    std::int64_t NowMilliseconds();

    // --- numbers of readings (MonitorReceive.cpp) ---------------------------
    // Kept beside the history file named when first asked for. Parts that
    // hold numbered readings of earlier runs say so before the start.
    void KeepReadingNumbersAbove(std::int64_t seq);
    std::int64_t NextReadingNumber();

    // --- events (MonitorEvents.cpp) ------------------------------------------
    // `event` is numbered, stamped (unless it has its time) and, when
    // `recorded`, written to the history; then every listener hears of it.
    // It waits where records wait, in the order asked.
    void Happen(Event event);
    // As for readings: events of earlier runs kept elsewhere keep their numbers.
    void KeepEventNumbersAbove(std::int64_t seq);

private:
    // FrameAssembler::Sink
    void startTimeout() override;
    void stopTimeout() override;
    void reportCompleted(const ReportFrame& report) override;
    void frameDropped() override;
    void notificationAssembled(std::string_view bytes) override;
    void CountRefusedLine();

    // The record itself, at once: the records of the receive road. The
    // event whose record it is hears of it before any failure to write it.
    void WriteRecord(int RecordType, int Code, std::string_view Text, const Event* event = nullptr);
    bool RecordsWait() const { return !started_ || assembling_ > 0 || notifying_ > 0; }
    // Runs `write` now, or once records no longer wait.
    void WhenRecordsMayFollow(std::function<void()> write);
    void WriteWaitingRecords();

    void DispatchFrame(const ReportFrame& report);
    void DecodeReport(const ReportFrame& report);
    void DumpFrame(std::string_view data, std::size_t length, unsigned kind);
    void WriteCsvRecord(const ReportFrame& report);
    void ReleaseHistory();
    void ReportHistoryError(int error);
    void ReportDroppedRecords();
    ReadingNumbers& Numbers();
    std::int64_t TakeReadingNumber();
    // Opened once, beside the history file: `<history base><suffix>`.
    ReadingNumbers& BesideHistory(ReadingNumbers& numbers, const char* suffix);
    void TellNow(Event event);
    ReadingNumbers& EventNumbers();
    std::int64_t TakeEventNumber();
    void CloseNumbers();

    void CreateSerialComponent();
    void ApplySettings();
    // `whyNot`, when given, learns why an opening failed: " <device>: <reason>".
    bool TryOpen(std::string* whyNot = nullptr);
    void ReopenIfBack();
    void CheckSilence();
    void NoteReportForSilence();
    std::int64_t MonotonicMilliseconds();
    bool WriteSettings(QString& error);

    // Every listener hears of it before anything a listener asks for while
    // it is told (a record, an event: they wait, see RecordsWait) is handled.
    template <typename Notice, typename... Args>
    void Notify(Notice notice, const Args&... args)
    {
        {
            const Depth notifying(notifying_);
            for (MonitorObserver* observer : observers_)
                (observer->*notice)(args...);
        }
        if (!RecordsWait())
            WriteWaitingRecords();
    }
    struct Depth {
        int& depth;
        explicit Depth(int& counted) : depth(counted) { ++depth; }
        ~Depth() { --depth; }
    };

    WallClock& clock_;
    PerformanceCounter& counter_;
    QString settingsPath_;
    Settings settings_;
    std::vector<MonitorObserver*> observers_;
    HistoryWriter history_;
    FrameAssembler assembler_;
    ReportFrame lastFrame_;
    // Always a point: a locale's decimal comma would split the values of a
    // comma-separated record.
    CsvRecordMaker csv_{CsvScales{}, '.'};
    SilenceWatch silence_;
    LinkStatus link_;
    ReadingNumbers numbers_;
    ReadingNumbers eventNumbers_{EventNumberBlock};
    std::unique_ptr<ReceiveTimeout> receiveTimeout_;
    QTimer* tick_ = nullptr;
    std::int32_t receivedCount_ = 0;
    std::int32_t ngCount_ = 0;
    int speedIndex_ = 1;
    std::uint8_t portInUse_ = 0;
    bool portOpened_ = false;
    bool reopenWanted_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool stopRequested_ = false;
    bool historyFailing_ = false;
    int historyError_ = 0;  // the errno last told, while failing
    std::string badCommRecord_;
    int assembling_ = 0;  // notifications being handled (one may run inside another)
    int notifying_ = 0;   // notices being given
    int writingWaiting_ = 0;  // waiting records being written (never nested)
    std::vector<std::function<void()>> waitingRecords_;
};
