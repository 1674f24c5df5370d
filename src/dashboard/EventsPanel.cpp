/*
 * Shows a table over one of two row models, the live events or a past range, with a caption and an
 * optional line for writing remarks. Live events go on reaching the live model whichever one the
 * table shows, so returning to it needs no new reading. The fill from the store collects its rows
 * in a buffer of its own and hands them to the live model at the end. Switching models goes
 * together with fitting the columns and setting the caption.
 */
#include "dashboard/EventsPanel.h"

#include "dashboard/CachedTextDelegate.h"
#include "dashboard/ColumnFit.h"
#include "dashboard/DashboardTheme.h"
#include "dashboard/EventRows.h"
#include "dashboard/SteadyScrollBar.h"
#include "dashboard/StoreQuery.h"
#include "monitor/Event.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <deque>

EventsPanel::EventsPanel(RemarkWriter writeRemark, QWidget* parent)
    : QWidget(parent),
      writeRemark_(std::move(writeRemark)),
      live_(new EventRows(this)),
      history_(new EventRows(this)),
      query_(new StoreQuery(this)),
      caption_(new QLabel(this)),
      table_(new QTableView(this))
{
    setObjectName(QStringLiteral("EventsPanel"));
    table_->setObjectName(QStringLiteral("EventTable"));
    // The model must be set before the header below is told how to size the text column, since a
    // header without a model has no sections.
    table_->setModel(live_);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setItemDelegate(new CachedTextDelegate(table_));
    // Each event moves the rows and changes the scroll bar's range.
    table_->setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, table_));
    DashboardTheme::FillListGround(*table_);
    // The text takes the room the other columns leave; those are fitted by
    // the panel (see widenColumns), not by a header that would measure all
    // their rows again at every event.
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(EventRows::TextColumn, QHeaderView::Stretch);
    for (EventRows* rows : {live_, history_})
        connect(rows, &QAbstractItemModel::rowsInserted, this, [this, rows](const QModelIndex&, int first, int last) {
            // Live events keep arriving while a past range is shown; they must not change the
            // widths fitted to that range.
            if (table_->model() == rows)
                widenColumns(first, last);
        });
    fitColumns();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption_);
    column->addWidget(table_, 1);
    if (writeRemark_)
        addRemarkLine();
    showLiveCaption();
}

namespace {

constexpr std::array<int, 3> FittedColumns{EventRows::TimeColumn, EventRows::KindColumn, EventRows::UserColumn};

} // namespace

void EventsPanel::fitColumns()
{
    ColumnFit::ToHeaders(*table_, FittedColumns);
    widenColumns(0, table_->model()->rowCount() - 1);
}

// Rows that come with a longer text than those shown widen their column;
// a screenful of them tells the width.
void EventsPanel::widenColumns(int first, int last)
{
    // A batch is measured by its first 50 rows: a fill inserted as rows 200 to 4999 is measured
    // from 200 to 249, a single live event by itself.
    ColumnFit::WidenToRows(*table_, FittedColumns, first, std::min(last, first + FitRows - 1));
}

void EventsPanel::addRemarkLine()
{
    remark_ = new QLineEdit(this);
    remark_->setObjectName(QStringLiteral("DashboardRemark"));
    remark_->setPlaceholderText(QStringLiteral("Remark"));
    write_ = new QPushButton(QStringLiteral("&Write remark"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(remark_, 1);
    row->addWidget(write_);
    // The cast relies on the constructor having installed a QVBoxLayout before it calls this.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(remark_, &QLineEdit::returnPressed, this, &EventsPanel::writeRemark);
    connect(write_, &QPushButton::clicked, this, &EventsPanel::writeRemark);
}

void EventsPanel::writeRemark()
{
    // An Enter pressed by mistake writes no empty remark.
    if (remark_->text().trimmed().isEmpty())
        return;
    // Only the check above trims; the remark goes out as it was typed.
    writeRemark_(remark_->text());
    remark_->clear();
}

void EventsPanel::fillFrom(const std::string& storePath, std::int64_t nowMs)
{
    // Both lambdas share the buffer, so it outlives this function and lasts until the second of
    // them is gone. The reading lambda fills only this buffer and leaves the panel's model alone.
    auto rows = std::make_shared<std::deque<EventRow>>();
    query_->start(
        storePath,
        [rows, nowMs](StoreReader& reader, const std::atomic<bool>& cancelled) {
            // The upper end of the range is excluded, so the added millisecond lets in an event
            // stamped exactly nowMs.
            return ReadEventRows(reader, nowMs - SpanMs, nowMs + 1, cancelled, *rows);
        },
        [this, rows](const QString& error) {
            // Rows read before an error are still added; the caption then tells of the error above
            // them.
            live_->addOlder({rows->begin(), rows->end()});
            fillError_ = error;
            showLiveCaption();
        });
    showLiveCaption();
}

void EventsPanel::addKnown(const std::vector<EventRow>& oldestFirst)
{
    live_->addOlder(oldestFirst);
}

bool EventsPanel::filling() const
{
    return query_->running();
}

void EventsPanel::add(const Event& event)
{
    live_->addNewest(RowOf(event));
}

void EventsPanel::refresh(std::int64_t nowMs)
{
    live_->forgetBefore(nowMs - SpanMs);
}

void EventsPanel::showHistory(const std::vector<EventRow>& oldestFirst, const QString& caption)
{
    history_->replace(oldestFirst);
    table_->setModel(history_);
    // Replacing rows resets the model instead of inserting, so the rowsInserted connection does
    // not fire and the columns have to be fitted here.
    fitColumns();
    caption_->setText(caption);
}

void EventsPanel::showLive()
{
    table_->setModel(live_);
    history_->replace({});
    fitColumns();
    showLiveCaption();
}

void EventsPanel::showLiveCaption()
{
    if (table_->model() != live_)
        return;  // a past range keeps its caption while the fill ends
    QString text = QStringLiteral("Events of the last 8 hours");
    if (filling())
        text += QStringLiteral(" (reading the store…)");
    else if (!fillError_.isEmpty())
        text += QStringLiteral("; the store could not be read: ") + fillError_;
    caption_->setText(text);
}
