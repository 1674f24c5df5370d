#pragma once
// TComm: the serial port component, on POSIX termios.
//
// The owner's (user-interface) thread assigns the properties and calls Open,
// Close, WriteData and SendString. While the port is open a watch
// (TCommWatch) has the owner's event loop, given to the constructor, watch
// the port, and runs each notification's handler on the owner's thread, one
// at a time, serialised with the owner's other handlers. A receive handler
// finds the Size bytes it was told of still waiting and takes them with
// ReadData. A change of the event mask is notified from the loop, and is
// dropped when its opening was closed meanwhile. An exception thrown by a
// handler goes to the loop's reportException; the watch goes on.
//
// Properties marked "applied while open" reach the device at once when the
// port is open; the others wait for the next Open, which applies all of them
// in this order: BaudRate, byteSize, ParityBits, StopBits, FlowControls,
// ReceiveNotifySize, SendNotifySize, EventMask. How each setting maps onto
// termios is described in LineSettings.h.
#include "serial/CommErrors.h"
#include "serial/CommTypes.h"
#include "serial/PortDevices.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TComm;
class TCommWatch;
class CommEventLoop;
class SerialDevice;

using TCommNotifyEvent = std::function<void(TComm& Sender, TCommEventMask EventMask)>;
using TCommNotifyRxTxEvent = std::function<void(TComm& Sender, std::uint16_t Size)>;
using TCommLostEvent = std::function<void(TComm& Sender)>;

class TComm {
public:
    // The read and the write time-out, each for a whole transfer.
    static constexpr std::chrono::milliseconds TransferTimeout{1000};

    explicit TComm(CommEventLoop& loop);
    virtual ~TComm();
    TComm(const TComm&) = delete;
    TComm& operator=(const TComm&) = delete;

    // Port number; the device it names comes from setPortDevices (0 names
    // none). Default 1; used by the next Open.
    std::uint8_t Port() const { return Port_; }
    void setPort(std::uint8_t value) { Port_ = value; }

    // The speed the owner selected; default 9600; applied while open, but
    // the line runs at BaudRateUserDefined.
    std::int32_t BaudRate() const { return BaudRate_; }
    void setBaudRate(std::int32_t value);

    // The speed set on the line, 1..65535 (0 is not applied); default 9600;
    // reaches the device at the next assignment of BaudRate or Open.
    std::uint16_t BaudRateUserDefined() const { return BaudRateUserDefined_; }
    void setBaudRateUserDefined(std::uint16_t value) { BaudRateUserDefined_ = value; }

    // Default cpbNone; applied while open.
    TCommParityBits ParityBits() const { return ParityBits_; }
    void setParityBits(TCommParityBits value);

    // Default cbs8; applied while open.
    TCommByteSize byteSize() const { return byteSize_; }
    void setByteSize(TCommByteSize value);

    // Default csb1; applied while open.
    TCommStopBits StopBits() const { return StopBits_; }
    void setStopBits(TCommStopBits value);

    // Default [cfcRtsCts]; applied while open.
    TCommFlowControls FlowControls() const { return FlowControls_; }
    void setFlowControls(TCommFlowControls value);

    // Default 4096; used by the next Open and by the XOFF limit.
    std::uint16_t InQueueSize() const { return InQueueSize_; }
    void setInQueueSize(std::uint16_t value) { InQueueSize_ = value; }

    // Default 4096; the largest block one WriteData takes.
    std::uint16_t OutQueueSize() const { return OutQueueSize_; }
    void setOutQueueSize(std::uint16_t value) { OutQueueSize_ = value; }

    // XOFF limit = InQueueSize - ReceiveNotifySize; default 3072; applied
    // while open: std::out_of_range when the limit leaves 0..65535.
    std::int32_t ReceiveNotifySize() const { return ReceiveNotifySize_; }
    void setReceiveNotifySize(std::int32_t value);

    // XON limit; default 1024; applied while open: std::out_of_range when it
    // leaves 0..65535.
    std::int32_t SendNotifySize() const { return SendNotifySize_; }
    void setSendNotifySize(std::int32_t value);

