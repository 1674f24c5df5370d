/*
 * Sends good reports and faults in turn from one thread, until the requested count is reached or a
 * stop signal comes. runLoop works out when each is due, waitUntil passes the time until then and
 * writeAll sends the bytes. Whatever wakes their polls goes through serviceEvents, which sets
 * stopping_, notes readers or reads commands. A stop travels back as false through the senders and
 * ends the loop, while a broken line is thrown as an exception up to run.
 */
#include "UnitSimulator.h"

#include "FaultPayload.h"
#include "StopSignals.h"
#include "UnitLine.h"
#include "UnitReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {

using Verbosity = SimOptions::Verbosity;

std::string hexByte(unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// Reads errno, so it must be called straight after the call that failed.
[[noreturn]] void failOn(const std::string& device, const char* what)
{
    throw std::runtime_error(std::string(what) + " " + device + ": " + std::strerror(errno));
}

} // namespace

// Options, line and stop signals are held by reference and must outlive the simulator. The listed
// faults are copied, because nextFault uses its queue up.
UnitSimulator::UnitSimulator(const SimOptions& options, UnitLine& line, StopSignals& stopSignals)
    : options_(options), line_(line), stopSignals_(stopSignals),
      unit_(options.randomStart, options.settingPercent),
      randomFaults_(options.randomFaultPercent, options.randomStart),
      queuedFaults_(options.faults.begin(), options.faults.end()), tally_(options.recoverMs)
{
}

int UnitSimulator::run()
{
    int status = 0;
    try {
        runLoop();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quenmark-unit-sim: %s\n", error.what());
        status = 1;
    }
    // The summary is printed after a failure too. A stop signal is no failure and leaves the
    // status at 0.
    std::printf("%s\n", tally_.summary(unit_.settingTenths()).c_str());
    std::fflush(stdout);
    return status;
}

void UnitSimulator::runLoop()
{
    if (options_.waitForReader && !waitForReader())
        return;
    const auto interval = std::chrono::milliseconds(options_.intervalMs);
    auto due = Clock::now();
    while (!countReached()) {
        if (!waitUntil(due) || !sendGoodReport())
            return;
        // Keep the rate, but after a stall start afresh rather than catch up.
        due = std::max(due + interval, lastWriteEnd_);
        // Without this second check a fault could still follow the last requested report.
        if (countReached())
            break;
        const auto fault = nextFault();
        if (!fault)
            continue;
        // The fault waits for its normal turn and also for the gap after the last byte sent. With
        // an interval of 100 ms and a gap of 250 ms it goes out 250 ms after the report, not 100.
        const auto quietBefore = lastWriteEnd_ + std::chrono::milliseconds(options_.faultGapMs);
        if (!waitUntil(std::max(due, quietBefore)) || !sendFault(*fault))
            return;
        due = pauseAfter(*fault);
    }
    // Reached only when the count is complete; a stop returns earlier and does not wait for the
    // reader.
    drain();
}

// A count of 0 means no limit.
bool UnitSimulator::countReached() const
{
    return options_.count > 0 && tally_.good() >= options_.count;
}

// Listed faults go first, in their order; random ones begin once the queue is empty.
std::optional<Fault> UnitSimulator::nextFault()
{
    if (queuedFaults_.empty())
        return randomFaults_.next();
    const auto fault = queuedFaults_.front();
    queuedFaults_.pop_front();
    return fault;
}

bool UnitSimulator::sendGoodReport()
{
    const auto reading = unit_.next();
    if (!writeAll(UnitReport::build(reading)))
        return false;
    // Counted only after the whole report is written, so one cut short by a stop is left out.
    tally_.countGood(1);
    say(Verbosity::Verbose, "report " + std::to_string(tally_.good()) + ": " + UnitReport::describe(reading) + " "
                                + std::string(UnitState::phaseName(unit_.phase())));
    return true;
}

