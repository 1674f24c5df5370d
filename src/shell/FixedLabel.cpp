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
    // Disabled, a value is drawn greyed: it no longer follows the unit.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}
