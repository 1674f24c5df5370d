#include "serial/CommWatch.h"

#include "serial/Comm.h"
#include "serial/CommEventLoop.h"
#include "serial/SerialDevice.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int MaxNotifiedSize = 0xFFFF;
constexpr int MaskBits = 16;
constexpr std::uint64_t MaskPart = 0xFFFF;

std::uint32_t portInterest(TCommEventMask mask)
{
    // Edge-triggered: a wake-up for every arrival of new bytes, none for
    // bytes that merely stay unread.
    std::uint32_t events = EPOLLIN | EPOLLET;
    if (mask.contains(evTxempty))
        events |= EPOLLOUT;
    return events;
}

int checked(int result, const char* what)
{
    if (result < 0)
        throw std::system_error(errno, std::generic_category(), what);
    return result;
}

} // namespace

TWatchNotice noticeFor(const TWatchWakeup& wakeup, TCommEventMask deviceMask)
{
    if (wakeup.portHungUp)
        return TWatchNotice::Lost;
    if (wakeup.maskChanged)
        return TWatchNotice::Event;
    if (wakeup.portReadable && deviceMask.contains(evRxchar))
        return TWatchNotice::Receive;
    if (wakeup.portWritable && deviceMask.contains(evTxempty))
        return TWatchNotice::Transmit;
    return TWatchNotice::None;
}

std::shared_ptr<TCommWatch> TCommWatch::start(TComm& comm, int portHandle, CommEventLoop& loop)
{
    std::shared_ptr<TCommWatch> watch(new TCommWatch(comm, portHandle, loop));
    // The thread starts only once the object is shared, so that the
    // notifications it posts can tell whether their opening still exists.
    watch->thread_ = std::thread([raw = watch.get()] { raw->run(); });
    return watch;
}

TCommWatch::TCommWatch(TComm& comm, int portHandle, CommEventLoop& loop)
    : Comm(comm)
    , PortHandle(portHandle)
    , loop_(loop)
    , maskState_(TCommEventMask{evRxchar}.bits())
{
    try {
        wakeFd_ = checked(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC), "eventfd");
        epollFd_ = checked(::epoll_create1(EPOLL_CLOEXEC), "epoll_create1");
        epoll_event wakeEvent{EPOLLIN, {.fd = wakeFd_}};
        checked(::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &wakeEvent), "epoll_ctl");
        epoll_event portEvent{portInterest(mask()), {.fd = PortHandle}};
        checked(::epoll_ctl(epollFd_, EPOLL_CTL_ADD, PortHandle, &portEvent), "epoll_ctl");
    } catch (...) {
        if (epollFd_ >= 0)
            ::close(epollFd_);
        if (wakeFd_ >= 0)
            ::close(wakeFd_);
        throw;
    }
}

TCommWatch::~TCommWatch()
{
    stop();
    ::close(epollFd_);
    ::close(wakeFd_);
}

void TCommWatch::setMask(TCommEventMask mask)
{
    const std::uint64_t changes = (maskState_ >> MaskBits) + 1;
    maskState_ = (changes << MaskBits) | mask.bits();
    wake();
}

TCommEventMask TCommWatch::mask() const
{
    return TCommEventMask::fromBits(static_cast<std::uint16_t>(maskState_ & MaskPart));
}

bool TCommWatch::maskChangePending() const
{
    return (maskState_ >> MaskBits) != seenMaskChanges_;
}

void TCommWatch::stop()
{
    watching_ = false;
    wake();
    if (thread_.joinable())
        thread_.join();
}

void TCommWatch::run()
{
    while (watching_) {
        // A change that came while a handler ran has no wake-up left to
        // wait for: look at the port without blocking.
        TWatchWakeup wakeup = waitForWakeup(maskChangePending() ? 0 : -1);
        waitForOwner();
        if (!watching_)
            break;
        const std::uint64_t state = maskState_;
        const auto current = TCommEventMask::fromBits(static_cast<std::uint16_t>(state & MaskPart));
        wakeup.maskChanged = (state >> MaskBits) != seenMaskChanges_;
        seenMaskChanges_ = state >> MaskBits;
        if (wakeup.maskChanged)
            followMask(current);
        const TWatchNotice notice = noticeFor(wakeup, current);
        // Bytes that came while the mask hid them, or together with a change
        // of mask, are not new any more: the next byte counts them.
        if (wakeup.portReadable && notice != TWatchNotice::Receive && notice != TWatchNotice::Lost)
            lookAtInput();
        notify(notice, current);
    }
}

