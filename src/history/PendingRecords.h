#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Records waiting for the history file, oldest first. Their bytes are kept as
// one run, so that any number of them leave in a single write without being
// gathered again, and adding or dropping one costs the same however many wait.
class PendingRecords {
public:
    // Adds line + CR LF and the first `count` continuation lines, each + CR LF.
    void push(std::string_view line, const std::vector<std::string>& continuationLines, std::size_t count)
    {
        const std::size_t before = bytes_.size();
        appendLine(line);
        for (std::size_t i = 0; i < std::min(count, continuationLines.size()); ++i)
            appendLine(continuationLines[i]);
        lengths_.push_back(bytes_.size() - before);
    }

    bool empty() const { return lengths_.empty(); }
    std::size_t size() const { return lengths_.size(); }

    // The oldest records that a file of `fileSize` bytes takes before it grows
    // beyond `limit`, as one run of bytes. The size is checked before each
    // record, as if each were written alone, so the first always belongs.
    std::string_view nextRun(std::size_t fileSize, std::size_t limit) const
    {
        std::size_t length = 0;
        for (auto record = lengths_.begin(); record != lengths_.end(); ++record) {
            if (record != lengths_.begin() && fileSize + length > limit)
                break;
            length += *record;
        }
        return std::string_view(bytes_).substr(head_, length);
    }

    // Removes the records that `written` bytes completed; returns how many
    // bytes of the next record they began.
    std::size_t removeWritten(std::size_t written)
    {
        while (!lengths_.empty() && written >= lengths_.front()) {
            written -= lengths_.front();
            removeOldest();
        }
        return written;
    }

    void removeOldest()
    {
        head_ += lengths_.front();
        lengths_.pop_front();
        compact();
    }

private:
    // Bytes 64 KiB beyond what waits are given back once the queue is empty,
    // so memory returns after a long spell of a full disk.
    static constexpr std::size_t KeptCapacity = 64 * 1024;

    void appendLine(std::string_view line)
    {
        bytes_ += line;
        bytes_ += "\r\n";
    }

    // Moves the waiting bytes to the front once the removed ones are the
    // greater part, so moving costs no more than the removals before it.
    void compact()
    {
        if (lengths_.empty()) {
            if (bytes_.capacity() > KeptCapacity)
                std::string().swap(bytes_);
            bytes_.clear();
            head_ = 0;
        } else if (head_ >= bytes_.size() - head_) {
            bytes_.erase(0, head_);
            head_ = 0;
        }
    }

    std::string bytes_;
    std::size_t head_ = 0;  // where the oldest waiting record begins in bytes_
    std::deque<std::size_t> lengths_;
};
