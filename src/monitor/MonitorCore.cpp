// The core's settings, start-up, exit and listeners.
#include "monitor/MonitorCore.h"

#include "history/TextCodec.h"
#include "monitor/MonitorObserver.h"
#include "serial/Comm.h"
#include "serial/QtCommEventLoop.h"
#include "settings/IniFile.h"

#include <QFileInfo>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int HighestSpeedIndex = 7;
constexpr int ReceiveTimeoutMs = 300;
constexpr int TickMs = 1000;

// Brings the setting into the range of speed indexes: -3 becomes -1 (no speed selected), 9 becomes
// 7, and 0 to 7 stay as they are.
int SpeedIndexOf(int bps)
{
    if (bps < 0)
        return -1;
    return bps > HighestSpeedIndex ? HighestSpeedIndex : bps;
}

} // namespace

// The history paces its retries by the core's own monotonic milliseconds; the steady_clock time
// point is only the type that carries them.
MonitorCore::MonitorCore(const Environment& environment, QObject* parent)
    : QObject(parent),
      clock_(environment.clock),
      counter_(environment.counter),
      settingsPath_(environment.settingsPath),
      history_(environment.clock,
               [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(MonotonicMilliseconds())); })
{
    TimeOut_1 = new QTimer(this);
    TimeOut_1->setObjectName(QStringLiteral("TimeOut_1"));
    receiveTimeout_ = std::make_unique<ReceiveTimeout>(*TimeOut_1, std::chrono::milliseconds(ReceiveTimeoutMs),
                                                       [this] { TimeOut_1Timer(); });
    tick_ = new QTimer(this);
    // Only set up here: Start sets it going and Finish stops it.
    tick_->setInterval(TickMs);
    connect(tick_, &QTimer::timeout, this, &MonitorCore::Tick);
    CreateSerialComponent();
    // Added before any caller can add a listener. Notify goes through the list in order, so the
    // others find link_ already up to date when they are told.
    addObserver(link_);
}

// Reset here, while the private members still exist. They are declared after Comm1 and would be
// destroyed before it, so a notification given during closing could otherwise reach members
// already gone.
MonitorCore::~MonitorCore()
{
    // The component closes an open port itself; it goes before the loop
    // that its notifications use.
    Comm1.reset();
    CommLoop.reset();
}

void MonitorCore::CreateSerialComponent()
{
    CommLoop = std::make_unique<QtCommEventLoop>(this, [this](const std::string& message) {
        Notify(&MonitorObserver::exceptionRaised, QString::fromStdString(message));
    });
    Comm1 = std::make_unique<TComm>(*CommLoop);
    // The power unit's line: 38400 bit/s whatever speed is selected, no handshake.
    Comm1->setBaudRate(38400);
    Comm1->setBaudRateUserDefined(38400);
    Comm1->setFlowControls({});
    Comm1->OnCommReceive = [this](TComm& sender, std::uint16_t size) { Comm1CommReceive(sender, size); };
    Comm1->OnCommLost = [this](TComm& sender) { Comm1CommLost(sender); };
}

// The core keeps a bare pointer and does not own the observer, which must be removed before it
// dies. Adding one twice tells it everything twice. Notify walks this list, so it must not change
// while a notice is being given.
void MonitorCore::addObserver(MonitorObserver& observer)
{
    observers_.push_back(&observer);
}

void MonitorCore::removeObserver(MonitorObserver& observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
}

const Settings& MonitorCore::LoadSettings()
{
    const QString folder = QFileInfo(settingsPath_).absolutePath();
    settings_ = ReadSettings(IniFile::Load(settingsPath_.toStdString()), folder.toStdString());
    ApplySettings();
    return settings_;
}