TCommWatch::InputLook TCommWatch::lookAtInput()
{
    const std::uint64_t taken = taken_;
    const int waiting = SerialDevice::inputQueued(PortHandle);
    if (waiting < 0)
        return {waiting, false};
    const std::int64_t left = seenWaiting_ - static_cast<std::int64_t>(taken - seenTaken_);
    seenWaiting_ = waiting;
    seenTaken_ = taken;
    return {waiting, waiting > left};
}

TWatchWakeup TCommWatch::waitForWakeup(int timeoutMs)
{
    std::array<epoll_event, 2> events{};
    int ready = 0;
    do {
        ready = ::epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        // Cannot happen with our own descriptors; waiting for Close beats spinning.
        waitForWakeFd();
        return {};
    }
    TWatchWakeup wakeup;
    for (int i = 0; i < ready; ++i) {
        const epoll_event& event = events[static_cast<std::size_t>(i)];
        if (event.data.fd == wakeFd_) {
            drainWakeFd();
            continue;
        }
        wakeup.portReadable = (event.events & EPOLLIN) != 0;
        wakeup.portWritable = (event.events & EPOLLOUT) != 0;
        wakeup.portHungUp = (event.events & (EPOLLHUP | EPOLLERR)) != 0;
    }
    return wakeup;
}

void TCommWatch::notify(TWatchNotice notice, TCommEventMask mask)
{
    switch (notice) {
    case TWatchNotice::None:
        return;
    case TWatchNotice::Lost:
        notifyLost();
        return;
    case TWatchNotice::Event:
        handOver([mask](TComm& comm) { comm.DoCommEvent(mask); });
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
    const InputLook input = lookAtInput();
    if (input.waiting < 0) {
        notifyLost();
        return;
    }
    if (!input.arrived || input.waiting == 0)
        return;
    const auto size = static_cast<std::uint16_t>(std::min(input.waiting, MaxNotifiedSize));
    handOver([size](TComm& comm) { comm.DoCommReceive(size); });
}

void TCommWatch::notifyTransmit()
{
    const int queued = SerialDevice::outputQueued(PortHandle);
    if (queued < 0) {
        notifyLost();
        return;
    }
    const auto size = static_cast<std::uint16_t>(std::min(queued, MaxNotifiedSize));
    handOver([size](TComm& comm) { comm.DoCommTransmit(size); });
}

void TCommWatch::notifyLost()
{
    if (!portWatched_)
        return;
    // A device that hung up stays "ready" for ever: stop waiting on it, or
    // every wait would return at once.
    portWatched_ = false;
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, PortHandle, nullptr);
    handOver([](TComm& comm) { comm.DoCommLost(); });
}

void TCommWatch::followMask(TCommEventMask mask)
{
    if (!portWatched_)
        return;
    epoll_event portEvent{portInterest(mask), {.fd = PortHandle}};
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, PortHandle, &portEvent);
}

void TCommWatch::handOver(std::function<void(TComm&)> notification)
{
    const std::uint64_t ticket = ++posted_;
    loop_.post([weak = weak_from_this(), notification = std::move(notification), ticket] {
        // Runs on the owner's thread. A notification whose opening was
        // closed meanwhile is dropped: its count means nothing any more.
        const auto watch = weak.lock();
        if (!watch || !watch->watching())
            return;
        watch->runOnOwner(notification);
        watch->finishHandling(ticket);
    });
}

void TCommWatch::runOnOwner(const std::function<void(TComm&)>& notification)
{
    // The watch goes on whatever a handler throws.
    try {
        notification(Comm);
    } catch (const std::exception& error) {
        loop_.reportException(error.what());
    } catch (...) {
        loop_.reportException("Unknown exception in a serial port handler");
    }
}

void TCommWatch::finishHandling(std::uint64_t ticket)
{
    // Owner's thread. Both sides store before they read the other's flag
    // (sequentially consistent), so either the watch sees the ticket or this
    // side sees that it is awaited: no wake-up is lost.
    handled_ = ticket;
    if (ownerAwaited_.exchange(false))
        wake();
}

void TCommWatch::waitForOwner()
{
    // Only the wake-up descriptor: the port is not looked at until the owner
    // has run the last notification, and stop() can always end this wait.
    if (handled_ >= posted_)
        return;
    ownerAwaited_ = true;
    while (watching_ && handled_ < posted_)
        waitForWakeFd();
    ownerAwaited_ = false;
}

void TCommWatch::waitForWakeFd()
{
    pollfd watched{wakeFd_, POLLIN, 0};
    while (::poll(&watched, 1, -1) < 0 && errno == EINTR) {
    }
    drainWakeFd();
}

void TCommWatch::drainWakeFd()
{
    std::uint64_t count = 0;
    while (::read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

void TCommWatch::wake()
{
    const std::uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}