bool UnitSimulator::sendFault(Fault fault)
{
    // A burst never goes beyond the requested number of good reports.
    if (fault.kind == Fault::Kind::Burst && options_.count > 0)
        fault.amount = static_cast<int>(std::min<long long>(fault.amount, options_.count - tally_.good()));
    const auto bytes = faultBytes(fault);
    if (!writeAll(bytes))
        return false;
    tally_.countFault(fault);
    say(Verbosity::Normal, "fault " + fault.text() + " after report " + std::to_string(tally_.good()) + ": "
                               + std::to_string(bytes.size()) + " bytes");
    return true;
}

// Faults made from reports take them from unit_.next(), so the unit moves on as it does for good
// ones. Silence yields no bytes, and writeAll then merely sets lastWriteEnd_, from which
// pauseAfter measures the silence.
std::string UnitSimulator::faultBytes(const Fault& fault)
{
    auto& random = randomFaults_.random();
    switch (fault.kind) {
    case Fault::Kind::LostByte: return FaultPayload::lostByte(UnitReport::build(unit_.next()), fault.amount);
    case Fault::Kind::ExtraByte: return FaultPayload::extraByte(UnitReport::build(unit_.next()), fault.amount);
    case Fault::Kind::StrayBytes: return FaultPayload::strayBytes(fault.amount, random);
    case Fault::Kind::Garbage: return FaultPayload::garbage(fault.amount, random);
    case Fault::Kind::Silence: return {};
    case Fault::Kind::Burst: break;
    }
    // The reports of a burst are joined without a gap, so 3 of them make one write of 87 bytes.
    std::string reports;
    for (int i = 0; i < fault.amount; ++i)
        reports += UnitReport::build(unit_.next());
    return reports;
}

// Broken bytes without a line feed of their own need a pause after them in
// which the receiver's time-out discards them; otherwise the next good
// report runs into them and is lost with them.
UnitSimulator::Clock::time_point UnitSimulator::pauseAfter(const Fault& fault) const
{
    // For silence the amount is a time in milliseconds, not a number of bytes or reports.
    if (fault.kind == Fault::Kind::Silence)
        return lastWriteEnd_ + std::chrono::milliseconds(fault.amount);
    if (fault.needsTimeOut())
        return lastWriteEnd_ + std::chrono::milliseconds(options_.recoverMs);
    return lastWriteEnd_ + std::chrono::milliseconds(options_.intervalMs);
}

// The descriptor is non-blocking, so a write may take only part of the bytes; the rest is sent
// when there is room. False means that a stop came first, and part of the bytes may already be on
// the line.
bool UnitSimulator::writeAll(std::string_view bytes)
{
    // With no reader, old reports would fill the pseudo-terminal and block the simulator.
    if (!line_.readerPresent())
        line_.dropUnread();
    while (!bytes.empty()) {
        const auto written = write(line_.descriptor(), bytes.data(), bytes.size());
        if (written > 0) {
            tally_.countBytesSent(static_cast<std::size_t>(written));
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            failOn(line_.devicePath(), "cannot write to");
        // The reader is not keeping up: wait for room, but not past a stop signal.
        pollfd fds[] = {{line_.descriptor(), POLLOUT, 0}, {line_.watchDescriptor(), POLLIN, 0},
                        {stopSignals_.descriptor(), POLLIN, 0}};
        // There is no time limit: room on the line, a reader opening or closing, or a stop signal
        // ends the wait. poll skips the watch descriptor when it is -1.
        if (poll(fds, 3, -1) < 0 && errno != EINTR)
            failOn(line_.devicePath(), "cannot wait for");
        // POLLIN was not asked for on the line, so commands stay unread until the next waitUntil.
        serviceEvents(fds[0].revents & ~POLLOUT, fds[1].revents, fds[2].revents);
        if (stopping_)
            return false;
        // If the last reader left while the line was full, this makes the room that the next write
        // needs.
        if (!line_.readerPresent())
            line_.dropUnread();
    }
    lastWriteEnd_ = Clock::now();
    return true;
}

// Serves events until the deadline and returns false once stopping. A deadline already past
// returns true without a poll.
bool UnitSimulator::waitUntil(Clock::time_point deadline)
{
    while (!stopping_) {
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        // Rounded up, because 0.4 ms cut to 0 would make poll return at once and the loop spin
        // until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd fds[] = {{line_.descriptor(), POLLIN, 0}, {line_.watchDescriptor(), POLLIN, 0},
                        {stopSignals_.descriptor(), POLLIN, 0}};
        // The cap keeps the time-out within an int; a longer wait simply goes round again.
        if (poll(fds, 3, static_cast<int>(std::min<long long>(left, 60000))) < 0 && errno != EINTR)
            failOn(line_.devicePath(), "cannot wait for");
        serviceEvents(fds[0].revents, fds[1].revents, fds[2].revents);
    }
    return false;
}

