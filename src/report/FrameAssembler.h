#pragma once

#include "report/ReportFrame.h"

#include <deque>
#include <string>
#include <string_view>

// Cuts the received byte stream into reports: a report is complete when a line
// feed arrives as the 29th byte counted from the last completion or discard.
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
        virtual void stopTimeout() = 0;
        virtual void reportCompleted(const ReportFrame& report) = 0;
        // Called once per block, after every report that the block completed.
        virtual void notificationAssembled(std::string_view bytes) = 0;
    };

    void take(std::string_view bytes, Sink& sink);
    void discard();

    // Holds at most 29 bytes: past 29 no report can complete before the next
    // discard(), so the rest of an overlong line is only counted.
    const std::string& RxBuffer() const;
    // Saturates at INT32_MAX.
    int RxCount() const;

private:
    struct Pending {
        bool discard = false;
        std::string bytes;
    };

    void assemble(std::string_view bytes, Sink& sink);
    bool append(unsigned char byte);
    void absorb(std::size_t byteCount);
    void clear();
    void drainPending(Sink& sink);

    std::string rxBuffer_;
    int rxCount_ = 0;
    bool assembling_ = false;
    std::deque<Pending> pending_;
};