    // Default []; applied while open: replaces the events the watch reports
    // (a mask without evRxchar stops receive notifications). Open itself
    // leaves the watch with evRxchar alone.
    TCommEventMask EventMask() const { return EventMask_; }
    void setEventMask(TCommEventMask value);

    // Raised for a wake-up without received bytes or an empty output queue,
    // in practice a change of the event mask; gets the watch's mask.
    TCommNotifyEvent OnCommEvent;
    // Raised when new bytes arrived; Size = the bytes then waiting.
    TCommNotifyRxTxEvent OnCommReceive;
    // Raised under evTxempty when the output queue was found empty.
    TCommNotifyRxTxEvent OnCommTransmit;
    // Raised once per opening when the device hangs up or vanishes (USB
    // adapter unplugged, pseudo-terminal master closed). The watch stops
    // looking at the device; transfers fail; Close still works.
    TCommLostEvent OnCommLost;

    // The port-number-to-device map that Port is looked up in.
    void setPortDevices(const PortDevices& devices) { Devices_ = devices; }
    const PortDevices& portDevices() const { return Devices_; }
    // The device file the current Port names, empty when it names none.
    std::string DevicePath() const;
    std::string DevicePathOf(std::uint8_t port) const;

    // True while the watch is to keep watching.
    bool Active() const;
    bool IsOpen() const;

    // Opens the port with the current settings and starts the watch. Does
    // nothing when open. ECommOpenError ("Open ErrorCode = -1", with the
    // errno and the device) when the port cannot be opened; a range error of the settings closes the port again
    // and passes on. Either way the component stays closed.
    void Open();
    // Stops the watch, drops DTR, purges both queues and closes. Does nothing
    // when closed.
    void Close();

    // Sends Count bytes (at most OutQueueSize). Waits for room in the output
    // queue while the owner's loop handles its events, then writes for at
    // most TransferTimeout; bytes not sent by then are given up.
    void WriteData(const void* Buffer, int Count);
    // Takes up to Count bytes, waiting at most TransferTimeout for them all;
    // returns the number of bytes actually read.
    int ReadData(void* Buffer, int Count);
    // WriteData with the text's bytes.
    void SendString(std::string_view Text);

protected:
    // The notifications, run on the owner's thread. Each does nothing when
    // the port is closed or its handler is unset.
    virtual void DoCommEvent(TCommEventMask deviceMask);
    virtual void DoCommReceive(std::uint16_t size);
    virtual void DoCommTransmit(std::uint16_t size);
    virtual void DoCommLost();

private:
    friend class TCommWatch;

    template <typename Value>
    void assign(Value& field, Value value, void (TComm::*apply)())
    {
        field = value;
        if (IsOpen())
            (this->*apply)();
    }

    void applyAll();
    void applyBaudRate();
    void applyByteSize();
    void applyParityBits();
    void applyStopBits();
    void applyFlowControls();
    void applyReceiveNotifySize();
    void applySendNotifySize();
    void applyEventMask();
    void startWatch();
    void waitForRoom(int count);

    CommEventLoop& Loop_;
    std::unique_ptr<SerialDevice> Device_;
    PortDevices Devices_;
    std::shared_ptr<TCommWatch> Watch_;

    std::uint8_t Port_ = 1;
    std::int32_t BaudRate_ = 9600;
    std::uint16_t BaudRateUserDefined_ = 9600;
    TCommParityBits ParityBits_ = cpbNone;
    TCommByteSize byteSize_ = cbs8;
    TCommStopBits StopBits_ = csb1;
    TCommFlowControls FlowControls_{cfcRtsCts};
    std::uint16_t InQueueSize_ = 4096;
    std::uint16_t OutQueueSize_ = 4096;
    std::int32_t ReceiveNotifySize_ = 3072;
    std::int32_t SendNotifySize_ = 1024;
    TCommEventMask EventMask_;
};