void MonitorCore::ApplySettings()
{
    const Settings& s = settings_;
    Comm1->setPortDevices(s.Devices);
    // Cleared on every load, so that a complaint about an earlier value does not survive a good
    // one.
    badCommRecord_.clear();
    if (CommInRange(s.Comm)) {
        Comm1->setPort(static_cast<std::uint8_t>(s.Comm));
    } else {
        // Not a port number: port 0 names no device, so the opening fails
        // visibly and the operator picks a port.
        Comm1->setPort(0);
        // Only noted here, for instance for Comm=300; Start records it after "System Started" and
        // tells the listeners.
        badCommRecord_ = "Comm=" + std::to_string(s.Comm) + " is not a port number";
    }
    speedIndex_ = SpeedIndexOf(s.BPS);
    setLogFileName(QString::fromStdString(s.LogName));
    Switches = {.readDataDump = s.RDD,
                .realTimeDump = s.RDM,
                .analysis = s.VIEW,
                .changesOnly = s.diffentDataOnly,
                .csvData = s.CsvData,
                .dataLog = s.Data_Log,
                .fileSizeCheck = s.FileSizeCheck};
    history_.setSizeCheck(s.FileSizeCheck);
    history_.setKeepOpen(s.No_Close);
    csv_.setScales(s.Csv);
    silence_.setSeconds(s.SilenceSeconds);
}

void MonitorCore::setLogFileName(const QString& name)
{
    history_.setFileName(name);
}

void MonitorCore::Start()
{
    // Set before the first event: until then RecordsWait holds, and "System Started" would itself
    // be queued.
    started_ = true;
    assembler_.discard();
    Happen({.kind = EventKind::Started, .text = "System Started", .recorded = true});
    if (!badCommRecord_.empty()) {
        Happen({.kind = EventKind::SettingsProblem, .text = badCommRecord_, .recorded = true});
        Notify(&MonitorObserver::problem,
               QString::fromStdString(badCommRecord_ + " (0-255); port 0 is used"));
    }
    // What parts made before the start had to say (the trend filled from the
    // store, say) follows "System Started".
    WriteWaitingRecords();
    OpenCommPort();
    // A port that could not be opened at start is opened once it appears.
    reopenWanted_ = !portOpened_;
    tick_->start();
}

// Works once: a later call returns an empty text, even when the first one failed to write the
// settings. The tick stops before the port closes, so that no check reopens it, and the history
// closes last, because the steps before it may still write records.
QString MonitorCore::Finish(SettingsAtExit settings)
{
    if (finished_)
        return {};
    // Set before anything is closed, so that a listener calling Finish again from a notice returns
    // at once.
    finished_ = true;
    tick_->stop();
    ClosePort();
    QString error;
    // LeftAlone counts as written: WriteSettings is then not called and the error stays empty.
    const bool written = settings == SettingsAtExit::LeftAlone || WriteSettings(error);
    if (started_) {
        // The message is Unicode, while event texts are code page 932 bytes.
        if (!written)
            Happen({.kind = EventKind::SettingsProblem, .text = ToAnsi(error), .recorded = true});
        // Left with recorded false: listeners hear of the stop, but it asks for no history record.
        Happen({.kind = EventKind::Stopped, .text = "System Stopped"});
    }
    CloseNumbers();
    history_.Close();
    return error;
}

// Does no more than set the flag and close the port; writing the settings and closing the history
// remain for Finish.
void MonitorCore::RequestStop()
{
    stopRequested_ = true;
    ClosePort();
}

bool MonitorCore::WriteSettings(QString& error)
{
    // Filled by position, and analysis comes before realTimeDump here, unlike in ApplySettings.
    // Two switches exchanged would still compile and be saved under each other's keys. The port is
    // the operator's choice, not the one in use.
    const WrittenSettings values{settings_.FormCaption,
                                 LogFileName().toStdString(),
                                 Comm1->Port(),
                                 speedIndex_,
                                 Switches.readDataDump,
                                 Switches.analysis,
                                 Switches.realTimeDump,
                                 Switches.changesOnly,
                                 Switches.fileSizeCheck,
                                 Switches.csvData,
                                 Switches.dataLog};
    // Read again rather than kept from the start, so the values go into the file as it stands now.
    IniFile file = IniFile::Load(settingsPath_.toStdString());
    WriteBackSettings(file, values);
    std::string reason;
    if (file.Save(settingsPath_.toStdString(), reason))
        return true;
    error = QStringLiteral("%1 に書き込めません").arg(settingsPath_);
    return false;
}
