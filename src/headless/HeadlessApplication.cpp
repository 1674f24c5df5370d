#include "headless/HeadlessApplication.h"

#include <cstdio>
#include <exception>

bool HeadlessApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QCoreApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quenmark: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "quenmark: unknown error\n");
    }
    return false;
}
