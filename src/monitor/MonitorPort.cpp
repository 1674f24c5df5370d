// The port: opening at the selected speed, a lost device, the reopening once
// it is back, and the silence of a unit whose port is open.
#include "monitor/MonitorCore.h"

#include "history/LogRecord.h"
#include "history/TextCodec.h"
#include "instruments/PerformanceCounter.h"
#include "monitor/MonitorObserver.h"
#include "serial/Comm.h"

#include <array>
#include <sys/stat.h>

namespace {

constexpr std::array<int, 8> SpeedOfIndex{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

Event PortEvent(EventKind kind, const char* text, int port)
{
    return {.kind = kind, .port = port, .text = text + std::to_string(port), .recorded = true};
}

bool DeviceExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// " /dev/ttyUSB0: in use by another program", ": names no device".
std::string WhyNotOpened(const ECommOpenError& error)
{
    const std::string device = error.Device.empty() ? "" : " " + ToAnsi(QString::fromStdString(error.Device));
    return device + ": " + error.Reason();
}

} // namespace

int MonitorCore::Port() const
{
    return Comm1->Port();
}

void MonitorCore::setPort(std::uint8_t port)
{
    Comm1->setPort(port);
}

bool MonitorCore::OpenCommPort()
{
    portInUse_ = Comm1->Port();
    std::string whyNot;
    if (TryOpen(&whyNot)) {
        Happen(PortEvent(EventKind::PortOpened, "Comm Open Complete Port.", PortInUse()));
        return true;
    }
    Happen(PortEvent(EventKind::PortOpenFailed, "Comm Open Error Port.", PortInUse()));
    Happen({.kind = EventKind::PortOpenReason,
            .port = PortInUse(),
            .text = "Port." + std::to_string(PortInUse()) + whyNot,
            .recorded = true});
    return false;
}

bool MonitorCore::TryOpen(std::string* whyNot)
{
    // Comm1 opens the port its Port names; that is the operator's choice,
    // so it names the port in use for the opening and is given back after.
    struct ChoiceKept {
        TComm& comm;
        const std::uint8_t chosen = comm.Port();
        ~ChoiceKept() { comm.setPort(chosen); }
    };
    const ChoiceKept kept{*Comm1};
    Comm1->setPort(portInUse_);
    try {
        if (speedIndex_ >= 0 && speedIndex_ < static_cast<int>(SpeedOfIndex.size()))
            Comm1->setBaudRate(SpeedOfIndex[static_cast<std::size_t>(speedIndex_)]);
        Comm1->Open();
    } catch (const ECommOpenError& error) {
        // Reported in the core's own words; the exception goes no further.
        if (whyNot)
            *whyNot = WhyNotOpened(error);
        return false;
    } catch (const std::exception& error) {
        if (whyNot)
            *whyNot = std::string(": ") + error.what();
        return false;
    }
    portOpened_ = true;
    reopenWanted_ = false;
    silence_.watchFrom(MonotonicMilliseconds());
    return true;
}

void MonitorCore::ClosePort()
{
    if (portOpened_)
        Comm1->Close();
    portOpened_ = false;
    reopenWanted_ = false;
    silence_.stopWatching();
}

void MonitorCore::Comm1CommLost(TComm& Sender)
{
    // The device hung up or vanished (an adapter unplugged): close our side,
    // say so, and open it again once it is back.
    const int port = PortInUse();
    Sender.Close();
    portOpened_ = false;
    silence_.stopWatching();
    reopenWanted_ = true;
    Happen(PortEvent(EventKind::PortLost, "Comm Lost Port.", port));
}

void MonitorCore::Tick()
{
    ReportHistoryError(history_.RetryPending());
    CheckSilence();
    ReopenIfBack();
}

void MonitorCore::ReopenIfBack()
{
    // Tried only once the device file is there again, so a missing device
    // costs one stat a second and no records.
    if (portOpened_ || !reopenWanted_ || !settings_.AutoReopen || !DeviceExists(Comm1->DevicePathOf(portInUse_)))
        return;
    if (!TryOpen())
        return;
    Happen(PortEvent(EventKind::PortReopened, "Comm Open Complete Port.", PortInUse()));
}

void MonitorCore::CheckSilence()
{
    if (silence_.check(MonotonicMilliseconds()) != SilenceWatch::Change::BecameSilent)
        return;
    Happen({.kind = EventKind::Silence,
            .text = "No Report " + std::to_string(silence_.seconds()) + "s",
            .recorded = true});
}

void MonitorCore::NoteReportForSilence()
{
    if (silence_.reportArrived(MonotonicMilliseconds()) != SilenceWatch::Change::Resumed)
        return;
    // After the report's own records; the notice goes with its record.
    Happen({.kind = EventKind::Resumed, .text = "Report Resumed", .recorded = true});
}

std::int64_t MonitorCore::MonotonicMilliseconds()
{
    std::int64_t frequency = 0;
    if (!counter_.QueryFrequency(frequency) || frequency <= 0)
        return 0;
    const std::int64_t ticks = counter_.QueryCounter();
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

void MonitorCore::SendByte(std::uint8_t value, const std::string& user)
{
    Comm1->SendString(std::string(1, static_cast<char>(value)));
    Happen({.kind = EventKind::ByteSent,
            .port = PortInUse(),
            .user = user,
            .text = "Byte Sent " + std::to_string(value) + " (output setting " + std::to_string(value) + " %)"});
}
