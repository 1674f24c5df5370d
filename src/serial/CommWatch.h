#pragma once
// The watch of one opening of the port, on the owner's thread. The watch
// turns each wake-up of the owner's event loop into at most one notification
// and runs its handler at once, there. While a handler runs no other
// notification comes, so the handler finds the bytes it was told of still
// waiting, and a wait inside it (WriteData's, a dialog's) brings no second
// notification; the watch is paused for such a wait only. A steady stream
// costs one wake-up of one thread per notification, with no hand-over
// between threads.
//
// A receive notification means new bytes, as EV_RXCHAR does: bytes left
// unread are counted again by the next notification, which comes with the
// next byte. Two ways of watching give that:
// - the port itself, while every byte told of has been read and the mask
//   asks for received bytes alone: the loop wakes only when bytes wait, and
//   those are new. This is the steady state of a monitor, and the cheapest.
// - an edge-triggered epoll descriptor that holds the port, otherwise:
//   bytes left unread, a mask without evRxchar (whose bytes must not wake
//   the loop again and again) or with evTxempty. It wakes once for each
//   arrival of new bytes, and a terminal also wakes its waiters without new
//   bytes, so a wake-up counts only when more bytes wait than were left
//   after the last look (less what ReadData took since).
// After each wake-up the watch takes whichever fits.
#include "serial/CommTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

class TComm;
class CommEventLoop;
class SerialDevice;
class CommDescriptorWatch;

// What one wake-up of the watch saw.
struct TWatchWakeup {
    bool portReadable = false;
    bool portWritable = false;
    bool portHungUp = false;
};

enum class TWatchNotice { None, Receive, Transmit, Lost };

// The one notification a wake-up makes: a device that hung up first; then
// received bytes under evRxchar, which win over an output queue found empty
// under evTxempty. A change of the event mask makes its own notification.
TWatchNotice noticeFor(const TWatchWakeup& wakeup, TCommEventMask deviceMask);

class TCommWatch : public std::enable_shared_from_this<TCommWatch> {
public:
    // Owner's thread. Watches the open `device` with the event mask evRxchar
    // alone; it must stay open until stop() has returned. Throws
    // std::system_error when the watch's descriptor cannot be made.
    static std::shared_ptr<TCommWatch> start(TComm& comm, SerialDevice& device, CommEventLoop& loop);

    ~TCommWatch();
    TCommWatch(const TCommWatch&) = delete;
    TCommWatch& operator=(const TCommWatch&) = delete;

    // Owner's thread: replaces the device's event mask; takes effect at once,
    // and an event notification with the new mask follows from the loop.
    void setMask(TCommEventMask mask);
    TCommEventMask mask() const { return mask_; }

    // Owner's thread: ReadData took `count` bytes from the input queue.
    void noteTaken(int count) { taken_ += static_cast<std::uint64_t>(count); }

    // True until stop(): the port is to be watched.
    bool watching() const { return watching_; }

    // Owner's thread: ends the watch. Notifications still on their way
    // (a change of mask) are dropped. May be called from a handler.
    void stop();

private:
    TCommWatch(TComm& comm, SerialDevice& device, CommEventLoop& loop);

    struct InputLook {
        int waiting;  // bytes in the input queue, -errno when the device is gone
        bool arrived; // some of them came since the last look
    };

    void ready(bool portWoke);
    void portReady();
    void edgeReady();
    void chooseDescriptor();
    std::int64_t bytesLeftUnread() const;
    TWatchWakeup takeWakeup();
    InputLook lookAtInput();
    InputLook noteWaiting(int waiting);
    void notify(TWatchNotice notice);
    void notifyReceive();
    void notifyReceived(const InputLook& input);
    void notifyTransmit();
    void notifyLost();
    void notifyMaskChange();
    void run(const std::function<void(TComm&)>& notification);
    void followMask();

    TComm& Comm;
    SerialDevice& Device;
    const int PortHandle;
    CommEventLoop& loop_;
    int epollFd_ = -1;
    std::unique_ptr<CommDescriptorWatch> portDescriptor_;  // the port itself
    std::unique_ptr<CommDescriptorWatch> edgeDescriptor_;  // the epoll descriptor
    bool watchingPort_ = false;  // which of the two the loop watches
    // False after the port woke the loop with nothing to tell: a level that
    // does not clear must not wake the loop for ever.
    bool portWakesUseful_ = true;
    TCommEventMask mask_;
    bool watching_ = true;
    bool portWatched_ = true;  // false once the port hung up
    bool maskChangePosted_ = false;
    bool handling_ = false;  // a handler runs
    bool paused_ = false;    // nothing is watched until it is done
    std::uint64_t taken_ = 0;
    std::int64_t seenWaiting_ = 0;
    std::uint64_t seenTaken_ = 0;
};
