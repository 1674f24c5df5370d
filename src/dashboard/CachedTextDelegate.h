#pragma once
// Draws and measures a list's cells with their text laid out once and
// kept: an events list repaints all its rows at every event that comes in
// on top, and laying out the same texts again at each repaint costs more
// than all the rest of the dashboard. The cell's face (selection, focus) is
// drawn by the style as usual; a text wider than its cell is cut with an
// ellipsis. For cells that hold a text alone.
#include "dashboard/KeptTexts.h"

#include <QStyledItemDelegate>

class CachedTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // `text` as it fits `width`, cut with an ellipsis where it is wider.
    const QStaticText& fitted(const QString& text, int width, const QFont& font) const;

    mutable KeptTexts texts_{4096};  // a list that runs for days keeps a few screenfuls
};
