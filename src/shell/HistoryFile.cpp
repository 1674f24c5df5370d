#include "shell/HistoryFile.h"

#include "shell/LogRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* LineEnd = "\r\n";

std::string RecordBytes(std::string_view line, const std::vector<std::string>& continuationLines,
                        int continuationCount)
{
    std::string record(line);
    record += LineEnd;
    const std::size_t count = std::min<std::size_t>(std::max(continuationCount, 0), continuationLines.size());
    for (std::size_t i = 0; i < count; ++i)
        record += continuationLines[i] + LineEnd;
    return record;
}

// Writes bytes from `written` on, moving `written` along; returns 0 or errno.
int WriteFrom(int fd, const std::string& bytes, std::size_t& written)
{
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

HistoryFile::HistoryFile(std::size_t pendingLimit) : pendingLimit_(std::max<std::size_t>(pendingLimit, 1))
{
}

HistoryFile::~HistoryFile()
{
    FlushPending();
    closeDescriptor();
}

int HistoryFile::AppendLogFile(std::string_view line, const std::vector<std::string>& continuationLines,
                               int continuationCount, const std::string& baseName, bool sizeCheckEnabled,
                               bool keepLogOpen)
{
    pending_.push_back(RecordBytes(line, continuationLines, continuationCount));
    lastPath_ = HistoryFileName(baseName);
    // A half-written record is finished in the file that holds its start.
    if (sizeCheckEnabled && frontWritten_ == 0 && LogFileTooLarge(lastPath_))
        rotate(baseName);
    const int error = writeWaiting(keepLogOpen);
    if (error != 0)
        trimPending();
    return error;
}

int HistoryFile::FlushPending()
{
    if (pending_.empty() || lastPath_.empty())
        return 0;
    return writeWaiting(fd_ >= 0);
}

bool HistoryFile::LogFileTooLarge(const std::string& fileName)
{
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0)
        return false;
    return static_cast<std::size_t>(status.st_size) > LogFileSizeLimit;
}

void HistoryFile::Close()
{
    closeDescriptor();
}

std::size_t HistoryFile::PendingCount() const
{
    return pending_.size();
}

std::size_t HistoryFile::DroppedCount() const
{
    return dropped_;
}

// Called after a failed write only, so that a record is never dropped while
// the file can take it.
void HistoryFile::trimPending()
{
    while (pending_.size() > pendingLimit_) {
        // A record already begun in the file is finished, never cut short.
        const auto oldest = frontWritten_ > 0 ? pending_.begin() + 1 : pending_.begin();
        pending_.erase(oldest);
        ++dropped_;
    }
}

// Failures of the delete and the rename are ignored: the record then goes to
// the history file in place and the rotation is tried again next time.
void HistoryFile::rotate(const std::string& baseName)
{
    closeDescriptor();
    const std::string oldName = OldHistoryFileName(baseName);
    ::unlink(oldName.c_str());
    ::rename(HistoryFileName(baseName).c_str(), oldName.c_str());
}

int HistoryFile::openHistory(const std::string& path)
{
    if (fd_ >= 0 && openPath_ == path && descriptorStillNamed(path))
        return 0;
    closeDescriptor();
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    fd_ = fd;
    openPath_ = path;
    return 0;
}

bool HistoryFile::descriptorStillNamed(const std::string& path) const
{
    struct stat opened {}, named {};
    if (::fstat(fd_, &opened) != 0 || ::stat(path.c_str(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int HistoryFile::writeWaiting(bool keepOpen)
{
    int error = openHistory(lastPath_);
    if (error == 0)
        error = writePending();
    if (keepOpen && error == 0)
        return 0;
    const int closeError = closeDescriptor();
    return error != 0 ? error : closeError;
}

int HistoryFile::writePending()
{
    while (!pending_.empty()) {
        if (const int error = WriteFrom(fd_, pending_.front(), frontWritten_); error != 0)
            return error;
        pending_.pop_front();
        frontWritten_ = 0;
    }
    return 0;
}

// EINTR from close still leaves the descriptor closed on Linux: not an error.
int HistoryFile::closeDescriptor()
{
    if (fd_ < 0)
        return 0;
    const int result = ::close(fd_);
    const int error = result == 0 || errno == EINTR ? 0 : errno;
    fd_ = -1;
    openPath_.clear();
    return error;
}
