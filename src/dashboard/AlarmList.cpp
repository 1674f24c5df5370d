/*
 * Shows the tracker's occurrences that are not normal as a sorted table and passes the operator's
 * acknowledgements to the tracker. refresh brings the rows up to date and keeps the selection by
 * occurrence id, since an occurrence can move to another row; between refreshes a timer repaints
 * the rows that flash. states_ and painted_ run parallel to the table's rows: the state each row
 * shows, and the face last applied to it. Acknowledging does not touch the table here, which takes
 * its states from the tracker at each refresh.
 */
#include "dashboard/AlarmList.h"

#include "alarms/AlarmTracker.h"
#include "dashboard/ColumnFit.h"
#include "dashboard/DashboardTheme.h"
#include "dashboard/TimeTexts.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

// The order on screen. The header labels and the texts in showOccurrence are listed in this same
// order, so a new column has to go into all three.
enum Column { AlarmColumn, RaisedColumn, ClearedColumn, DurationColumn, StateColumn, ColumnCount };
constexpr std::array<int, 3> TimeColumns{RaisedColumn, ClearedColumn, DurationColumn};

// Where a row keeps the id of the occurrence it shows.
constexpr int OccurrenceIdRole = Qt::UserRole;
// Twice a second, on and off: the pace alarm displays commonly flash at.
constexpr int FlashIntervalMs = 500;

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

bool Raised(AlarmState state)
{
    return state == AlarmState::RaisedUnacknowledged || state == AlarmState::RaisedAcknowledged;
}

// Raised alarms first, then the cleared ones; each group newest raise first.
bool ListedBefore(const AlarmOccurrence* a, const AlarmOccurrence* b)
{
    if (Raised(a->state) != Raised(b->state))
        return Raised(a->state);
    if (a->raised != b->raised)
        return a->raised > b->raised;
    // The id settles equal raise times, so that such rows do not swap places from one refresh to
    // the next.
    return a->id > b->id;
}

// The pointers lead into the tracker's own container, so the list is for use at once and not for
// keeping.
std::vector<const AlarmOccurrence*> Listed(const std::deque<AlarmOccurrence>& occurrences)
{
    std::vector<const AlarmOccurrence*> listed;
    for (const AlarmOccurrence& occurrence : occurrences)
        if (occurrence.state != AlarmState::Normal)
            listed.push_back(&occurrence);
    std::sort(listed.begin(), listed.end(), ListedBefore);
    return listed;
}

// A row's cells are kept from one refresh to the next and changed only
// where their text or data differs, since each change repaints its cell.
// Both tell whether they changed it.
bool SetData(QTableWidgetItem& item, int role, const QVariant& value)
{
    if (item.data(role) == value)
        return false;
    item.setData(role, value);
    return true;
}

bool SetText(QTableWidget& table, int row, int column, const QString& text)
{
    // A row new to the table has no cells yet; they are made here on first use, and the table owns
    // them.
    if (QTableWidgetItem* item = table.item(row, column))
        return SetData(*item, Qt::DisplayRole, text);
    table.setItem(row, column, new QTableWidgetItem(text));
    return true;
}

// Draws a selected row in its own face with a frame around it, where a
// selection's fill would hide the state and the flash.
class FramedSelection : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Painted from a copy without the selected flag, so that the style does not lay its
        // selection fill over the cell's colours.
        QStyleOptionViewItem plain = option;
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
        if (!option.state.testFlag(QStyle::State_Selected))
            return;
        painter->save();
        painter->setPen(QPen(QColor(AlarmColours::Focus), 2));
        painter->drawLine(option.rect.topLeft() + QPoint(0, 1), option.rect.topRight() + QPoint(0, 1));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

