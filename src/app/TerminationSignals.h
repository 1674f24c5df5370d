#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as a confirmed exit does. The
// signal handler only writes a byte to a pipe; the rest runs in the event
// loop, where closing the port and writing the settings are safe.
#include <QObject>
#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    void drain();

    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
