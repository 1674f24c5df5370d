/*
 * Walks the widget tree of a window that is already shown and collects a line of text for what
 * does not fit. CutOrHidden holds the window's frame against its screen, then FindCut goes down
 * through the visible children and hands a table view on to FindCutCells as well. They append to
 * one shared list, so an empty list means that nothing was found. Sizes are read as they stand, so
 * the window must be laid out before the call.
 */
#include "dashboard/CutTextFinder.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTableView>

namespace {

QString Describe(const QWidget& widget)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text();
    return QStringLiteral("%1 \"%2\" (%3) at %4,%5 %6x%7")
        .arg(QString::fromLatin1(widget.metaObject()->className()), text, widget.objectName())
        .arg(widget.x())
        .arg(widget.y())
        .arg(widget.width())
        .arg(widget.height());
}

// True for a direct child of a scroll area, such as its viewport or a table's header. A widget
// placed inside the viewport has the viewport as its parent, so it is still held against that.
bool ScrollsItsContents(const QWidget& widget)
{
    return widget.parentWidget() && qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
}

// Widgets that show one text and ask exactly for the room it needs.
bool ShowsOneText(const QWidget& widget)
{
    return qobject_cast<const QLabel*>(&widget) || qobject_cast<const QAbstractButton*>(&widget)
           || qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget)
           || qobject_cast<const QComboBox*>(&widget);
}

void FindCutCells(const QTableView& table, QStringList& found)
{
    // Qt's item views pad text by the focus frame margin plus one pixel on both sides: a margin of
    // 2 makes 6 pixels in all.
    const int margin = 2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1);
    // The table must have a model by now, as the pointer is followed unchecked.
    const QAbstractItemModel& model = *table.model();
    for (int column = 0; column < model.columnCount(); ++column) {
        if (table.isColumnHidden(column))
            continue;
        // In viewport coordinates: a column at 300 that is 120 wide ends at 420, out of sight in a
        // viewport of 400.
        const int right = table.columnViewportPosition(column) + table.columnWidth(column);
        if (right > table.viewport()->width())
            found << QStringLiteral("%1: column %2 out of sight").arg(Describe(table)).arg(column);
        const QString heading = model.headerData(column, Qt::Horizontal).toString();
        if (QFontMetrics(table.horizontalHeader()->font()).horizontalAdvance(heading) + margin > table.columnWidth(column))
            found << QStringLiteral("%1: heading \"%2\" cut").arg(Describe(table), heading);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex cell = model.index(row, column);
            // A cell may bring its own font, and a bold one needs more room than the table's.
            const QVariant font = cell.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : table.font());
            const QString text = cell.data().toString();
            if (metrics.horizontalAdvance(text) + margin > table.columnWidth(column))
                found << QStringLiteral("%1: cell \"%2\" cut").arg(Describe(table), text);
        }
    }
}

void FindCut(const QWidget& window, const QWidget& widget, QStringList& found)
{
    // The window comes first in the test because it may have no parent to follow.
    if (&widget != &window && !ScrollsItsContents(widget)
        && !widget.parentWidget()->rect().contains(widget.geometry()))
        found << Describe(widget) + QStringLiteral(": outside its parent");
    const QSize needed = widget.minimumSizeHint();
    if (ShowsOneText(widget) && (widget.width() < needed.width() || widget.height() < needed.height()))
        found << Describe(widget) + QStringLiteral(": needs %1x%2").arg(needed.width()).arg(needed.height());
    if (const auto* table = qobject_cast<const QTableView*>(&widget))
        FindCutCells(*table, found);
    for (const QObject* child : widget.children()) {
        const auto* inner = qobject_cast<const QWidget*>(child);
        // Child windows such as dialogs are placed on the screen, not in their parent, so they are
        // left out.
        if (inner && !inner->isWindow() && inner->isVisible())
            FindCut(window, *inner, found);
    }
}

} // namespace

QStringList CutOrHidden(const QWidget& window)
{
    QStringList found;
    // A full-screen window may cover the desktop's panels, another one may not.
    const QRect screen = window.isFullScreen() ? window.screen()->geometry() : window.screen()->availableGeometry();
    if (!screen.contains(window.frameGeometry()))
        found << QStringLiteral("the window %1,%2 %3x%4 beyond its screen")
                     .arg(window.frameGeometry().x())
                     .arg(window.frameGeometry().y())
                     .arg(window.frameGeometry().width())
                     .arg(window.frameGeometry().height());
    FindCut(window, window, found);
    return found;
}
