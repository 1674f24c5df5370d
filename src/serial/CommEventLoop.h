#pragma once
// The owner's (user-interface) thread as the serial component sees it: where
// notifications run, how the port is watched there, how a waiting write
// keeps the user interface alive, and where an exception from a handler is
// reported.
#include <functional>
#include <memory>
#include <string>

// A descriptor the owner's loop watches; destroying it ends the watching.
class CommDescriptorWatch {
public:
    virtual ~CommDescriptorWatch() = default;
    // Paused, `ready` is not called however readable the descriptor is.
    virtual void setEnabled(bool enabled) = 0;
};

class CommEventLoop {
public:
    virtual ~CommEventLoop() = default;
    // Thread-safe: runs `task` later on the owner's thread.
    virtual void post(std::function<void()> task) = 0;
    // Owner's thread: calls `ready` on the owner's thread, from the loop,
    // whenever `fd` is readable and the watch is enabled. `ready` may
    // destroy the watch.
    virtual std::unique_ptr<CommDescriptorWatch> watchReadable(int fd, std::function<void()> ready) = 0;
    // Owner's thread: lets waiting events run (WriteData's wait for room).
    virtual void processPendingEvents() = 0;
    // The application's standard exception report.
    virtual void reportException(const std::string& message) = 0;
};
