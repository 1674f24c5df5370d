#pragma once
// The application object: an exception that reaches the top of an event's
// delivery is shown by the standard exception report, and the program goes on.
#include <QApplication>

class Platform;

class QuenmarkApplication : public QApplication {
public:
    QuenmarkApplication(int& argc, char** argv, Platform& platform);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Platform& platform_;
};
