#include "serial/CommWatch.h"

#include "serial/Comm.h"
#include "serial/CommEventLoop.h"
#include "serial/SerialDevice.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/epoll.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int MaxNotifiedSize = 0xFFFF;

std::uint32_t portInterest(TCommEventMask mask)
{
    // Edge-triggered: a wake-up for every arrival of new bytes, none for
    // bytes that merely stay unread.
    std::uint32_t events = EPOLLIN | EPOLLET;
    if (mask.contains(evTxempty))
        events |= EPOLLOUT;
    return events;
}

} // namespace

TWatchNotice noticeFor(const TWatchWakeup& wakeup, TCommEventMask deviceMask)
{
    if (wakeup.portHungUp)
        return TWatchNotice::Lost;
    if (wakeup.portReadable && deviceMask.contains(evRxchar))
        return TWatchNotice::Receive;
    if (wakeup.portWritable && deviceMask.contains(evTxempty))
        return TWatchNotice::Transmit;
    return TWatchNotice::None;
}

std::shared_ptr<TCommWatch> TCommWatch::start(TComm& comm, SerialDevice& device, CommEventLoop& loop)
{
    std::shared_ptr<TCommWatch> watch(new TCommWatch(comm, device, loop));
    // Watched only once the object is shared, so that a wake-up can tell
    // whether its opening still exists.
    const auto wakeUp = [weak = std::weak_ptr<TCommWatch>(watch)](bool portWoke) {
        if (const auto alive = weak.lock())
            alive->ready(portWoke);
    };
    watch->portDescriptor_ = loop.watchReadable(watch->PortHandle, [wakeUp] { wakeUp(true); });
    watch->edgeDescriptor_ = loop.watchReadable(watch->epollFd_, [wakeUp] { wakeUp(false); });
    watch->chooseDescriptor();
    return watch;
}

TCommWatch::TCommWatch(TComm& comm, SerialDevice& device, CommEventLoop& loop)
    : Comm(comm)
    , Device(device)
    , PortHandle(device.handle())
    , loop_(loop)
    , mask_{evRxchar}
{
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "epoll_create1");
    epoll_event portEvent{portInterest(mask_), {.fd = PortHandle}};
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, PortHandle, &portEvent) < 0) {
        const int error = errno;
        ::close(epollFd_);
        throw std::system_error(error, std::generic_category(), "epoll_ctl");
    }
}

TCommWatch::~TCommWatch()
{
    stop();
    ::close(epollFd_);
}

void TCommWatch::setMask(TCommEventMask mask)
{
    mask_ = mask;
    followMask();
    chooseDescriptor();
    // Changes before the loop gets round to it make one notification.
    if (!maskChangePosted_)
        notifyMaskChange();
}

void TCommWatch::stop()
{
    watching_ = false;
    portDescriptor_.reset();
    edgeDescriptor_.reset();
}

// The loop found a watched descriptor readable: one wake-up, at most one
// notification, its handler run here.
void TCommWatch::ready(bool portWoke)
{
    if (!watching_)
        return;
    if (handling_) {
        // A handler waits in a loop of its own (WriteData, a dialog): no
        // second notification, and no wake-ups either until it is done.
        portDescriptor_->setEnabled(false);
        edgeDescriptor_->setEnabled(false);
        paused_ = true;
        return;
    }
    // A wake-up that was on its way when the watch changed ways is the
    // other way's business: what it saw is seen again there.
    if (portWoke != watchingPort_)
        return;
    if (portWoke)
        portReady();
    else
        edgeReady();
    chooseDescriptor();
}

// The port is readable or hung up, and every byte told of before was read:
// whatever waits is new. It is read at once, into the device's look-ahead,
// so that its count costs no call of its own.
void TCommWatch::portReady()
{
    const InputLook input = noteWaiting(Device.readAhead());
    if (input.waiting < 0 || (input.waiting == 0 && SerialDevice::hungUp(PortHandle))) {
        notifyLost();
        return;
    }
    if (input.waiting == 0)
        portWakesUseful_ = false;
    notifyReceived(input);
}

void TCommWatch::edgeReady()
{
    const TWatchWakeup wakeup = takeWakeup();
    const TWatchNotice notice = noticeFor(wakeup, mask_);
    // Bytes that came while the mask hid them are not new any more: the
    // next byte counts them.
    if (wakeup.portReadable && notice != TWatchNotice::Receive && notice != TWatchNotice::Lost)
        lookAtInput();
    notify(notice);
}

