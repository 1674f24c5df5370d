#include "history/HistoryFile.h"

#include "history/LogRecord.h"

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
    if (lastPath_.empty() || baseName != lastBaseName_) {
        lastBaseName_ = baseName;
        lastPath_ = HistoryFileName(baseName);
    }
    if (holdDepth_ > 0) {
        heldSizeCheck_ = sizeCheckEnabled;
        heldKeepOpen_ = keepLogOpen;
        return 0;
    }
    return writeQueued(sizeCheckEnabled, keepLogOpen);
}

void HistoryFile::Hold()
{
    ++holdDepth_;
}

int HistoryFile::Release()
{
    if (holdDepth_ == 0 || --holdDepth_ > 0 || pending_.empty() || lastPath_.empty())
        return 0;
    return writeQueued(heldSizeCheck_, heldKeepOpen_);
}

int HistoryFile::FlushPending()
{
    if (pending_.empty() || lastPath_.empty())
        return 0;
    const bool keepOpen = fd_ >= 0;
    return writeQueued(false, keepOpen);
}

int HistoryFile::writeQueued(bool sizeCheck, bool keepOpen)
{
    int error = openHistory(lastPath_);
    while (error == 0 && !pending_.empty())
        error = writeChunk(sizeCheck);
    if (error != 0)
        trimPending();
    if (keepOpen && error == 0)
        return 0;
    const int closeError = closeDescriptor();
    return error != 0 ? error : closeError;
}

// Writes, in one write, the waiting records that go into the file before the
// size check would move it to ".OLD": the check is made before every record,
// exactly as if each had been written alone. A half-written record is
// finished in the file that holds its start.
int HistoryFile::writeChunk(bool sizeCheck)
{
    std::size_t size = 0;
    if (sizeCheck) {
        struct stat status {};
        if (::fstat(fd_, &status) == 0)
            size = static_cast<std::size_t>(status.st_size);
        if (frontWritten_ == 0 && size > LogFileSizeLimit) {
            rotate(lastBaseName_);
            size = 0;
            if (const int error = openHistory(lastPath_); error != 0)
                return error;
        }
    }
    std::string chunk = pending_.front().substr(frontWritten_);
    size += chunk.size();
    std::size_t records = 1;
    for (; records < pending_.size() && !(sizeCheck && size > LogFileSizeLimit); ++records) {
        chunk += pending_[records];
        size += pending_[records].size();
    }
    std::size_t written = 0;
    const int error = WriteFrom(fd_, chunk, written);
    consumeWritten(written);
    return error;
}

// Takes the records that `written` bytes completed off the queue.
void HistoryFile::consumeWritten(std::size_t written)
{
    while (!pending_.empty() && written > 0) {
        const std::size_t rest = pending_.front().size() - frontWritten_;
        if (written < rest) {
            frontWritten_ += written;
            return;
        }
        written -= rest;
        pending_.pop_front();
        frontWritten_ = 0;
    }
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
