#include "serial/QtCommEventLoop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

namespace {

class QtDescriptorWatch : public CommDescriptorWatch {
public:
    QtDescriptorWatch(QObject* context, int fd, std::function<void()> ready)
        : notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, context))
    {
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [ready = std::move(ready)] { ready(); });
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
