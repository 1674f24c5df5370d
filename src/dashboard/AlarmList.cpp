#include "dashboard/AlarmList.h"

#include "alarms/AlarmTracker.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { AlarmColumn, RaisedColumn, ClearedColumn, DurationColumn, StateColumn, ColumnCount };

// Where a row keeps the id of the occurrence it shows.
constexpr int OccurrenceIdRole = Qt::UserRole;

QString StateText(AlarmState state)
{
    switch (state) {
    case AlarmState::RaisedUnacknowledged: return QStringLiteral("ON, not acknowledged");
    case AlarmState::RaisedAcknowledged: return QStringLiteral("ON, acknowledged");
    case AlarmState::ClearedUnacknowledged: return QStringLiteral("cleared, not acknowledged");
    case AlarmState::Normal: return QStringLiteral("normal");
    }
    return {};
}

QString TimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

} // namespace

AlarmList::AlarmList(AlarmTracker& tracker, QWidget* parent)
    : QWidget(parent),
      tracker_(tracker),
      table_(new QTableWidget(0, ColumnCount, this)),
      acknowledge_(new QPushButton(QStringLiteral("&Acknowledge"), this)),
      acknowledgeAll_(new QPushButton(QStringLiteral("Acknowledge a&ll"), this))
{
    table_->setObjectName(QStringLiteral("AlarmTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Alarm"), QStringLiteral("Raised"), QStringLiteral("Cleared"),
                                       QStringLiteral("Duration"), QStringLiteral("State")});
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->installEventFilter(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(acknowledge_);
    buttons->addWidget(acknowledgeAll_);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(table_, 1);
    column->addLayout(buttons);
    connect(acknowledge_, &QPushButton::clicked, this, &AlarmList::acknowledgeSelected);
    connect(acknowledgeAll_, &QPushButton::clicked, this, [this] { tracker_.acknowledgeAll(); });
}

QString AlarmList::DurationText(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void AlarmList::refresh(qint64 nowMs)
{
    nowMs_ = nowMs;
    const std::optional<std::uint64_t> selected = selectedOccurrence();
    const auto& occurrences = tracker_.occurrences();
    table_->setRowCount(static_cast<int>(occurrences.size()));
    for (int row = 0; row < table_->rowCount(); ++row)
        showOccurrence(row, occurrences[occurrences.size() - 1 - static_cast<std::size_t>(row)]);
    selectOccurrence(selected);
}

void AlarmList::showOccurrence(int row, const AlarmOccurrence& occurrence)
{
    const qint64 endMs = occurrence.cleared ? occurrence.cleared->toMSecsSinceEpoch() : nowMs_;
    QString name = QString::fromUtf8(AlarmTracker::AlarmName(occurrence.alarm));
    if (occurrence.raises > 1)
        name += QStringLiteral(" x%1").arg(occurrence.raises);
    const QStringList texts{name, TimeText(occurrence.raised),
                            occurrence.cleared ? TimeText(*occurrence.cleared) : QString(),
                            DurationText(endMs - occurrence.raised.toMSecsSinceEpoch()),
                            StateText(occurrence.state)};
    const bool pending = occurrence.state == AlarmState::RaisedUnacknowledged
                         || occurrence.state == AlarmState::ClearedUnacknowledged;
    for (int column = 0; column < ColumnCount; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        if (pending) {
            item->setForeground(Qt::white);
            item->setBackground(QColor(0xd0, 0, 0));
        }
        table_->setItem(row, column, item);
    }
    table_->item(row, AlarmColumn)->setData(OccurrenceIdRole, QVariant::fromValue(occurrence.id));
}

std::optional<std::uint64_t> AlarmList::selectedOccurrence() const
{
    const QModelIndexList rows = table_->selectionModel()->selectedRows(AlarmColumn);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front().data(OccurrenceIdRole).value<std::uint64_t>();
}

// An occurrence that is gone (dropped from the list) leaves no row selected,
// so that nothing else is acknowledged in its place.
void AlarmList::selectOccurrence(std::optional<std::uint64_t> id)
{
    for (int row = 0; id && row < table_->rowCount(); ++row) {
        if (table_->item(row, AlarmColumn)->data(OccurrenceIdRole).value<std::uint64_t>() == *id) {
            table_->selectRow(row);
            return;
        }
    }
    table_->clearSelection();
}

void AlarmList::acknowledgeSelected()
{
    const std::optional<std::uint64_t> selected = selectedOccurrence();
    if (!selected)
        return;
    if (const std::optional<std::size_t> index = tracker_.indexOf(*selected))
        tracker_.acknowledge(*index);
}

bool AlarmList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != table_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && key->modifiers().testFlag(Qt::ControlModifier)) {
        tracker_.acknowledgeAll();
        return true;
    }
    if (enter || key->key() == Qt::Key_Space) {
        acknowledgeSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
