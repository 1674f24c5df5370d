#include "export/ExportTask.h"

#include "store/StoreReader.h"

#include <QThread>
#include <algorithm>
#include <csignal>
#include <optional>
#include <pthread.h>

namespace {

qint64 RowsToExport(const ExportOptions& options)
{
    if (options.content != ExportContent::Readings)
        return 0;
    std::string error;
    std::optional<StoreReader> reader = StoreReader::open(options.storePath, error);
    return reader ? std::max<qint64>(0, reader->countReadingsBetween(options.fromMs, options.toMs)) : 0;
}

// A reader that goes away (a FIFO's) fails this export with "Broken pipe"
// instead of ending the whole program; the mask ends with the thread.
void BlockBrokenPipeSignal()
{
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
}

}  // namespace

ExportTask::ExportTask(QObject* parent) : QObject(parent) {}

ExportTask::~ExportTask()
{
    cancel();
    if (thread_)
        thread_->wait();
}

bool ExportTask::start(const ExportOptions& options)
{
    if (running())
        return false;
    if (thread_)
        thread_->wait();  // it has sent finished() and is ending
    busy_ = true;
    cancelled_ = false;
    thread_.reset(QThread::create([this, options] { run(options); }));
    thread_->start();
    return true;
}

// On the worker thread: signals cross to the task's thread queued.
void ExportTask::run(const ExportOptions& options)
{
    BlockBrokenPipeSignal();
    const qint64 total = RowsToExport(options);
    emit progressed(0, total);
    const ExportResult result = RunExport(options, [this, total](std::int64_t rows) {
        emit progressed(rows, total);
        return !cancelled_;
    });
    busy_ = false;
    emit finished(static_cast<int>(result.status), result.rows, QString::fromStdString(result.error));
}
