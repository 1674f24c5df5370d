/*
 * Runs one serial port for its owner. Open finds the device path, applies the stored settings and
 * starts the watch; Close ends the watch before it lets go of the device. Sending runs waiting
 * events until the output queue has room, so the owner's handlers can run, and even close the
 * port, in the middle of a send. Events reach those handlers through the DoComm methods, which
 * pass them on only while the port is open.
 */
#include "serial/Comm.h"

#include "serial/CommEventLoop.h"
#include "serial/CommWatch.h"
#include "serial/LineSettings.h"
#include "serial/SerialDevice.h"

#include <cerrno>
#include <climits>
#include <stdexcept>
#include <sys/ioctl.h>
#include <system_error>

namespace {

constexpr std::int32_t InvalidHandle = -1;
constexpr std::chrono::milliseconds RoomPollInterval{10};

const char* const NotStartedMessage = "Communication was not started";
const char* const TooLongMessage = "It is too long transmission data.";
const char* const ClosedMessage = "Communication Port is Close";

void refuseNegativeCount(int count, const char* operation)
{
    if (count < 0)
        throw std::invalid_argument(std::string(operation) + ": negative byte count " + std::to_string(count));
}

} // namespace

TComm::TComm(CommEventLoop& loop)
    : Loop_(loop)
    , Device_(std::make_unique<SerialDevice>())
{
}

TComm::~TComm()
{
    Close();
}

// This and the setters below hand assign the field, the new value and the matching apply method,
// the same one that applyAll runs during Open.
void TComm::setBaudRate(std::int32_t value)
{
    assign(BaudRate_, value, &TComm::applyBaudRate);
}

void TComm::setParityBits(TCommParityBits value)
{
    assign(ParityBits_, value, &TComm::applyParityBits);
}

void TComm::setByteSize(TCommByteSize value)
{
    assign(byteSize_, value, &TComm::applyByteSize);
}

void TComm::setStopBits(TCommStopBits value)
{
    assign(StopBits_, value, &TComm::applyStopBits);
}

void TComm::setFlowControls(TCommFlowControls value)
{
    assign(FlowControls_, value, &TComm::applyFlowControls);
}

void TComm::setReceiveNotifySize(std::int32_t value)
{
    assign(ReceiveNotifySize_, value, &TComm::applyReceiveNotifySize);
}

void TComm::setSendNotifySize(std::int32_t value)
{
    assign(SendNotifySize_, value, &TComm::applySendNotifySize);
}

void TComm::setEventMask(TCommEventMask value)
{
    assign(EventMask_, value, &TComm::applyEventMask);
}

std::string TComm::DevicePath() const
{
    return DevicePathOf(Port_);
}

std::string TComm::DevicePathOf(std::uint8_t port) const
{
    return Devices_.pathOf(port);
}

bool TComm::IsOpen() const
{
    return Device_->isOpen();
}

// Asks for more than IsOpen: a watch must exist and still be watching.
bool TComm::Active() const
{
    return Watch_ && Watch_->watching();
}

void TComm::Open()
{
    // Opening an open port changes nothing, so its settings and running watch stay as they are.
    if (IsOpen())
        return;
    const std::string path = DevicePath();
    // An adapter named by what it is that is not plugged in.
    if (path.empty() && !Devices_.entryOf(Port_).empty())
        throw ECommOpenError(InvalidHandle, ENODEV, Devices_.entryOf(Port_));
    // The port number has neither a path nor an entry, so there is no error number or name to pass
    // on.
    if (path.empty())
        throw ECommOpenError(InvalidHandle);
    if (const int error = Device_->open(path); error != 0)
        throw ECommOpenError(InvalidHandle, error, path);
    // From here on the device is open, so any failure has to close it again before it reaches the
    // caller.
    try {
        Device_->purge();
        applyAll();
        startWatch();
    } catch (...) {
        // Never left half open: a later Open starts afresh.
        Device_->close();
        // Rethrown unchanged, so the caller still learns the first cause.
        throw;
    }
    // Reached only once the settings are applied and the watch has started; Close drops the same
    // line.
    Device_->raiseLines(TIOCM_DTR);
}

void TComm::startWatch()
{
    try {
        Watch_ = TCommWatch::start(*this, *Device_, Loop_);
    } catch (const std::system_error& error) {
        // Callers of Open then get the same error type as for a device that cannot be opened, with
        // the system's error number kept.
        throw ECommOpenError(InvalidHandle, error.code().value(), DevicePath());
    }
}

void TComm::Close()
{
    // Makes a repeated Close harmless, which the destructor relies on when the owner has already
    // closed the port.
    if (!IsOpen())
        return;
    // The watch ends before anything it uses is touched or closed.
    if (Watch_) {
        Watch_->stop();
        Watch_.reset();
    }
    // The line and the queues are handled while the device is still open, so closing it comes
    // last.
    Device_->dropLines(TIOCM_DTR);
    Device_->purge();
    Device_->close();
}

