#pragma once
// Caps how often a window repaints. A fast serial line changes captions,
// lamps and the communication list many times a second; the eye needs only a
// steady refresh, and painting each change would cost the machine more than
// the receiving itself. Every change is kept: a held-back repaint comes at the
// next slot and paints whatever changed meanwhile.
#include <QElapsedTimer>
#include <QObject>
#include <chrono>

class QTimer;
class QWidget;

class RepaintLimiter : public QObject {
public:
    RepaintLimiter(QWidget* window, std::chrono::milliseconds minimumInterval);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repaintNow();

    QWidget* window_;
    std::chrono::milliseconds interval_;
    QElapsedTimer sinceLastRepaint_;
    QTimer* deferred_;
    bool passing_ = false;
};