// The port is watched itself only while that cannot wake the loop for bytes
// that are not new, or for an output queue.
void TCommWatch::chooseDescriptor()
{
    if (!watching_ || !portDescriptor_)
        return;
    watchingPort_ = portWatched_ && portWakesUseful_ && bytesLeftUnread() <= 0 && mask_.contains(evRxchar)
                    && !mask_.contains(evTxempty);
    if (paused_)
        return;
    portDescriptor_->setEnabled(watchingPort_);
    edgeDescriptor_->setEnabled(!watchingPort_);
}

std::int64_t TCommWatch::bytesLeftUnread() const
{
    return seenWaiting_ - static_cast<std::int64_t>(taken_ - seenTaken_);
}

TWatchWakeup TCommWatch::takeWakeup()
{
    std::array<epoll_event, 1> events{};
    int ready = 0;
    do {
        ready = ::epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), 0);
    } while (ready < 0 && errno == EINTR);
    TWatchWakeup wakeup;
    if (ready > 0) {
        wakeup.portReadable = (events[0].events & EPOLLIN) != 0;
        wakeup.portWritable = (events[0].events & EPOLLOUT) != 0;
        wakeup.portHungUp = (events[0].events & (EPOLLHUP | EPOLLERR)) != 0;
    }
    return wakeup;
}

TCommWatch::InputLook TCommWatch::lookAtInput()
{
    return noteWaiting(Device.inputWaiting());
}

TCommWatch::InputLook TCommWatch::noteWaiting(int waiting)
{
    if (waiting < 0)
        return {waiting, false};
    const std::int64_t left = bytesLeftUnread();
    seenWaiting_ = waiting;
    seenTaken_ = taken_;
    return {waiting, waiting > left};
}

void TCommWatch::notify(TWatchNotice notice)
{
    switch (notice) {
    case TWatchNotice::None:
        return;
    case TWatchNotice::Lost:
        notifyLost();
        return;
    case TWatchNotice::Receive:
        notifyReceive();
        return;
    case TWatchNotice::Transmit:
        notifyTransmit();
        return;
    }
}

void TCommWatch::notifyReceive()
{
    notifyReceived(lookAtInput());
}

void TCommWatch::notifyReceived(const InputLook& input)
{
    if (input.waiting < 0) {
        notifyLost();
        return;
    }
    if (!input.arrived || input.waiting == 0)
        return;
    const auto size = static_cast<std::uint16_t>(std::min(input.waiting, MaxNotifiedSize));
    // New bytes that the edge told of: the port may wake the loop again.
    portWakesUseful_ = true;
    run([size](TComm& comm) { comm.DoCommReceive(size); });
}

void TCommWatch::notifyTransmit()
{
    const int queued = SerialDevice::outputQueued(PortHandle);
    if (queued < 0) {
        notifyLost();
        return;
    }
    const auto size = static_cast<std::uint16_t>(std::min(queued, MaxNotifiedSize));
    run([size](TComm& comm) { comm.DoCommTransmit(size); });
}

void TCommWatch::notifyLost()
{
    if (!portWatched_)
        return;
    // A device that hung up stays "ready" for ever: stop waiting on it, or
    // every wait would return at once.
    portWatched_ = false;
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, PortHandle, nullptr);
    run([](TComm& comm) { comm.DoCommLost(); });
}

// A change of mask ends a wait without an event: the notification follows
// from the loop, never inside the call that changed the mask, and bytes that
// came with it wait for the next byte.
void TCommWatch::notifyMaskChange()
{
    maskChangePosted_ = true;
    loop_.post([weak = weak_from_this()] {
        const auto watch = weak.lock();
        if (!watch || !watch->watching())
            return;
        watch->maskChangePosted_ = false;
        watch->lookAtInput();
        watch->run([mask = watch->mask_](TComm& comm) { comm.DoCommEvent(mask); });
        watch->chooseDescriptor();
    });
}

void TCommWatch::run(const std::function<void(TComm&)>& notification)
{
    // The handler may close the port, which ends this watch: it lives on
    // until the handler is done.
    const auto self = shared_from_this();
    handling_ = true;
    // The watch goes on whatever a handler throws.
    try {
        notification(Comm);
    } catch (const std::exception& error) {
        loop_.reportException(error.what());
    } catch (...) {
        loop_.reportException("Unknown exception in a serial port handler");
    }
    handling_ = false;
    if (paused_) {
        paused_ = false;
        chooseDescriptor();
    }
}

void TCommWatch::followMask()
{
    if (!portWatched_)
        return;
    epoll_event portEvent{portInterest(mask_), {.fd = PortHandle}};
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, PortHandle, &portEvent);
}
