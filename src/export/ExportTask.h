#pragma once
// An export on a worker thread of its own, for a window that must not wait:
// the thread opens its own store reader, counts the rows for a progress
// bar, exports and tells how far it got. Lives on the thread that made it
// (the window's); its signals arrive there.
#include "export/Exporter.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

class ExportTask : public QObject {
    Q_OBJECT

public:
    explicit ExportTask(QObject* parent = nullptr);
    ~ExportTask() override;  // cancels a running export and waits for it

    // False while an export runs.
    bool start(const ExportOptions& options);
    bool running() const { return busy_; }
    // The export stops at its next progress step; finished() follows.
    void cancel() { cancelled_ = true; }

signals:
    // `total` is 0 where it is not known (events).
    void progressed(qint64 rows, qint64 total);
    void finished(int status, qint64 rows, const QString& error);  // status: an ExportStatus

private:
    void run(const ExportOptions& options);

    std::unique_ptr<QThread> thread_;
    std::atomic<bool> busy_{false};  // false just before finished() is sent
    std::atomic<bool> cancelled_{false};
};
