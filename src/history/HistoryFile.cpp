#include "history/HistoryFile.h"

#include "history/LogRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view LineEnd = "\r\n";

// Writes bytes from `written` on, moving `written` along; returns 0 or errno.
int WriteFrom(int fd, std::string_view bytes, std::size_t& written)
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

// Opens for appending, created when missing; again when a signal interrupts.
int OpenForAppend(const std::string& path, int flags)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

HistoryFile::HistoryFile(std::size_t pendingLimit, Clock now)
    : now_(std::move(now)), pendingLimit_(std::max<std::size_t>(pendingLimit, 1))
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
    pending_.push(line, continuationLines, static_cast<std::size_t>(std::max(continuationCount, 0)));
    if (lastPath_.empty() || baseName != lastBaseName_) {
        lastBaseName_ = baseName;
        lastPath_ = HistoryFileName(baseName);
    }
    lastSizeCheck_ = sizeCheckEnabled;
    lastKeepOpen_ = keepLogOpen;
    if (holdDepth_ > 0)
        return 0;
    return writeWhenDue();
}

int HistoryFile::RetryPending()
{
    if (pending_.empty() || holdDepth_ > 0 || lastPath_.empty())
        return 0;
    return writeWhenDue();
}

void HistoryFile::Hold()
{
    ++holdDepth_;
}

int HistoryFile::Release()
{
    if (holdDepth_ == 0 || --holdDepth_ > 0 || pending_.empty() || lastPath_.empty())
        return 0;
    return writeWhenDue();
}

int HistoryFile::FlushPending()
{
    if (pending_.empty() || lastPath_.empty())
        return 0;
    const bool keepOpen = fd_ >= 0;
    return writeQueued(false, keepOpen);
}

bool HistoryFile::retryDue() const
{
    return !failing_ || now_() - failedAt_ >= RetryInterval;
}

// Records are dropped only when no write is tried or it failed, so never
// while the file could take them.
int HistoryFile::writeWhenDue()
{
    if (retryDue())
        return writeQueued(lastSizeCheck_, lastKeepOpen_);
    dropBeyondLimit();
    return lastError_;
}

int HistoryFile::writeQueued(bool sizeCheck, bool keepOpen)
{
    int error = openHistory(lastPath_);
    while (error == 0 && !pending_.empty())
        error = writeRun(sizeCheck);
    noteAttempt(error);
    if (keepOpen && error == 0)
        return 0;
    const int closeError = closeDescriptor();
    return error != 0 ? error : closeError;
}

// Writes, in one write, the waiting records that go into the file before the
// size check would move it to ".OLD": the check is made before every record,
// exactly as if each had been written alone.
int HistoryFile::writeRun(bool sizeCheck)
{
    std::size_t size = 0;
    if (sizeCheck) {
        struct stat status {};
        if (sizeAtOpen_)
            size = *sizeAtOpen_;
        else if (::fstat(fd_, &status) == 0)
            size = static_cast<std::size_t>(status.st_size);
        if (size > LogFileSizeLimit) {
            rotate(lastBaseName_);
            size = 0;
            if (const int error = openHistory(lastPath_); error != 0)
                return error;
        }
    }
    const std::string_view run = pending_.nextRun(size, sizeCheck ? LogFileSizeLimit : SIZE_MAX);
    std::size_t written = 0;
    sizeAtOpen_.reset();
    const int error = WriteFrom(fd_, run, written);
    takeBack(pending_.removeWritten(written));
    noteEnding(error == 0 && written == run.size(), written);
    return error;
}

// Counted, not asked for: another fstat per write would cost what the
// skipped tail read saves.
void HistoryFile::noteEnding(bool complete, std::size_t written)
{
    if (complete && opened_.size >= 0) {
        opened_.size += static_cast<off_t>(written);
        lastEnding_ = opened_;
        return;
    }
    opened_ = {};
    lastEnding_ = {};
}

void HistoryFile::noteAttempt(int error)
{
    failing_ = error != 0;
    if (!failing_)
        return;
    lastError_ = error;
    failedAt_ = now_();
    dropBeyondLimit();
}

void HistoryFile::dropBeyondLimit()
{
    while (pending_.size() > pendingLimit_) {
        pending_.removeOldest();
        ++dropped_;
        ++dropsToReport_;
    }
}

// The last `bytes` bytes in the file are the start of a record that a full
// disk cut short: they are cut off, and the record waits whole. Should the
// cut fail, the half line is ended when the file is next opened (the
// descriptor is closed after every failed write).
void HistoryFile::takeBack(std::size_t bytes)
{
    if (bytes == 0)
        return;
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end < static_cast<off_t>(bytes))
        return;
    while (::ftruncate(fd_, end - static_cast<off_t>(bytes)) != 0 && errno == EINTR) {
    }
}

// A file whose last line has no line end (a crash in the middle of a record)
// gets CR LF before anything else, so the next record starts a line of its
// own. A line ended by LF alone (a file another program wrote) is whole. A
// file that cannot be read is taken as whole.
int HistoryFile::endPartialLine()
{
    struct stat status {};
    opened_ = {};
    if (::fstat(fd_, &status) != 0)
        return 0;
    sizeAtOpen_ = static_cast<std::size_t>(status.st_size);
    opened_ = {status.st_dev, status.st_ino, status.st_size};
    const bool endedByUs = status.st_dev == lastEnding_.device && status.st_ino == lastEnding_.inode
                           && status.st_size == lastEnding_.size;
    if (status.st_size == 0 || endedByUs)
        return 0;
    sizeAtOpen_.reset();
    char last = 0;
    if (::pread(fd_, &last, 1, status.st_size - 1) != 1 || last == '\n')
        return 0;
    std::size_t written = 0;
    const int error = WriteFrom(fd_, LineEnd, written);
    opened_.size += static_cast<off_t>(written);
    if (error != 0) {
        takeBack(written);
        opened_ = {};
    }
    return error;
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

std::size_t HistoryFile::TakeDropsToReport()
{
    if (failing_ || !pending_.empty())
        return 0;
    return std::exchange(dropsToReport_, 0);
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
    int fd = OpenForAppend(path, O_RDWR);
    // A file that may be written but not read: its last line goes unchecked.
    if (fd < 0 && errno == EACCES)
        fd = OpenForAppend(path, O_WRONLY);
    if (fd < 0)
        return errno;
    fd_ = fd;
    openPath_ = path;
    return endPartialLine();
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
