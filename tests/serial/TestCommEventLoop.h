#pragma once
// The owner's thread of the component, played by the test thread: posted
// notifications queue up until the test runs them, so a test decides when a
// handler runs. A watched descriptor is polled by a thread of its own, which
// posts one task when the descriptor is readable and polls again only once
// that task ran: a wake-up of the port is a task the test runs.
#include "serial/CommEventLoop.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class TestCommEventLoop : public CommEventLoop {
public:
    void post(std::function<void()> task) override;
    std::unique_ptr<CommDescriptorWatch> watchReadable(int fd, std::function<void()> ready) override;
    void processPendingEvents() override;
    void reportException(const std::string& message) override;

    // Waits until a task is queued; false when none came within the limit.
    bool waitForTask(std::chrono::milliseconds limit);
    // Runs the oldest queued task; false when there is none.
    bool runOne();
    // Waits for a task (safety limit) and runs it; false when none came.
    bool runNext();
    std::size_t queued() const;

    // What reached the standard exception report, oldest first.
    std::vector<std::string> exceptions;
    // How many times processPendingEvents was called.
    int processCalls = 0;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};
