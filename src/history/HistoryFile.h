#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The file side of the history writer: size check, rotation to ".OLD" and the
// append of one record, written with open/write/close so that a record is in
// the kernel when AppendLogFile returns.
//
// Records that cannot be written (missing folder, full disk) are not lost:
// they wait, in order, in a bounded queue and are written first at the next
// append that reaches the file. When a write fails with the queue full, the
// oldest records are dropped and counted.
//
// Keeping the file open (keepLogOpen): the descriptor stays open between
// records. Before each record it is compared with the history file's name
// (device and inode of fstat against stat), so a file that another program
// renamed or removed is reopened by name rather than written to unseen. The
// descriptor is closed before a rotation, after a failed write, when a record
// comes with keepLogOpen off, by Close() and by the destructor.
//
// One thread only: the writer relies on its caller to serialise records.
class HistoryFile {
public:
    static constexpr std::size_t DefaultPendingLimit = 100000;

    explicit HistoryFile(std::size_t pendingLimit = DefaultPendingLimit);
    // Tries once more to write waiting records, then closes a file kept open.
    ~HistoryFile();
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    // Appends line + CR LF and the first continuationCount continuation lines,
    // each + CR LF (a count beyond the list is cut to the list). Returns 0 when
    // the record and every waiting one are in the file, otherwise the errno of
    // the failed step; the record then waits for the next append.
    int AppendLogFile(std::string_view line, const std::vector<std::string>& continuationLines,
                      int continuationCount, const std::string& baseName, bool sizeCheckEnabled, bool keepLogOpen);
    // Writes waiting records to the history file of the last append, without
    // a size check. Returns 0 or the errno of the failed step.
    int FlushPending();

    // While held, appended records only queue; the last Release writes them
    // with one open and as few writes as the size limit allows, rotating the
    // file exactly where record-by-record writing would have. Holds nest. The
    // receive handling holds the writer for one notification, whose records
    // then cost one open instead of one each. Release returns like
    // AppendLogFile.
    void Hold();
    int Release();

    // True when the file exists and is larger than LogFileSizeLimit.
    static bool LogFileTooLarge(const std::string& fileName);

    void Close();
    std::size_t PendingCount() const;
    // Records dropped from a full queue since this writer was made.
    std::size_t DroppedCount() const;

private:
    void trimPending();
    int writeQueued(bool sizeCheck, bool keepOpen);
    int writeChunk(bool sizeCheck);
    void consumeWritten(std::size_t written);
    void rotate(const std::string& baseName);
    int openHistory(const std::string& path);
    bool descriptorStillNamed(const std::string& path) const;
    int closeDescriptor();

    int fd_ = -1;
    std::string openPath_;
    std::string lastPath_;
    std::string lastBaseName_;
    int holdDepth_ = 0;
    bool heldSizeCheck_ = true;
    bool heldKeepOpen_ = false;
    std::deque<std::string> pending_;
    std::size_t frontWritten_ = 0;  // bytes of the first waiting record already in the file
    std::size_t pendingLimit_;
    std::size_t dropped_ = 0;
};
