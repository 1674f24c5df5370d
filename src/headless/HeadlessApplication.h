#pragma once
// The headless program's application object: no display, no platform plugin.
// An exception that reaches the top of an event's delivery goes to standard
// error, and the program goes on.
#include <QCoreApplication>

class HeadlessApplication : public QCoreApplication {
public:
    HeadlessApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
