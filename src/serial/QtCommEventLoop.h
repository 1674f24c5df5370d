#pragma once
// Hands the serial component's notifications to the Qt thread that owns
// `context` (the user-interface thread) and watches its port there with a
// socket notifier. `context` must outlive every opening of the components
// that use this loop; tasks still queued when it is destroyed are dropped
// by Qt.
#include "serial/CommEventLoop.h"

class QObject;

class QtCommEventLoop : public CommEventLoop {
public:
    using ExceptionReport = std::function<void(const std::string& message)>;

    QtCommEventLoop(QObject* context, ExceptionReport report);

    void post(std::function<void()> task) override;
    std::unique_ptr<CommDescriptorWatch> watchReadable(int fd, std::function<void()> ready) override;
    void processPendingEvents() override;
    void reportException(const std::string& message) override;

private:
    QObject* context_;
    ExceptionReport report_;
};
