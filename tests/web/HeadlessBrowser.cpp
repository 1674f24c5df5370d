/*
 * Drives a Chromium process through JSON messages with numbered ids. The constructor launches it,
 * polls its HTTP target list for the page's WebSocket address and connects; a failure there leaves
 * the object unconnected instead of throwing, so callers check connected() first. call() sends one
 * message and waits for the reply of the same id, and evaluate(), waitFor() and emulatePhone()
 * build on it. The waits run the Qt event loop, without which the socket would neither connect nor
 * deliver a reply.
 */
#include "web/HeadlessBrowser.h"

#include "publish/Broker.h"
#include "web/HttpProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <csignal>

HeadlessBrowser::HeadlessBrowser(const std::string& folder, const std::string& url)
{
    port_ = FreeLoopbackPort();
    process_ = std::make_unique<ChildProcess>(ChildProcess::Launch{
        "/usr/bin/chromium",
        {"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-extensions",
         "--user-data-dir=" + folder + "/chromium", "--remote-debugging-port=" + std::to_string(port_), "--remote-allow-origins=*",
         "--window-size=1280,900", url},
        folder});
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        // Events carry no id and read as 0, while calls count from 1, so events are passed over.
        // So is a late reply to a call that has already timed out, as its id is older.
        if (message.value("id").toInt() == lastId_)
            reply_ = message;
    });
    const std::string socketUrl = PageSocketUrl(url);
    if (socketUrl.empty())
        return;
    socket_.open(QUrl(QString::fromStdString(socketUrl)));
    WaitUntil([this] { return connected(); }, 10000);
}

// Asks the browser to end, and kills it if it is still there after three seconds.
HeadlessBrowser::~HeadlessBrowser()
{
    socket_.close();
    process_->signal(SIGTERM);
    if (!process_->waitForExit(std::chrono::seconds(3)))
        process_->signal(SIGKILL);
}

std::string HeadlessBrowser::PageSocketUrl(const std::string& url)
{
    std::string found;
    WaitUntil([&] {
        process_->collect();
        // A new connection for each try: until the browser listens, the connect fails, the answer
        // is empty and so is the target list, and WaitUntil goes round again.
        HttpProbe probe(port_);
        probe.send("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const QJsonArray targets =
            QJsonDocument::fromJson(QByteArray::fromStdString(BodyOf(probe.readAnswer()))).array();
        for (const auto& target : targets) {
            const QJsonObject page = target.toObject();
            // The list also holds targets that are not pages. Only the start of the address is
            // compared, so anything the browser adds behind it does no harm.
            if (page.value("type").toString() == "page" && page.value("url").toString().startsWith(QString::fromStdString(url)))
                found = "ws://127.0.0.1:" + std::to_string(port_) + "/devtools/page/" + page.value("id").toString().toStdString();
        }
        return !found.empty();
    }, 30000);
    return found;
}

// Asks `done` before looking at the time, so a condition that already holds succeeds at once. The
// limit is checked between rounds only: a slow `done` can overrun it.
bool HeadlessBrowser::WaitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::optional<QJsonObject> HeadlessBrowser::call(const QString& method, const QJsonObject& params)
{
    if (!connected())
        return std::nullopt;
    // Cleared before sending, or the wait below would end on the previous call's reply. There is
    // one slot, so one call can be under way at a time.
    reply_.reset();
    const QJsonObject message{{"id", ++lastId_}, {"method", method}, {"params", params}};
    socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    // A refused method is answered with "error" in place of "result".
    if (!WaitUntil([this] { return reply_.has_value(); }, 10000) || !reply_->contains("result"))
        return std::nullopt;
    return reply_->value("result").toObject();
}

bool HeadlessBrowser::emulatePhone(int width, int height)
{
    // The result's content does not matter; that there is one means the method was accepted.
    return call("Emulation.setDeviceMetricsOverride",
                {{"width", width}, {"height", height}, {"deviceScaleFactor", 2}, {"mobile", true}})
        .has_value();
}

std::optional<QJsonValue> HeadlessBrowser::evaluate(const QString& expression)
{
    // returnByValue brings objects and arrays as JSON instead of as a handle to them.
    const auto result = call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    // A script that throws still gives a result, marked by exceptionDetails.
    if (!result || result->contains("exceptionDetails"))
        return std::nullopt;
    return result->value("result").toObject().value("value");
}

bool HeadlessBrowser::waitFor(const QString& expression, const QJsonValue& expected)
{
    // No value never equals `expected`, so an expression that fails because its element is not
    // there yet is simply tried again. Types count too: textContent is a string and matches "220",
    // not the number 220.
    return WaitUntil([&] { return evaluate(expression) == expected; }, 15000);
}

std::string HeadlessBrowser::diagnostics() const
{
    return process_->errors();
}
