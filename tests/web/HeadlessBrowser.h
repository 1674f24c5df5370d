#pragma once
// A real headless Chromium for one test, with a profile in the test's
// folder, that loads one page and is asked through its DevTools protocol
// (a WebSocket) what the page shows. Every wait has a limit, only as a
// safety net; Qt's events are handled while it waits, so that the test's own
// core keeps running.
#include "support/ChildProcess.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class HeadlessBrowser {
public:
    // Starts the browser on `url` and connects to the page.
    HeadlessBrowser(const std::string& folder, const std::string& url);
    ~HeadlessBrowser();

    bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // A DevTools method's result; none on an error.
    std::optional<QJsonObject> call(const QString& method, const QJsonObject& params);
    // Lays the page out as a phone of that width in CSS pixels would.
    bool emulatePhone(int width, int height);
    // The value of a JavaScript expression in the page; none on an error.
    std::optional<QJsonValue> evaluate(const QString& expression);
    // Waits until the expression gives `expected`; true when it did.
    bool waitFor(const QString& expression, const QJsonValue& expected);
    std::string diagnostics() const;

private:
    bool WaitUntil(const std::function<bool()>& done, int limitMs);
    std::string PageSocketUrl(const std::string& url);

    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
    QWebSocket socket_;
    int lastId_ = 0;
    std::optional<QJsonObject> reply_;  // the last call's message
};
