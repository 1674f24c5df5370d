#pragma once
// One program per settings file: the first process takes an exclusive lock
// on "<settings file>.lock" and holds it while it runs; a second one finds it
// taken. The kernel drops the lock when the process ends, however it ends.
#include <string>

class InstanceLock {
public:
    explicit InstanceLock(const std::string& settingsPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process holds the lock.
    bool acquired() const { return fd_ >= 0; }
    // True when another process holds it: this one must not run. A lock
    // file that cannot be made (a read-only folder) does not stop the program.
    bool heldByAnother() const { return heldByAnother_; }
    // Why it was not acquired, for the operator.
    const std::string& error() const { return error_; }

    static std::string LockPathFor(const std::string& settingsPath) { return settingsPath + ".lock"; }

private:
    int fd_ = -1;
    bool heldByAnother_ = false;
    std::string error_;
};
