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

std::size_t AlarmList::occurrenceOfRow(int row) const
{
    return tracker_.occurrences().size() - 1 - static_cast<std::size_t>(row);
}

void AlarmList::refresh(qint64 nowMs)
{
    nowMs_ = nowMs;
    const auto& occurrences = tracker_.occurrences();
    const int selected = table_->currentRow();
    table_->setRowCount(static_cast<int>(occurrences.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const AlarmOccurrence& occurrence = occurrences[occurrenceOfRow(row)];
        const qint64 endMs = occurrence.cleared ? occurrence.cleared->toMSecsSinceEpoch() : nowMs;
        QString name = QString::fromUtf8(AlarmTracker::Lamps()[static_cast<std::size_t>(occurrence.lamp)].name);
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
    }
    if (selected >= 0 && selected < table_->rowCount())
        table_->selectRow(selected);
}

void AlarmList::acknowledgeSelected()
{
    const int row = table_->currentRow();
    if (row >= 0 && row < table_->rowCount())
        tracker_.acknowledge(occurrenceOfRow(row));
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
