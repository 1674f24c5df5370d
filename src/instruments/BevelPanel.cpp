#include "instruments/BevelPanel.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

TBevelPanel::TBevelPanel(QWidget* parent)
    : QLabel(parent)
    , shownColor_(ButtonFace())
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
    updateMargins();
}

QColor TBevelPanel::ButtonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

void TBevelPanel::setShownColor(const QColor& color)
{
    if (color == shownColor_)
        return;
    shownColor_ = color;
    update();
}

void TBevelPanel::setOuterBevel(Bevel bevel)
{
    if (bevel == outerBevel_)
        return;
    outerBevel_ = bevel;
    updateMargins();
    update();
}

void TBevelPanel::setInnerBevel(Bevel bevel)
{
    if (bevel == innerBevel_)
        return;
    innerBevel_ = bevel;
    updateMargins();
    update();
}

// Keeps the caption clear of the bevels.
void TBevelPanel::updateMargins()
{
    const int width = (outerBevel_ != Bevel::None) + (innerBevel_ != Bevel::None);
    setContentsMargins(width, width, width, width);
}

void TBevelPanel::paintEvent(QPaintEvent* event)
{
    // Our painter ends before the label opens its own for the caption.
    {
        QPainter painter(this);
        QRect rect = this->rect();
        painter.fillRect(rect, shownColor_);
        // Disabled: what it shows is no longer current (a lamp of a silent
        // unit); its colour still shows through the hatching.
        if (!isEnabled())
            painter.fillRect(rect, QBrush(palette().color(QPalette::Dark), Qt::BDiagPattern));
        if (outerBevel_ != Bevel::None) {
            drawBevel(painter, rect, outerBevel_);
            rect.adjust(1, 1, -1, -1);
        }
        drawBevel(painter, rect, innerBevel_);
    }
    QLabel::paintEvent(event);
}

// Raised: light along the top and left, dark along the bottom and right;
// lowered: the other way round.
void TBevelPanel::drawBevel(QPainter& painter, const QRect& rect, Bevel bevel) const
{
    if (bevel == Bevel::None)
        return;
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor& topLeft = bevel == Bevel::Raised ? light : dark;
    const QColor& bottomRight = bevel == Bevel::Raised ? dark : light;
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}
