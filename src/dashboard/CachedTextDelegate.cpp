#include "dashboard/CachedTextDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace {

QStyle& StyleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? *option.widget->style() : *QApplication::style();
}

// Where the style puts a cell's text: inside its focus frame's margin.
int TextMargin(const QStyleOptionViewItem& option)
{
    return StyleOf(option).pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

// A cell the style would draw nothing under: neither selected, nor with
// the focus, nor with a ground of its own.
bool Plain(const QStyleOptionViewItem& face)
{
    constexpr auto Marked = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
    return !(face.state & Marked) && face.backgroundBrush.style() == Qt::NoBrush
           && !face.features.testFlag(QStyleOptionViewItem::Alternate);
}

} // namespace

void CachedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem face = option;
    initStyleOption(&face, index);
    QString text = face.text;
    face.text.clear();
    if (!Plain(face))
        StyleOf(option).drawControl(QStyle::CE_ItemViewItem, &face, painter, option.widget);

    const int margin = TextMargin(option);
    const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText& shown = fitted(text, room.width(), face.font);
    const bool selected = face.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group = face.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setFont(face.font);
    painter->setPen(face.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const qreal top = room.top() + (room.height() - shown.size().height()) / 2;
    painter->drawStaticText(QPointF(room.left(), top), shown);
    painter->restore();
}

// As the style measures a cell of text, from the text it will draw.
QSize CachedTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem face = option;
    initStyleOption(&face, index);
    const QSizeF text = texts_.laidOut(face.text, face.font).size();
    return {static_cast<int>(std::ceil(text.width())) + 2 * TextMargin(option),
            static_cast<int>(std::ceil(text.height()))};
}

const QStaticText& CachedTextDelegate::fitted(const QString& text, int width, const QFont& font) const
{
    const QStaticText& whole = texts_.laidOut(text, font);
    if (whole.size().width() <= width)
        return whole;
    // Cut to each width it is drawn in, once.
    const QString key = QString::number(width) + QChar(0x1f) + text;
    if (const QStaticText* kept = texts_.find(key, font))
        return *kept;
    return texts_.laidOut(key, QFontMetrics(font).elidedText(text, Qt::ElideRight, width), font);
}
