/*
 * Runs one store read at a time on its own thread and posts the outcome back to this object's
 * thread, which needs a running event loop.
 */
#include "dashboard/StoreQuery.h"

#include "store/StoreReader.h"

#include <filesystem>

StoreQuery::StoreQuery(QObject* parent) : QObject(parent) {}

StoreQuery::~StoreQuery()
{
    cancel();
}

void StoreQuery::cancel()
{
    // The flag is set before the join, which blocks the caller until the work notices it and
    // returns. A thread still joinable must not be replaced or destroyed, as that ends the
    // program.
    if (cancelled_)
        *cancelled_ = true;
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

void StoreQuery::start(const std::string& storePath, Work work, Done done)
{
    cancel();
    // Each run has its own flag, so a result still queued from a cancelled run stays cancelled
    // when the next one starts.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancelled_ = cancelled;
    running_ = true;
    thread_ = std::thread([this, storePath, work = std::move(work), done = std::move(done), cancelled] {
        QString error = Read(storePath, work, *cancelled);
        // Posted to this object: dropped with it if it goes first.
        QMetaObject::invokeMethod(
            this,
            [this, done, error = std::move(error), cancelled] {
                // Checked on arrival, since the cancel may come after the result was posted.
                if (*cancelled)
                    return;
                running_ = false;
                done(error);
            },
            Qt::QueuedConnection);
    });
}

QString StoreQuery::Read(const std::string& storePath, const Work& work, const std::atomic<bool>& cancelled)
{
    std::error_code ignored;
    if (!std::filesystem::exists(storePath, ignored))
        return {};  // nothing stored yet
    std::string error;
    auto reader = StoreReader::open(storePath, error);
    if (!reader)
        return QString::fromStdString(error);
    if (!reader->made())
        return QString::fromStdString(reader->error());  // empty: simply not made yet
    return work(*reader, cancelled) ? QString() : QString::fromStdString(reader->error());
}
