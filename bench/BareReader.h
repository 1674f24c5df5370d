#pragma once
// The least a monitor of the paced line can cost on this machine right now:
// a process of its own waits for each report, reads it and appends it to a
// file with an open, a write and a close, as the program does for each
// report. Measured over the same window as the program, it tells how much of
// the program's figure is the machine itself: on a shared virtual machine the
// price of a wake-up swings several-fold from one minute to the next.
//
// A process, like the program: a thread of this benchmark would share the
// address space of the thread that feeds it, and be woken more cheaply than
// any program of its own can be.
#include "support/PseudoTerminal.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sys/types.h>
#include <thread>

class BareReader {
public:
    BareReader(std::size_t reportLength, std::chrono::nanoseconds period, std::filesystem::path file);
    ~BareReader();
    BareReader(const BareReader&) = delete;
    BareReader& operator=(const BareReader&) = delete;

    // CPU seconds of the reading process so far.
    double cpuSeconds() const;
    long long reportsRead() const { return shared_->reportsRead; }
    // Ends the line and the reader; the figures stay readable.
    void stop();

private:
    struct Shared {
        std::atomic<long long> reportsRead{0};
    };

    void sendReports(std::size_t reportLength, std::chrono::nanoseconds period);

    PseudoTerminal line_;
    const std::filesystem::path file_;
    Shared* shared_ = nullptr;  // in memory that the reading process shares
    int stopPipe_[2] = {-1, -1};
    pid_t reader_ = -1;
    std::atomic<bool> running_{true};
    double readerCpu_ = 0;
    std::thread sender_;
};
