#pragma once
// The watch thread of one opening of the port. It blocks (never spins) on the
// port and on a wake-up descriptor of its own, turns each wake-up into at most
// one notification and hands it to the owner's thread through the event loop.
// It goes back to waiting at once, but it does not look at the port again
// until the owner has run that notification, so the handler finds the bytes
// it was told of still waiting. The owner signals the end of its handling
// only when the watch woke meanwhile and asked for it, so a steady stream
// costs one wake-up of each thread per notification.
//
// A receive notification means new bytes, as EV_RXCHAR does: bytes left
// unread are counted again by the next notification, which comes with the
// next byte. The port is watched edge-triggered, but a terminal also wakes
// its waiters without new bytes, so a wake-up counts only when more bytes
// wait than were left after the last look (less what ReadData took since).
#include "serial/CommTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class TComm;
class CommEventLoop;

// What one wake-up of the watch saw.
struct TWatchWakeup {
    bool portReadable = false;
    bool portWritable = false;
    bool portHungUp = false;
    bool maskChanged = false;
};

enum class TWatchNotice { None, Receive, Transmit, Event, Lost };

// The one notification a wake-up makes: a device that hung up first; then a
// change of the event mask (which ends a wait without an event, so bytes that
// came with it wait for the next byte); then received bytes under evRxchar,
// which win over an output queue found empty under evTxempty.
TWatchNotice noticeFor(const TWatchWakeup& wakeup, TCommEventMask deviceMask);

class TCommWatch : public std::enable_shared_from_this<TCommWatch> {
public:
    // Owner's thread. Watches `portHandle` with the event mask evRxchar
    // alone; the handle must stay open until stop() has returned. Throws
    // std::system_error when the thread's descriptors cannot be made.
    static std::shared_ptr<TCommWatch> start(TComm& comm, int portHandle, CommEventLoop& loop);

    ~TCommWatch();
    TCommWatch(const TCommWatch&) = delete;
    TCommWatch& operator=(const TCommWatch&) = delete;

    // Owner's thread: replaces the device's event mask; takes effect at once.
    void setMask(TCommEventMask mask);
    TCommEventMask mask() const;

    // Owner's thread: ReadData took `count` bytes from the input queue.
    void noteTaken(int count) { taken_ += static_cast<std::uint64_t>(count); }

    // True until stop(): the thread is to keep watching.
    bool watching() const { return watching_; }

    // Owner's thread: ends the watch, wakes the thread and waits for it.
    // Notifications still on their way to the owner are dropped.
    void stop();

private:
    TCommWatch(TComm& comm, int portHandle, CommEventLoop& loop);

    struct InputLook {
        int waiting;  // bytes in the input queue, -errno when the device is gone
        bool arrived; // some of them came since the last look
    };

    void run();
    InputLook lookAtInput();
    TWatchWakeup waitForWakeup(int timeoutMs);
    void notify(TWatchNotice notice, TCommEventMask mask);
    void notifyReceive();
    void notifyTransmit();
    void notifyLost();
    void handOver(std::function<void(TComm&)> notification);
    void runOnOwner(const std::function<void(TComm&)>& notification);
    void finishHandling(std::uint64_t ticket);
    void waitForOwner();
    void waitForWakeFd();
    void drainWakeFd();
    void wake();
    void followMask(TCommEventMask mask);
    bool maskChangePending() const;

    TComm& Comm;
    const int PortHandle;
    CommEventLoop& loop_;
    int wakeFd_ = -1;
    int epollFd_ = -1;
    std::atomic<bool> watching_{true};
    // The event mask in the low 16 bits and the number of its changes above,
    // read in one piece so that a mask is never seen without its change.
    std::atomic<std::uint64_t> maskState_;
    std::uint64_t seenMaskChanges_ = 0; // watch thread only
    std::atomic<std::uint64_t> handled_{0};
    std::atomic<bool> ownerAwaited_{false}; // the watch waits for handled_ to catch up
    std::atomic<std::uint64_t> taken_{0};
    std::int64_t seenWaiting_ = 0; // watch thread only
    std::uint64_t seenTaken_ = 0;  // watch thread only
    std::uint64_t posted_ = 0;     // watch thread only
    bool portWatched_ = true;   // watch thread only
    std::thread thread_;
};
