#pragma once

#include <sched.h>

// Keeps the calling thread on the core it runs on now, while it lives; the
// threads it starts and the processes it forks meanwhile inherit the core.
// On a shared virtual machine a wake-up across cores costs whichever side
// it lands on a price that depends on where the scheduler placed each
// process; on one core the program and its reference meet the same one.
class OneCore {
public:
    OneCore();
    ~OneCore();
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

    int core() const { return core_; }

private:
    cpu_set_t before_{};
    int core_ = -1;
};