AlarmList::AlarmList(AlarmTracker& tracker, QWidget* parent)
    : QWidget(parent),
      tracker_(tracker),
      table_(new QTableWidget(0, ColumnCount, this)),
      acknowledge_(new QPushButton(QStringLiteral("&Acknowledge"), this)),
      acknowledgeAll_(new QPushButton(QStringLiteral("Acknowledge a&ll"), this)),
      flash_(new QTimer(this))
{
    table_->setObjectName(QStringLiteral("AlarmTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Alarm"), QStringLiteral("Raised"), QStringLiteral("Cleared"),
                                       QStringLiteral("Duration"), QStringLiteral("State")});
    // The times as wide as they are (see ColumnFit); the names and states
    // share the rest.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (const int column : {AlarmColumn, StateColumn})
        table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // setItemDelegate takes no ownership; the table deletes the delegate as its parent.
    table_->setItemDelegate(new FramedSelection(table_));
    // Durations change every second, and faces at each flash.
    DashboardTheme::FillListGround(*table_);
    // The table has the keyboard's focus and would get the key presses itself, so eventFilter
    // looks at them first.
    table_->installEventFilter(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(acknowledge_);
    buttons->addWidget(acknowledgeAll_);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(table_, 1);
    column->addLayout(buttons);
    flash_->setInterval(FlashIntervalMs);
    connect(flash_, &QTimer::timeout, this, &AlarmList::blink);
    connect(acknowledge_, &QPushButton::clicked, this, &AlarmList::acknowledgeSelected);
    connect(acknowledgeAll_, &QPushButton::clicked, this, [this] { tracker_.acknowledgeAll(); });
    fitTimeColumns();
}

// Goes back to the headers' widths first, so that a column can also become narrower. With no rows,
// as in the constructor, the row range is 0 to -1, which is empty.
void AlarmList::fitTimeColumns()
{
    ColumnFit::ToHeaders(*table_, TimeColumns);
    ColumnFit::WidenToRows(*table_, TimeColumns, 0, table_->rowCount() - 1);
}

QString AlarmList::DurationText(qint64 milliseconds)
{
    // The leading :: picks the free function; without it the name would mean this one-argument
    // member.
    return ::DurationText(milliseconds, 1);
}

void AlarmList::refresh(qint64 nowMs)
{
    nowMs_ = nowMs;
    // Read before the rows are refilled, because afterwards the selected row may show another
    // occurrence.
    const std::optional<std::uint64_t> selected = selectedOccurrence();
    const std::vector<const AlarmOccurrence*> listed = Listed(tracker_.occurrences());
    // Rows that leave may leave their columns wider than the rest need.
    const bool fitAgain = static_cast<int>(listed.size()) < table_->rowCount();
    // Table and vectors change size together, as all are indexed by row. Shrinking also drops the
    // remembered face of a removed row, so that its cells are painted afresh if the row comes
    // back.
    table_->setRowCount(static_cast<int>(listed.size()));
    states_.resize(listed.size());
    painted_.resize(listed.size());
    for (int row = 0; row < table_->rowCount(); ++row)
        showOccurrence(row, *listed[static_cast<std::size_t>(row)]);
    if (fitAgain)
        fitTimeColumns();
    selectOccurrence(selected);
    flashWhileNeeded();
}

void AlarmList::showOccurrence(int row, const AlarmOccurrence& occurrence)
{
    // Without a cleared time the duration runs up to this refresh: raised at 10000 ms and
    // refreshed at 13000 ms, it shows 3000 ms and goes on growing.
    const qint64 endMs = occurrence.cleared ? occurrence.cleared->toMSecsSinceEpoch() : nowMs_;
    QString name = QString::fromUtf8(AlarmTracker::AlarmName(occurrence.alarm));
    // An occurrence can stand for several raises: three add " x3" to the name, a single one adds
    // nothing.
    if (occurrence.raises > 1)
        name += QStringLiteral(" x%1").arg(occurrence.raises);
    const qint64 raisedMs = occurrence.raised.toMSecsSinceEpoch();
    const QStringList texts{name, moments_.text(raisedMs, nowMs_),
                            occurrence.cleared ? moments_.text(occurrence.cleared->toMSecsSinceEpoch(), nowMs_)
                                               : QString(),
                            DurationText(endMs - raisedMs),
                            StateText(occurrence.state)};
    bool changed = false;
    // The |= calls SetText for each column, where a short-circuiting || would skip the columns
    // after the first change.
    for (int column = 0; column < ColumnCount; ++column)
        changed |= SetText(*table_, row, column, texts[column]);
    // Comes after the loop, which makes sure that the cell exists. The result is not added to
    // changed, since the id takes no room in the column.
    SetData(*table_->item(row, AlarmColumn), OccurrenceIdRole, QVariant::fromValue(occurrence.id));
    // Stored before paintRow, which chooses the face from it. In the condition below paintRow
    // stands first, so that it runs even when a text has changed.
    states_[static_cast<std::size_t>(row)] = occurrence.state;
    // Measured in the face it is drawn in: bold is wider.
    if (paintRow(row) || changed)
        ColumnFit::WidenToRows(*table_, TimeColumns, row, row);
}

