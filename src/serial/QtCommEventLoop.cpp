#include "serial/QtCommEventLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

namespace {

// Runs `ready` straight from the notifier's activation: the port wakes the
// loop for every report, and the activated() signal would only pass the
// call on through Qt's signal machinery.
class ReadyNotifier : public QSocketNotifier {
public:
    ReadyNotifier(int fd, QObject* parent, std::function<void()> ready)
        : QSocketNotifier(fd, QSocketNotifier::Read, parent)
        , ready_(std::move(ready))
    {
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::SockAct)
            return QSocketNotifier::event(event);
        ready_();
        return true;
    }

private:
    std::function<void()> ready_;
};

class QtDescriptorWatch : public CommDescriptorWatch {
public:
    QtDescriptorWatch(QObject* context, int fd, std::function<void()> ready)
        : notifier_(new ReadyNotifier(fd, context, std::move(ready)))
    {
    }

    ~QtDescriptorWatch() override
    {
        // The watch may end inside its own notification: the notifier goes
        // once the loop is back, silent from now on.
        if (notifier_) {
            notifier_->setEnabled(false);
            notifier_->deleteLater();
        }
    }

    void setEnabled(bool enabled) override
    {
        if (notifier_)
            notifier_->setEnabled(enabled);
    }

private:
    QPointer<QSocketNotifier> notifier_;
};

} // namespace

QtCommEventLoop::QtCommEventLoop(QObject* context, ExceptionReport report)
    : context_(context)
    , report_(std::move(report))
{
}

void QtCommEventLoop::post(std::function<void()> task)
{
    // A queued call runs in the thread of `context`, whichever thread posts it.
    QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

std::unique_ptr<CommDescriptorWatch> QtCommEventLoop::watchReadable(int fd, std::function<void()> ready)
{
    return std::make_unique<QtDescriptorWatch>(context_, fd, std::move(ready));
}

void QtCommEventLoop::processPendingEvents()
{
    QCoreApplication::processEvents();
}

void QtCommEventLoop::reportException(const std::string& message)
{
    if (report_)
        report_(message);
}
