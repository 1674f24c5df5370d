/*
 * Changes are held as a queue of new lines and a count of old rows to drop, which flush applies
 * together when the timer fires or when lines() needs the texts.
 */
#include "shell/CommList.h"

#include <QTimer>

TCommList::TCommList(std::chrono::milliseconds batchInterval, QWidget* parent)
    : QListWidget(parent), batch_(new QTimer(this))
{
    // A line wider than the box is cut at its edge, as a plain list box
    // does; "..." would hide its last visible characters.
    setTextElideMode(Qt::ElideNone);
    batch_->setSingleShot(true);
    batch_->setInterval(batchInterval);
    connect(batch_, &QTimer::timeout, this, &TCommList::flush);
}

int TCommList::lineCount() const
{
    return count() - oldestToRemove_ + static_cast<int>(waiting_.size());
}

QStringList TCommList::lines()
{
    flush();
    QStringList shown;
    shown.reserve(count());
    for (int i = 0; i < count(); ++i)
        shown << item(i)->text();
    return shown;
}

void TCommList::appendLine(const QString& line)
{
    waiting_ << line;
    // A running timer is left alone; restarting it for each line would let a steady stream
    // postpone the flush indefinitely.
    if (!batch_->isActive())
        batch_->start();
}

void TCommList::removeOldestLine()
{
    // Rows in the box are older than waiting lines, so they go first.
    if (count() > oldestToRemove_)
        ++oldestToRemove_;
    else if (!waiting_.isEmpty())
        waiting_.removeFirst();
}

void TCommList::clearLines()
{
    waiting_.clear();
    oldestToRemove_ = 0;
    clear();
}

void TCommList::flush()
{
    batch_->stop();
    if (oldestToRemove_ > 0)
        model()->removeRows(0, oldestToRemove_);
    oldestToRemove_ = 0;
    if (waiting_.isEmpty())
        return;
    addItems(waiting_);
    waiting_.clear();
    setCurrentRow(count() - 1);
}
