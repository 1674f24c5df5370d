/*
 * Wraps Qt's event delivery so that an exception from a handler becomes a message and does not
 * unwind through the event loop.
 */
#include "app/QuenmarkApplication.h"

#include "shell/Platform.h"

#include <exception>

QuenmarkApplication::QuenmarkApplication(int& argc, char** argv, Platform& platform)
    : QApplication(argc, argv), platform_(platform)
{
}

bool QuenmarkApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        platform_.ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        platform_.ShowException(QStringLiteral("Unknown error"));
    }
    // The receiver counts as not having handled the event.
    return false;
}
