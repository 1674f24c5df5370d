#pragma once
// Draws a list's cells with their text laid out once and kept: an events
// list repaints all its rows at every event that comes in on top, and
// laying out the same texts again at each repaint costs more than all the
// rest of the dashboard. The cell's face (selection, focus) is drawn by the
// style as usual; a text wider than its cell is cut with an ellipsis.
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

class CachedTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QHash<QString, QStaticText> texts_;
    mutable QFont font_;
};
