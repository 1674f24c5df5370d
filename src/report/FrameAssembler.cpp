#include "report/FrameAssembler.h"

#include <cstdint>
#include <limits>

namespace {

// Resets the flag even when a sink throws, so the next notification is
// assembled instead of being queued for ever.
class AssemblingFlag {
public:
    explicit AssemblingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~AssemblingFlag() { flag_ = false; }
    AssemblingFlag(const AssemblingFlag&) = delete;
    AssemblingFlag& operator=(const AssemblingFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace

void FrameAssembler::take(std::string_view bytes, Sink& sink)
{
    if (assembling_) {
        pending_.push_back({false, std::string(bytes)});
        return;
    }
    AssemblingFlag flag(assembling_);
    // Blocks left queued by a sink that threw come first: they arrived earlier.
    drainPending(sink);
    assemble(bytes, sink);
    drainPending(sink);
}

void FrameAssembler::discard()
{
    // Blocks still queued arrived before the time-out: they go first.
    if (assembling_ || !pending_.empty()) {
        pending_.push_back({true, {}});
        return;
    }
    clear();
}

const std::string& FrameAssembler::RxBuffer() const
{
    return rxBuffer_;
}

int FrameAssembler::RxCount() const
{
    return rxCount_;
}

void FrameAssembler::drainPending(Sink& sink)
{
    while (!pending_.empty()) {
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        if (next.discard)
            clear();
        else
            assemble(next.bytes, sink);
    }
}

void FrameAssembler::assemble(std::string_view bytes, Sink& sink)
{
    // Also a block that waited in the queue gets its time-out, as its own
    // notification would have started it: the block it waited for may have
    // stopped the one it started on arrival.
    sink.startTimeout();
    std::size_t from = 0;
    while (from < bytes.size()) {
        const std::size_t lineFeed = bytes.find(static_cast<char>(ReportEnd), from);
        if (lineFeed == std::string_view::npos) {
            collect(bytes.substr(from));
            break;
        }
        collect(bytes.substr(from, lineFeed + 1 - from));
        from = lineFeed + 1;
        endLine(from < bytes.size(), sink);
    }
    sink.notificationAssembled(bytes);
}

void FrameAssembler::collect(std::string_view bytes)
{
    const std::size_t room = static_cast<std::size_t>(ReportLength) - rxBuffer_.size();
    rxBuffer_.append(bytes.substr(0, room));
    absorb(bytes.size());
}

// The line in the buffer has just got its line feed.
void FrameAssembler::endLine(bool moreFollow, Sink& sink)
{
    if (rxCount_ == ReportLength) {
        const ReportFrame report = std::move(rxBuffer_);
        clear();
        // Bytes after a report wait with the time-out stopped, as they
        // always have; only a dropped line restarts it for what follows.
        sink.stopTimeout();
        sink.reportCompleted(report);
        return;
    }
    clear();
    sink.stopTimeout();
    sink.frameDropped();
    if (moreFollow)
        sink.startTimeout();
}

void FrameAssembler::absorb(std::size_t byteCount)
{
    constexpr int limit = std::numeric_limits<std::int32_t>::max();
    const std::size_t room = static_cast<std::size_t>(limit - rxCount_);
    rxCount_ = byteCount >= room ? limit : rxCount_ + static_cast<int>(byteCount);
}

void FrameAssembler::clear()
{
    rxBuffer_.clear();
    rxCount_ = 0;
}