void TComm::applyAll()
{
    applyBaudRate();
    applyByteSize();
    applyParityBits();
    applyStopBits();
    applyFlowControls();
    applyReceiveNotifySize();
    applySendNotifySize();
    applyEventMask();
}

void TComm::applyBaudRate()
{
    // The line runs at the user-defined speed; BaudRate only records the
    // owner's choice. Speed 0 would hang the line up: not applied.
    if (BaudRateUserDefined_ != 0)
        Device_->setSpeed(BaudRateUserDefined_);
}

void TComm::applyByteSize()
{
    Device_->changeSettings([this](termios& settings) { LineSettings::applyByteSize(settings, byteSize_); });
}

void TComm::applyParityBits()
{
    Device_->changeSettings([this](termios& settings) { LineSettings::applyParity(settings, ParityBits_); });
}

void TComm::applyStopBits()
{
    Device_->changeSettings([this](termios& settings) { LineSettings::applyStopBits(settings, StopBits_); });
}

void TComm::applyFlowControls()
{
    Device_->changeSettings([this](termios& settings) { LineSettings::applyFlowControls(settings, FlowControls_); });
    Device_->raiseLines(LineSettings::linesToRaise(FlowControls_));
}

void TComm::applyReceiveNotifySize()
{
    // Linux keeps its own input thresholds; the limit is only checked.
    LineSettings::xoffLimit(InQueueSize_, ReceiveNotifySize_);
}

void TComm::applySendNotifySize()
{
    // As with the receive size, nothing is set on the device here.
    LineSettings::xonLimit(SendNotifySize_);
}

void TComm::applyEventMask()
{
    // During Open the watch does not exist yet; it starts with evRxchar alone.
    if (Watch_)
        Watch_->setMask(EventMask_);
}

void TComm::WriteData(const void* Buffer, int Count)
{
    if (!IsOpen())
        throw ECommError(NotStartedMessage);
    // A block larger than the whole queue would never fit, even with nothing queued, and
    // waitForRoom would not end.
    if (Count > OutQueueSize_)
        throw ECommError(TooLongMessage);
    // A negative count passes the size test above, so it needs a test of its own.
    refuseNegativeCount(Count, "WriteData");
    // A count of 0 still runs waiting events and can throw if the port gets closed, but nothing is
    // written.
    waitForRoom(Count);
    if (Count > 0)
        Device_->write(Buffer, Count, TransferTimeout);
}

// Polls until the block fits beside what is still queued. With an OutQueueSize_ of 4096 and 4000
// bytes queued, 96 bytes may go at once while 97 must wait. It returns only when there is room; a
// closed port or a failed query ends it with an exception.
void TComm::waitForRoom(int count)
{
    for (;;) {
        // Events run before every look at the queue, so handlers are served at least once per
        // send, even when there is room already.
        Loop_.processPendingEvents();
        // A handler that ran meanwhile may have closed the port.
        if (!IsOpen())
            throw ECommError(NotStartedMessage);
        const int queued = SerialDevice::outputQueued(Device_->handle());
        // A negative result is an error number with its sign turned, so it is turned back for the
        // exception.
        if (queued < 0)
            throw ECommReadWriteError(-queued);
        if (OutQueueSize_ - queued >= count)
            return;
        Device_->pause(RoomPollInterval);
    }
}

int TComm::ReadData(void* Buffer, int Count)
{
    if (!IsOpen())
        throw ECommError(ClosedMessage);
    refuseNegativeCount(Count, "ReadData");
    // Nothing is asked for, so neither the device nor the watch's count is touched.
    if (Count == 0)
        return 0;
    const int count = Device_->read(Buffer, Count, TransferTimeout);
    // The watch tells bytes that arrive from bytes still waiting by this count.
    if (Watch_)
        Watch_->noteTaken(count);
    return count;
}

void TComm::SendString(std::string_view Text)
{
    // Clamped so that the conversion to int cannot turn a huge size into a negative or small
    // count; WriteData then refuses whatever exceeds the queue size.
    const int count = Text.size() > INT_MAX ? INT_MAX : static_cast<int>(Text.size());
    WriteData(Text.data(), count);
}

void TComm::DoCommEvent(TCommEventMask deviceMask)
{
    // An event that comes when the port is already closed, or when no handler is set, is dropped;
    // the three methods below do the same.
    if (IsOpen() && OnCommEvent)
        OnCommEvent(*this, deviceMask);
}

void TComm::DoCommReceive(std::uint16_t size)
{
    if (IsOpen() && OnCommReceive)
        OnCommReceive(*this, size);
}

void TComm::DoCommTransmit(std::uint16_t size)
{
    if (IsOpen() && OnCommTransmit)
        OnCommTransmit(*this, size);
}

void TComm::DoCommLost()
{
    if (IsOpen() && OnCommLost)
        OnCommLost(*this);
}
