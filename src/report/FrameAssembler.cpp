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
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (rxCount_ >= ReportLength) {
            // Nothing can complete before a discard; count the rest unseen.
            absorb(bytes.size() - i);
            break;
        }
        if (append(static_cast<unsigned char>(bytes[i]))) {
            const ReportFrame report = std::move(rxBuffer_);
            clear();
            sink.stopTimeout();
            sink.reportCompleted(report);
        }
    }
    sink.notificationAssembled(bytes);
}

// Returns true when the byte completes a report.
bool FrameAssembler::append(unsigned char byte)
{
    absorb(1);
    rxBuffer_.push_back(static_cast<char>(byte));
    return byte == ReportEnd && rxCount_ == ReportLength;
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
