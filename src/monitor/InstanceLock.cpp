/*
 * Takes a non-blocking exclusive lock on a file beside the settings file, and sorts a failure into
 * "held by another" or an error of the lock file itself.
 */
#include "monitor/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(const std::string& settingsPath)
{
    const std::string lockPath = LockPathFor(settingsPath);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = lockPath + ": " + std::strerror(errno);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        heldByAnother_ = error == EWOULDBLOCK;
        error_ = heldByAnother_ ? "another Quenmark already runs with the settings file " + settingsPath
                                      : lockPath + ": " + std::strerror(error);
        return;
    }
    // Kept open for the object's life: closing the descriptor gives up the lock.
    fd_ = fd;
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
