#pragma once

#include "history/PendingRecords.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

// The file side of the history writer: size check, rotation to ".OLD" and the
// append of one record, written with open/write/close so that a record is in
// the kernel when AppendLogFile returns.
//
// Records that cannot be written (missing folder, full disk) are not lost:
// they wait, in order, in a bounded queue. After a failed write, new records
// only queue until RetryInterval has passed since that attempt; then one
// attempt (by the next record, by RetryPending from the owner's timer, or by
// the last Release) writes all that wait, and once one succeeds records are
// written at once again. So a full disk costs one attempt a second, not one
// per record, and queueing costs the same however many wait.
// When a write failed or was not tried for that reason, the queue is cut to
// pendingLimit records: the oldest are dropped and counted, and
// TakeDropsToReport tells the owner how many once the queue is written out.
//
// No line of the file holds parts of two records:
// - a write cut short (the disk filled in the middle of a record) is taken
//   back: the file is cut back to where that record began, and the record
//   waits whole;
// - a file whose last line has no line end when it is opened (a crash left
//   half a line, or the cut above failed) gets CR LF first, ending that
//   line; a last line ended by LF alone is whole.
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
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::size_t DefaultPendingLimit = 100000;
    static constexpr std::chrono::seconds RetryInterval{1};

    // `now` is read only when a write fails and while records then wait.
    explicit HistoryFile(std::size_t pendingLimit = DefaultPendingLimit, Clock now = std::chrono::steady_clock::now);
    // Tries once more to write waiting records, then closes a file kept open.
    ~HistoryFile();
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    // Appends line + CR LF and the first continuationCount continuation lines,
    // each + CR LF (a count beyond the list is cut to the list). Returns 0 when
    // the record and every waiting one are in the file, otherwise the errno of
    // the failed step, or, while a retry is not yet due, of the last failed
    // attempt; the record then waits.
    int AppendLogFile(std::string_view line, const std::vector<std::string>& continuationLines,
                      int continuationCount, const std::string& baseName, bool sizeCheckEnabled, bool keepLogOpen);
    // For the owner's one-second timer: writes waiting records when a retry is
    // due, with the switches of the last append. Returns like AppendLogFile;
    // 0 at once when nothing waits, and 0 without writing while held.
    int RetryPending();
    // Writes waiting records now, due or not, to the history file of the last
    // append, without a size check. Returns 0 or the errno of the failed step.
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
    // Records dropped since the last report, once every waiting record is in
    // the file again (until then 0); the count starts again from 0. The owner
    // asks after a call that returned 0 and, when the answer is not 0, records
    // "<N> records could not be written" and shows it on the status bar.
    std::size_t TakeDropsToReport();

private:
    bool retryDue() const;
    int writeWhenDue();
    int writeQueued(bool sizeCheck, bool keepOpen);
    int writeRun(bool sizeCheck);
    void noteAttempt(int error);
    void dropBeyondLimit();
    void takeBack(std::size_t bytes);
    void noteEnding(bool complete, std::size_t written);
    int endPartialLine();
    void rotate(const std::string& baseName);
    int openHistory(const std::string& path);
    bool descriptorStillNamed(const std::string& path) const;
    int closeDescriptor();

    Clock now_;
    int fd_ = -1;
    std::string openPath_;
    // The file's size as fstat gave it when it was opened, good for the size
    // check until the first write after that open.
    std::optional<std::size_t> sizeAtOpen_;
    // Where our last complete write left the file (device, inode, size): a
    // file found just so ends with CR LF, and its tail need not be read.
    struct Ending {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
    };
    Ending opened_;      // the open file, its size counted on with our writes
    Ending lastEnding_;
    std::string lastPath_;
    std::string lastBaseName_;
    int holdDepth_ = 0;
    bool lastSizeCheck_ = true;
    bool lastKeepOpen_ = false;
    PendingRecords pending_;
    std::size_t pendingLimit_;
    bool failing_ = false;  // the last attempt failed and records wait
    int lastError_ = 0;
    std::chrono::steady_clock::time_point failedAt_{};
    std::size_t dropped_ = 0;
    std::size_t dropsToReport_ = 0;
};
