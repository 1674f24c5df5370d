/*
 * Follows a growing history file through one open descriptor and tallies the record kinds of
 * interest. Each poll reads to the end, then compares the inode now at the path with that of the
 * open file; if they differ, it drains the old file, closes it and starts on the new one. Bytes
 * pass through pending_, which carries an unfinished line over to the next poll.
 */
#include "HistoryFollower.h"

#include "HistoryRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

HistoryFollower::HistoryFollower(std::filesystem::path file) : file_(std::move(file))
{
}

HistoryFollower::~HistoryFollower()
{
    if (fd_ >= 0)
        close(fd_);
}

void HistoryFollower::poll()
{
    if (fd_ < 0 && !openFile())
        return;
    readToEnd();
    if (!rotated())
        return;
    // Written to before the rename, never after it.
    readToEnd();
    close(fd_);
    fd_ = -1;
    ++rotations_;
    // The new file cannot complete a line cut off in the old one, so the rest counts as bad and
    // must not run into the next file's first line.
    if (!pending_.empty()) {
        ++badLines_;
        pending_.clear();
    }
    // If the new file does not exist yet, opening fails and this call returns; a later poll tries
    // again.
    poll();
}

bool HistoryFollower::openFile()
{
    fd_ = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd_ >= 0 && fstat(fd_, &status) == 0) {
        inode_ = status.st_ino;
        return true;
    }
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    return false;
}

bool HistoryFollower::rotated() const
{
    struct stat status {};
    // A missing path counts as rotated too, which covers the moment between the rename and the new
    // file.
    return stat(file_.c_str(), &status) != 0 || status.st_ino != inode_;
}

void HistoryFollower::readToEnd()
{
    char buffer[65536];
    for (;;) {
        const auto length = read(fd_, buffer, sizeof buffer);
        if (length <= 0)
            break;
        pending_.append(buffer, static_cast<std::size_t>(length));
    }
    countLines();
}

void HistoryFollower::countLines()
{
    std::size_t start = 0;
    for (auto end = pending_.find("\r\n"); end != std::string::npos; end = pending_.find("\r\n", start)) {
        const auto record = HistoryRecord::parse(std::string_view(pending_).substr(start, end - start));
        start = end + 2;
        if (!record) {
            ++badLines_;
            continue;
        }
        csvRecords_ += record->is(HistoryRecord::Received, HistoryRecord::CsvCode) ? 1 : 0;
        rawByteRecords_ += record->is(HistoryRecord::Received, HistoryRecord::RawBytesCode) ? 1 : 0;
        timeOuts_ += record->isSystem("TimeOut") ? 1 : 0;
    }
    // Drops only finished lines: of "ab\r\ncd", "cd" stays until its line end arrives.
    pending_.erase(0, start);
}
