#pragma once
// The events a dashboard lists, newest first: live ones from the core on
// top, older ones read from the reading store below them. No widgets, so
// that the order, the cut-off and the merging are tested without a window.
#include <QAbstractTableModel>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class StoreReader;
struct Event;
struct StoredEvent;

// One event as a list shows it: the same fields whether it came live or
// from the store.
struct EventRow {
    std::int64_t seq = 0;  // 0: an event of a store that numbered none
    std::int64_t timeMs = 0;
    QString kind;  // "port_lost"
    QString text;
    QString name;  // the alarm's or lamp's name, where it has one
    QString user;  // the operator, where there is one
};

EventRow RowOf(const Event& event);
EventRow RowOf(const StoredEvent& event);

// The store's events with fromMs <= time < toMs, oldest first, only the
// newest EventRows::MaxRows of them; stops early once `cancelled` is set.
// False on an SQLite error (the reader's error()).
bool ReadEventRows(StoreReader& reader, std::int64_t fromMs, std::int64_t toMs, const std::atomic<bool>& cancelled,
                   std::deque<EventRow>& rows);

class EventRows : public QAbstractTableModel {
public:
    enum Column { TimeColumn, KindColumn, TextColumn, UserColumn, ColumnCount };
    // A flapping lamp must not make the list grow without end: beyond this
    // many rows the oldest go.
    static constexpr std::size_t MaxRows = 5000;

    explicit EventRows(QObject* parent = nullptr);

    // A live event: the newest.
    void addNewest(EventRow row);
    // Rows read from the store, oldest first, all before the live ones:
    // below them, without those the list has already heard of live (the
    // store is written a moment after the event is told).
    void addOlder(const std::vector<EventRow>& oldestFirst);
    // Only these rows (oldest first), as a past range shows them.
    void replace(const std::vector<EventRow>& oldestFirst);
    // Rows from before `timeMs` leave the list.
    void forgetBefore(std::int64_t timeMs);

    const EventRow& at(int row) const { return rows_[static_cast<std::size_t>(row)].row; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // A row with the texts its cells show, worked out once: a local time
    // costs a look at the system's time zone, and a list repaints its
    // rows at every new event.
    struct Shown {
        explicit Shown(EventRow event);
        EventRow row;
        QString clock;
        QString kind;
    };

    std::deque<Shown> rows_;  // newest first
};
