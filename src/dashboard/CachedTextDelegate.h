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
    // `text` as it fits `width`, cut with an ellipsis where it is wider.
    const QStaticText& fitted(const QString& text, int width, const QFont& font) const;
    // `text` laid out in `font`, kept under `key`.
    const QStaticText& laidOut(const QString& key, const QString& text, const QFont& font) const;

    mutable QHash<QString, QStaticText> texts_;
    mutable QFont font_;
};
