#pragma once

#include "report/ReportFrame.h"

#include <deque>
#include <string>
#include <string_view>

// Cuts the received byte stream into reports. Every line feed ends a line:
// the line is a report when it is exactly 29 bytes long, counted from the
// last line feed or discard; any other line is broken and dropped at its
// line feed, so one lost or extra byte costs only its own line and the next
// line starts in step. A line that never gets its line feed is left to the
// receive time-out, which calls discard().
//
// Re-entrancy: a sink callback may run waiting events, and a receive
// notification among them calls take() again. Such a nested call only queues
// its block (and a nested discard() is queued the same way), so every block is
// assembled whole and in arrival order, as if the notifications had been
// handled one after the other.
class FrameAssembler {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        // Called when a block's assembly begins, and for the bytes that
        // follow a dropped line in the same block: the time-out is to run,
        // and one that runs already keeps its start.
        virtual void startTimeout() = 0;
        // Called before every report completed and every line dropped.
        virtual void stopTimeout() = 0;
        virtual void reportCompleted(const ReportFrame& report) = 0;
        // A broken line ended by its line feed: counted as a time-out would.
        virtual void frameDropped() = 0;
        // Called once per block, after every report that the block completed.
        virtual void notificationAssembled(std::string_view bytes) = 0;
    };

    void take(std::string_view bytes, Sink& sink);
    void discard();

    // Holds at most 29 bytes: a longer line is broken, so the rest of it up
    // to its line feed is only counted.
    const std::string& RxBuffer() const;
    // Saturates at INT32_MAX.
    int RxCount() const;

private:
    struct Pending {
        bool discard = false;
        std::string bytes;
    };

    void assemble(std::string_view bytes, Sink& sink);
    void collect(std::string_view bytes);
    void endLine(bool moreFollow, Sink& sink);
    void absorb(std::size_t byteCount);
    void clear();
    void drainPending(Sink& sink);

    std::string rxBuffer_;
    int rxCount_ = 0;
    bool assembling_ = false;
    std::deque<Pending> pending_;
};
