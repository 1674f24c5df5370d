#pragma once
// The numbers of readings: one per decoded report, handed out by the core
// so that the store, the publisher and every other listener know a reading
// by the same number, and never handed out twice for one history, not even
// across a crash. A number is handed out only below a mark kept on disk
// (`<history base>.seq`), which moves a block ahead, flushed to the disk,
// before the block is used: after a crash the numbers jump past what was
// left of the block. A clean stop puts the mark at the next number, so that
// numbers go on without a gap.
#include <cstdint>
#include <string>

class ReadingNumbers {
public:
    static constexpr std::int64_t DefaultBlock = 100000;

    explicit ReadingNumbers(std::int64_t block = DefaultBlock) : block_(block) {}

    // Numbers go on after the mark at `path` (none: from 1, or after what
    // keepAbove() said). An empty path keeps the numbers in memory only.
    void open(const std::string& path);
    bool opened() const { return opened_; }
    // No number up to `seq` is handed out from now on: readings kept
    // elsewhere (the store, the publishing position) already have them.
    void keepAbove(std::int64_t seq);

    // The number the next reading gets.
    std::int64_t next() const { return next_; }
    // Hands out the next number. When the mark could not be moved, the
    // number is handed out all the same (reception goes on) and `error`
    // says why, once until the mark can be moved again.
    std::int64_t take(std::string& error);
    // A clean stop: the mark goes back to the next number. False with
    // `error` when that fails; the mark then stays ahead, which is safe.
    bool close(std::string& error);

    const std::string& path() const { return path_; }

private:
    void Reserve(std::string& error);

    std::int64_t block_;
    std::string path_;
    bool opened_ = false;
    bool failing_ = false;
    std::int64_t next_ = 1;
    std::int64_t reservedUpTo_ = 1;  // numbers below this are covered by the mark
};
