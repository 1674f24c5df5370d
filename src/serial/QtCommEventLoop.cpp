#include "serial/QtCommEventLoop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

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

void QtCommEventLoop::processPendingEvents()
{
    QCoreApplication::processEvents();
}

void QtCommEventLoop::reportException(const std::string& message)
{
    if (report_)
        report_(message);
}
