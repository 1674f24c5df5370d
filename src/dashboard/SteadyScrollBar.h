#pragma once
// A scroll bar that repaints only when what it shows changes. An events
// list grows by a row at every event, which changes its scroll bar's range
// each time, while the slider at the top of thousands of rows stays as it
// is drawn.
#include <QScrollBar>

class SteadyScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;

private:
    // Where the slider is drawn: what a change of the range can change.
    QRect slider() const;

    QRect drawn_;
};
