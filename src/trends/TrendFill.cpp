/*
 * Runs a read function on a worker thread into a private recorder, then merges the result into the
 * trend. The worker never touches the trend itself: progress and the final handover are queued
 * calls to receiver_, so they run on its thread. The destructor raises stopping_, which goOn
 * reports back to the reader, and joins before any member goes away.
 */
#include "trends/TrendFill.h"

#include "store/StoreReader.h"

#include <cmath>
#include <memory>

namespace {

// Views need no finer steps than this share.
constexpr double ProgressStep = 0.01;

} // namespace

TrendFill::Read TrendFill::FromStore(std::string path, std::int64_t fromMs, std::int64_t toMs)
{
    return [path = std::move(path), fromMs, toMs](TrendRecorder& into, const TrendRecorder::GoOn& goOn,
                                                   std::string& error) {
        auto reader = StoreReader::open(path, error);
        return reader && into.fillRange(*reader, fromMs, toMs, error, goOn);
    };
}

TrendFill::TrendFill(TrendRecorder& trend, Read read, Done done)
    : trend_(trend), done_(std::move(done)), worker_([this, read = std::move(read)] { run(read); })
{
    trend_.setFilling(0.0);
}

TrendFill::~TrendFill()
{
    stopping_ = true;
    worker_.join();
    if (!finished_)
        trend_.setFilling(std::nullopt);
}

void TrendFill::run(Read read)
{
    auto filled = std::make_shared<TrendRecorder>();
    double told = 0;
    const auto goOn = [this, &told](double share) {
        if (share >= told + ProgressStep) {
            // Rounded down to a whole step, so a share of 0.057 is told as 0.05 and the next call
            // goes out from 0.06.
            told = std::floor(share / ProgressStep) * ProgressStep;
            QMetaObject::invokeMethod(&receiver_, [this, share = told] { trend_.setFilling(share); },
                                      Qt::QueuedConnection);
        }
        return !stopping_;
    };
    std::string error;
    // Whatever was read before a failure is still handed over, with the error beside it.
    if (read(*filled, goOn, error))
        error.clear();
    if (stopping_)
        return;
    QMetaObject::invokeMethod(&receiver_, [this, filled, error] { handOver(filled, error); }, Qt::QueuedConnection);
}

void TrendFill::handOver(std::shared_ptr<TrendRecorder> read, const std::string& error)
{
    trend_.addOlder(std::move(*read));
    trend_.setFilling(std::nullopt);
    finished_ = true;
    if (done_)
        done_(error);
}
