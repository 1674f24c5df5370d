#include "dashboard/CachedTextDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

// Beyond this many texts the kept ones are dropped and laid out again as
// they are drawn: a list that runs for days keeps no more than a few
// screenfuls.
constexpr qsizetype MostTextsKept = 4096;

} // namespace

void CachedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem face = option;
    initStyleOption(&face, index);
    QString text = face.text;
    face.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &face, painter, widget);

    // Where the style puts a cell's text: inside its focus frame's margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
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

const QStaticText& CachedTextDelegate::fitted(const QString& text, int width, const QFont& font) const
{
    const QStaticText& whole = laidOut(text, text, font);
    if (whole.size().width() <= width)
        return whole;
    // Cut to each width it is drawn in, once.
    const QString key = QString::number(width) + QChar(0x1f) + text;
    if (const auto kept = texts_.constFind(key); kept != texts_.constEnd())
        return *kept;
    return laidOut(key, QFontMetrics(font).elidedText(text, Qt::ElideRight, width), font);
}

const QStaticText& CachedTextDelegate::laidOut(const QString& key, const QString& text, const QFont& font) const
{
    if (font != font_ || texts_.size() >= MostTextsKept) {
        texts_.clear();
        font_ = font;
    }
    auto kept = texts_.find(key);
    if (kept == texts_.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font);
        kept = texts_.insert(key, laid);
    }
    return *kept;
}