// Returns at once on a device, where a reader is taken to be present.
bool UnitSimulator::waitForReader()
{
    say(Verbosity::Normal, "waiting for a reader");
    while (!stopping_ && !line_.readerPresent()) {
        pollfd fds[] = {{line_.descriptor(), POLLIN, 0}, {line_.watchDescriptor(), POLLIN, 0},
                        {stopSignals_.descriptor(), POLLIN, 0}};
        if (poll(fds, 3, -1) < 0 && errno != EINTR)
            failOn(line_.devicePath(), "cannot wait for");
        serviceEvents(fds[0].revents, fds[1].revents, fds[2].revents);
    }
    return !stopping_;
}

void UnitSimulator::serviceEvents(short lineEvents, short watchEvents, short signalEvents)
{
    if (signalEvents & POLLIN)
        stopping_ = stopSignals_.take() || stopping_;
    if (watchEvents & POLLIN)
        noteReaders();
    // Input is read before a hang-up counts, so commands that arrive together with it are not
    // lost.
    if (lineEvents & POLLIN)
        readCommands();
    else if (lineEvents & (POLLHUP | POLLERR | POLLNVAL))
        throw std::runtime_error("the line " + line_.devicePath() + " has gone");
}

void UnitSimulator::readCommands()
{
    unsigned char buffer[256];
    const auto length = read(line_.descriptor(), buffer, sizeof buffer);
    if (length < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (length <= 0)
        throw std::runtime_error("the line " + line_.devicePath() + " has gone");
    tally_.countBytesReceived(static_cast<std::size_t>(length));
    // Each byte is a command of its own and the last valid one holds: 50, 200, 80 leaves the
    // setting at 80%. What does not fit the buffer makes the next poll return again.
    for (ssize_t i = 0; i < length; ++i) {
        if (unit_.applyCommand(buffer[i]))
            say(Verbosity::Normal, "received " + hexByte(buffer[i]) + ": output setting " + std::to_string(buffer[i]) + "%");
        else
            say(Verbosity::Verbose, "received " + hexByte(buffer[i]) + ": ignored, not 0..100");
    }
}

void UnitSimulator::noteReaders()
{
    if (line_.takeWatchEvents())
        say(Verbosity::Normal, line_.readerPresent() ? "reader present" : "no reader");
}

// A pseudo-terminal throws away what its reader has not taken when we close
// it, so the last reports would be lost; give the reader time to take them.
void UnitSimulator::drain()
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.drainMs);
    // No event tells that the reader has taken bytes, so the count is looked at every 5 ms.
    // Waiting through waitUntil still lets a stop or a departing reader end this early.
    while (line_.readerPresent() && line_.unreadBytes() > 0 && Clock::now() < deadline)
        if (!waitUntil(std::min(deadline, Clock::now() + std::chrono::milliseconds(5))))
            return;
}

void UnitSimulator::say(SimOptions::Verbosity level, const std::string& text) const
{
    // Relies on the Verbosity values being declared from quiet to talkative.
    if (options_.verbosity < level)
        return;
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}
