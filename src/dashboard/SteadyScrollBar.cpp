/*
 * Skips a range change that leaves the slider's rectangle as last drawn; changes of another kind,
 * such as a new value, go on to QScrollBar.
 */
#include "dashboard/SteadyScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

void SteadyScrollBar::sliderChange(SliderChange change)
{
    const QRect now = slider();
    if (now == drawn_ && change == SliderRangeChange)
        return;
    drawn_ = now;
    QScrollBar::sliderChange(change);
}

QRect SteadyScrollBar::slider() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}
