#include "shell/FixedLabel.h"

#include <QPainter>

TFixedLabel::TFixedLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
}

void TFixedLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

void TFixedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}
