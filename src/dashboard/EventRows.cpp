/*
 * Turns live and stored events into rows of one shape and keeps them in a table model, newest at
 * row 0. Live events enter at the top through addNewest, stored ones arrive oldest first and are
 * turned round as addOlder puts them below, and replace swaps the whole content for a past range.
 * The list is held to MaxRows, and ageing takes rows from the end. Changes are made between the
 * model's begin and end calls, so an attached view stays in step.
 */
#include "dashboard/EventRows.h"

#include "monitor/Event.h"
#include "store/StoreReader.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

EventRow RowOf(const Event& event)
{
    // The braces fill EventRow by position, and four of its six fields are strings, so a changed
    // field order would swap texts without a compile error. Both overloads depend on it.
    return {event.seq,
            event.timeMilliseconds,
            QString::fromUtf8(EventKindName(event.kind)),
            event.Text(),
            QString::fromStdString(event.name),
            QString::fromStdString(event.user)};
}

EventRow RowOf(const StoredEvent& event)
{
    return {event.seq,
            event.timeMs,
            QString::fromStdString(event.kind),
            QString::fromStdString(event.text),
            QString::fromStdString(event.name),
            QString::fromStdString(event.user)};
}

bool ReadEventRows(StoreReader& reader, std::int64_t fromMs, std::int64_t toMs, const std::atomic<bool>& cancelled,
                   std::deque<EventRow>& rows)
{
    return reader.forEachEvent(fromMs, toMs, [&](const StoredEvent& event) {
        rows.push_back(RowOf(event));
        // Rows come oldest first, so dropping the front keeps the newest: at the 5001st event the
        // first one goes. Memory stays bounded however long the range is.
        if (rows.size() > EventRows::MaxRows)
            rows.pop_front();
        return !cancelled;
    });
}

// Both texts are built from the member row, not from event, which has been moved from by then.
// This relies on row being declared first in Shown.
EventRows::Shown::Shown(EventRow event)
    : row(std::move(event)),
      clock(QDateTime::fromMSecsSinceEpoch(row.timeMs).toString(QStringLiteral("HH:mm:ss"))),
      kind(QString(row.kind).replace(QLatin1Char('_'), QLatin1Char(' ')))
{
}

EventRows::EventRows(QObject* parent) : QAbstractTableModel(parent) {}

void EventRows::addNewest(EventRow row)
{
    beginInsertRows({}, 0, 0);
    rows_.emplace_front(std::move(row));
    endInsertRows();
    if (rows_.size() <= MaxRows)
        return;
    // The view has already heard of the new row; the surplus is announced as a second change, for
    // example row 5000 of 5001.
    beginRemoveRows({}, static_cast<int>(MaxRows), static_cast<int>(rows_.size()) - 1);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(MaxRows), rows_.end());
    endRemoveRows();
}

void EventRows::addOlder(const std::vector<EventRow>& oldestFirst)
{
    QSet<std::int64_t> live;
    for (const Shown& shown : rows_)
        live.insert(shown.row.seq);
    std::vector<EventRow> newestFirst;
    // Walks back from the newest, so when room runs out it is the oldest that stay out: with 4990
    // live rows at most 10 are added. A row with seq 0 cannot be matched against the live ones and
    // is taken as it is.
    for (auto row = oldestFirst.rbegin(); row != oldestFirst.rend() && rows_.size() + newestFirst.size() < MaxRows; ++row)
        if (row->seq == 0 || !live.contains(row->seq))
            newestFirst.push_back(*row);
    if (newestFirst.empty())
        return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(newestFirst.size()) - 1);
    for (EventRow& row : newestFirst)
        rows_.emplace_back(std::move(row));
    endInsertRows();
}

void EventRows::replace(const std::vector<EventRow>& oldestFirst)
{
    beginResetModel();
    const std::size_t kept = std::min(oldestFirst.size(), MaxRows);
    rows_.clear();
    for (auto row = oldestFirst.rbegin(); row != oldestFirst.rbegin() + static_cast<std::ptrdiff_t>(kept); ++row)
        rows_.emplace_back(*row);
    endResetModel();
}

void EventRows::forgetBefore(std::int64_t timeMs)
{
    // Newest first in the order they came: the old ones are at the end.
    std::size_t kept = rows_.size();
    // Stops at the first row that is young enough: of the times 50, 40, 30 a limit of 40 drops
    // only the 30, as the comparison is strict.
    while (kept > 0 && rows_[kept - 1].row.timeMs < timeMs)
        --kept;
    if (kept == rows_.size())
        return;
    beginRemoveRows({}, static_cast<int>(kept), static_cast<int>(rows_.size()) - 1);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(kept), rows_.end());
    endRemoveRows();
}

int EventRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EventRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const Shown& shown = rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case TimeColumn:
        return role == Qt::ToolTipRole
                   ? QDateTime::fromMSecsSinceEpoch(shown.row.timeMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                   : shown.clock;
    case KindColumn: return shown.kind;
    case TextColumn: return shown.row.text;
    case UserColumn: return shown.row.user;
    default: return {};
    }
}

QVariant EventRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TimeColumn: return QStringLiteral("Time");
    case KindColumn: return QStringLiteral("Event");
    case TextColumn: return QStringLiteral("Text");
    case UserColumn: return QStringLiteral("Operator");
    default: return {};
    }
}
