#pragma once

// Ctrl-C, SIGTERM and SIGHUP as a readable descriptor, so that the simulator
// notices them between writes instead of being cut off in the middle of one.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    int descriptor() const { return fd_; }
    // True if a stop signal has arrived.
    bool take();

private:
    int fd_ = -1;
};