StateFace AlarmList::face(int row) const
{
    switch (states_.at(static_cast<std::size_t>(row))) {
    case AlarmState::RaisedUnacknowledged:
        // The dim phase counts only while flashing is on, so turning it off gives the steady face
        // whatever the phase was.
        return flashing_ && dimPhase_ ? AlarmColours::RaisedUnacknowledgedDim : AlarmColours::RaisedUnacknowledged;
    case AlarmState::RaisedAcknowledged: return AlarmColours::RaisedAcknowledged;
    case AlarmState::ClearedUnacknowledged:
    case AlarmState::Normal: break;
    }
    // Listed keeps normal occurrences out of the table, so this is in effect the cleared face.
    return AlarmColours::ClearedUnacknowledged;
}

// Applies the row's face and tells whether it differs from the last one applied. The row's cells
// and its entry in states_ must exist already.
bool AlarmList::paintRow(int row)
{
    const StateFace shown = face(row);
    if (painted_[static_cast<std::size_t>(row)] == shown)
        return false;
    painted_[static_cast<std::size_t>(row)] = shown;
    for (int column = 0; column < ColumnCount; ++column) {
        QTableWidgetItem* item = table_->item(row, column);
        item->setBackground(QColor(shown.background));
        item->setForeground(QColor(shown.foreground));
        // Starts from the cell's own font, so that only weight and slant change.
        QFont font = item->font();
        font.setBold(shown.bold);
        font.setItalic(shown.italic);
        item->setFont(font);
    }
    return true;
}

void AlarmList::setFlashing(bool flashing)
{
    flashing_ = flashing;
    // Repainted here and not left to the timer: with flashing turned off the timer stops, and a
    // row caught in its dim phase would stay dim.
    for (int row = 0; row < table_->rowCount(); ++row)
        paintRow(row);
    flashWhileNeeded();
}

void AlarmList::blink()
{
    // One phase for the whole list, so that the flashing rows change together.
    dimPhase_ = !dimPhase_;
    for (int row = 0; row < table_->rowCount(); ++row)
        if (states_[static_cast<std::size_t>(row)] == AlarmState::RaisedUnacknowledged)
            paintRow(row);
}

// The timer runs only while something flashes.
void AlarmList::flashWhileNeeded()
{
    const bool needed = flashing_ && std::ranges::count(states_, AlarmState::RaisedUnacknowledged) > 0;
    // A running timer is left alone, since start() would begin its interval anew: refreshes every
    // 400 ms would put off the 500 ms timeout again and again.
    if (needed && !flash_->isActive())
        flash_->start();
    else if (!needed)
        flash_->stop();
}

std::optional<std::uint64_t> AlarmList::selectedOccurrence() const
{
    // Asks for the cell in AlarmColumn, the one that carries the id.
    const QModelIndexList rows = table_->selectionModel()->selectedRows(AlarmColumn);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front().data(OccurrenceIdRole).value<std::uint64_t>();
}

// An alarm that left the list (normal again, or dropped) leaves no row
// selected, so that nothing else is acknowledged in its place.
void AlarmList::selectOccurrence(std::optional<std::uint64_t> id)
{
    // Without an id the loop does not run, and the selection is cleared.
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
    // Looked up by id at the moment of use, as the tracker may have changed since the last
    // refresh; an occurrence it no longer has is passed over.
    if (const std::optional<std::size_t> index = tracker_.indexOf(*selected))
        tracker_.acknowledge(*index);
}

// Ctrl with Enter acknowledges everything, Enter or Space the selected alarm. Returning true keeps
// the key from the table's own handling.
bool AlarmList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != table_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Tested before plain Enter, whose test ignores modifiers and would match here too.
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
