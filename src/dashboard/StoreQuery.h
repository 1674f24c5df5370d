#pragma once
// A read of the reading store on a thread of its own, so that a window
// never waits for a large store: the work gets a reader of its own, and
// what it read is handed over on the thread that made the query (the
// window's), where `done` runs.
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class StoreReader;

class StoreQuery : public QObject {
public:
    // Runs on the query's thread; returns false to say the store could not
    // be read (the reader's error tells why). It should look at
    // `cancelled` now and then and stop early when it is set.
    using Work = std::function<bool(StoreReader& reader, const std::atomic<bool>& cancelled)>;
    // Runs on the owner's thread; `error` is empty when all was read. A
    // store not made yet, or no file yet, is read as an empty one.
    using Done = std::function<void(const QString& error)>;

    explicit StoreQuery(QObject* parent = nullptr);
    ~StoreQuery() override;  // cancels a running read and waits for it

    // A read still running is cancelled first: its `done` never runs.
    void start(const std::string& storePath, Work work, Done done);
    void cancel();
    bool running() const { return running_; }

private:
    static QString Read(const std::string& storePath, const Work& work, const std::atomic<bool>& cancelled);

    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    bool running_ = false;
};
