#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

// Reads a history file as the program writes it, and goes on reading when
// the program rotates it: the renamed file is read to its end before the
// new one is opened. Counts the records that a run is judged by.
class HistoryFollower {
public:
    explicit HistoryFollower(std::filesystem::path file);
    ~HistoryFollower();
    HistoryFollower(const HistoryFollower&) = delete;
    HistoryFollower& operator=(const HistoryFollower&) = delete;

    // Takes in what has been written since the last call. Call it often
    // enough that the file is not rotated twice in between.
    void poll();

    long long csvRecords() const { return csvRecords_; }
    long long rawByteRecords() const { return rawByteRecords_; }
    long long timeOuts() const { return timeOuts_; }
    long long badLines() const { return badLines_; }
    long long rotations() const { return rotations_; }

private:
    bool openFile();
    void readToEnd();
    void countLines();
    bool rotated() const;

    std::filesystem::path file_;
    int fd_ = -1;
    ino_t inode_ = 0;
    std::string pending_;
    long long csvRecords_ = 0;
    long long rawByteRecords_ = 0;
    long long timeOuts_ = 0;
    long long badLines_ = 0;
    long long rotations_ = 0;
};
