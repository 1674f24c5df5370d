// Qt HTTP Server 6.4: the event loop's thread; a stream keeps its responder
// and is written to by a timer.
#include "Payload.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTimer>
#include <list>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quint16 port = argc > 1 ? quint16(std::atoi(argv[1])) : 8080;
    int hz = argc > 2 ? std::atoi(argv[2]) : 10;
    const QByteArray metrics = QByteArray::fromStdString(MetricsBody());
    // Handlers and timer share this list without a lock, since both run on the event loop's
    // thread.
    std::list<QHttpServerResponder> streams;
    QHttpServer server;
    server.route("/metrics", [&] {
        return QHttpServerResponse("text/plain; version=0.0.4", metrics);
    });
    server.route("/stream", [&](QHttpServerResponder&& responder) {
        responder.writeStatusLine();
        responder.writeHeaders({{"Content-Type", "text/event-stream"}, {"Connection", "close"}});
        // Moving the responder out of the handler keeps the response open after the handler
        // returns, so the timer can go on writing to it.
        streams.push_back(std::move(responder));
    });
    if (!server.listen(QHostAddress::LocalHost, port))
        return 1;
    long n = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Built once a tick and written to each stream that is still connected.
        const QByteArray event = QByteArray::fromStdString(StreamEvent(++n));
        for (auto it = streams.begin(); it != streams.end();) {
            QTcpSocket* socket = it->socket();
            // A client that has left is noticed here, at the next tick, and its responder dropped.
            if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
                // erase returns the following element, so the loop must not advance again.
                it = streams.erase(it);
                continue;
            }
            it->writeBody(event);
            ++it;
        }
    });
    // The interval is in whole milliseconds: 10 a second gives 100.
    timer.start(1000 / hz);
    return app.exec();
}
