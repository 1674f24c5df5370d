#include "shell/RepaintLimiter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

RepaintLimiter::RepaintLimiter(QWidget* window, std::chrono::milliseconds minimumInterval)
    : QObject(window), window_(window), interval_(minimumInterval), deferred_(new QTimer(this))
{
    deferred_->setSingleShot(true);
    connect(deferred_, &QTimer::timeout, this, &RepaintLimiter::repaintNow);
    window_->installEventFilter(this);
}

bool RepaintLimiter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::UpdateRequest || passing_)
        return false;
    const auto elapsed = std::chrono::milliseconds(sinceLastRepaint_.isValid() ? sinceLastRepaint_.elapsed() : 0);
    if (!sinceLastRepaint_.isValid() || elapsed >= interval_) {
        sinceLastRepaint_.start();
        return false;
    }
    // Held back: the window keeps its pending changes and asks no more until
    // this request is delivered, so one deferred request paints them all.
    if (!deferred_->isActive())
        deferred_->start(interval_ - elapsed);
    return true;
}

void RepaintLimiter::repaintNow()
{
    sinceLastRepaint_.start();
    passing_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
    passing_ = false;
}
