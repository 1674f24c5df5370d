#pragma once

#include <sys/types.h>

// What the kernel counts for a running process, read from /proc: the CPU
// time of all its threads and its peak resident memory so far.
class ProcessStats {
public:
    explicit ProcessStats(pid_t pid) : pid_(pid) {}

    // User plus system time in seconds; negative if it cannot be read.
    double cpuSeconds() const;
    // VmHWM in KiB; negative if it cannot be read.
    long peakResidentKib() const;

private:
    pid_t pid_;
};
