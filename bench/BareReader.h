#pragma once
// The least a monitor of the paced line can cost on this machine right now:
// one thread waits for each report, reads it and appends it to a file with an
// open, a write and a close, as the program does for each report. Measured
// over the same window as the program, it tells how much of the program's
// figure is the machine itself: on a shared virtual machine the price of a
// wake-up swings several-fold from one minute to the next.
#include "support/PseudoTerminal.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <pthread.h>
#include <thread>

class BareReader {
public:
    BareReader(std::size_t reportLength, std::chrono::nanoseconds period, std::filesystem::path file);
    ~BareReader();
    BareReader(const BareReader&) = delete;
    BareReader& operator=(const BareReader&) = delete;

    // CPU seconds of the reading thread so far.
    double cpuSeconds() const;
    long long reportsRead() const { return reportsRead_; }
    // Ends the line and the reader; the figures stay readable.
    void stop();

private:
    void sendReports(std::size_t reportLength, std::chrono::nanoseconds period);
    void readReports();
    void appendToFile(const char* bytes, std::size_t count) const;

    PseudoTerminal line_;
    const std::filesystem::path file_;
    int stopFd_ = -1;
    std::atomic<bool> running_{true};
    std::atomic<long long> reportsRead_{0};
    std::atomic<double> readerCpu_{0};
    std::thread reader_;
    pthread_t readerHandle_{};
    std::thread sender_;
};
