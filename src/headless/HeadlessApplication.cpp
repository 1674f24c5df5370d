/*
 * Catches exceptions that leave an event handler, logs them as an error line and reports the event
 * as not handled, so the event loop goes on.
 */
#include "headless/HeadlessApplication.h"

#include "headless/ConsoleLine.h"

#include <exception>

bool HeadlessApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QCoreApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        WriteConsoleLine(stderr, LinePriority::Error, error.what());
    } catch (...) {
        WriteConsoleLine(stderr, LinePriority::Error, "unknown error");
    }
    return false;
}
