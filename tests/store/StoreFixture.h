#pragma once
// A reading store on a real monitor core in a temporary folder, ticked by
// the test; readings are handed to it as the core would, at times the test
// picks, and read back with the store's reader.
#include "monitor/CoreFixture.h"
#include "store/ReadingStore.h"
#include "store/StoreReader.h"

#include <memory>
#include <vector>

class StoreFixture : public CoreFixture {
protected:
    // Starts the core with `extra` settings and puts a store on it.
    ReadingStore& Open(const QByteArray& extra = {}, const ReadingStoreOptions& options = NoTimer());
    static ReadingStoreOptions NoTimer()
    {
        ReadingStoreOptions options;
        options.ownTimer = false;
        return options;
    }

    // A report `ms` after the start: dc_voltage = `volts`, the rest fixed,
    // numbered `nextSeq` (which then counts on) as the core numbers them.
    void Report(std::int64_t ms, double volts, std::uint8_t status1 = 0x0F, std::uint8_t status2 = 0xFF);
    void Report(std::int64_t ms, const ReportValues& values, std::uint8_t status1, std::uint8_t status2);
    void Tick(std::int64_t ms) { store->Tick(StartMs() + ms); }
    MonitorObserver& Listener() { return *store; }
    std::int64_t StartMs() const { return startMs_; }

    // Everything in the file now, read by a reader of its own.
    std::vector<StoredReading> Rows() const { return RowsOf(store->path()); }
    static std::vector<StoredReading> RowsOf(const std::string& path);
    std::vector<StoredEvent> Events() const;
    // History records containing `text`.
    int RecordsWith(const QString& text) const;

    std::unique_ptr<ReadingStore> store;
    std::int64_t nextSeq = 1;

private:
    std::int64_t startMs_ = 0;
};

// "seq:repeats" of each row, for compact comparisons.
std::vector<std::string> Shape(const std::vector<StoredReading>& rows);
