#pragma once
// A trend filled from the reading store in the background: the reading runs
// on a worker thread of its own, never on the thread of the core, into a
// recorder of its own; what it read is put under the trend on the thread
// that made the fill, once it is all there, so that reports recorded
// meanwhile stay on top. The trend tells views how far the fill has got.
#include "trends/TrendRecorder.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class TrendFill {
public:
    // Runs on the worker: fills `into`, telling `goOn` the share done;
    // false with `error` set on a failure.
    using Read = std::function<bool(TrendRecorder& into, const TrendRecorder::GoOn& goOn, std::string& error)>;
    // On the fill's thread, once the trend holds what was read; `error` is
    // empty when all of it could be read.
    using Done = std::function<void(const std::string& error)>;

    // [fromMs, toMs) of the store at `path`.
    static Read FromStore(std::string path, std::int64_t fromMs, std::int64_t toMs);

    // Starts reading at once; `trend` must outlive the fill.
    TrendFill(TrendRecorder& trend, Read read, Done done = {});
    // Stops a reading still under way early and waits for it; the trend
    // keeps what it had.
    ~TrendFill();
    TrendFill(const TrendFill&) = delete;
    TrendFill& operator=(const TrendFill&) = delete;

    bool finished() const { return finished_; }

private:
    void run(Read read);
    void handOver(std::shared_ptr<TrendRecorder> read, const std::string& error);

    TrendRecorder& trend_;
    Done done_;
    // Queued calls to it reach the fill's thread; they go with it.
    QObject receiver_;
    std::atomic<bool> stopping_{false};
    bool finished_ = false;
    std::thread worker_;  // last: started once everything else is made
};
