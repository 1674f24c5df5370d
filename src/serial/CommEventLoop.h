#pragma once
// The owner's (user-interface) thread as the serial component sees it: where
// notifications run, how a waiting write keeps the user interface alive, and
// where an exception from a handler is reported.
#include <functional>
#include <string>

class CommEventLoop {
public:
    virtual ~CommEventLoop() = default;
    // Thread-safe: runs `task` later on the owner's thread.
    virtual void post(std::function<void()> task) = 0;
    // Owner's thread: lets waiting events run (WriteData's wait for room).
    virtual void processPendingEvents() = 0;
    // The application's standard exception report.
    virtual void reportException(const std::string& message) = 0;
};
