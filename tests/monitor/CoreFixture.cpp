/*
 * Builds the core on a temporary settings file, starts it, reads its history back and pumps events
 * for the tests. Start can be called again in one test, since the folder, clocks and log outlive
 * the core.
 */
#include "monitor/CoreFixture.h"

#include "serial/Comm.h"
#include "support/HistoryText.h"

#include <QCoreApplication>
#include <QElapsedTimer>

MonitorCore& CoreFixture::Start(const QByteArray& extra)
{
    temp.write(QStringLiteral("quenmark.ini"),
               "[LogFile]\nLogName=" + temp.file(QStringLiteral("history.log")).toUtf8() + "\n" + extra);
    core = std::make_unique<MonitorCore>(
        MonitorCore::Environment{clock, counter, temp.file(QStringLiteral("quenmark.ini"))});
    // Attached before loading and starting, so the log hears the first event.
    core->addObserver(log);
    core->LoadSettings();
    // Must come before core->Start(), which opens the port.
    if (systemFolders) {
        PortDevices devices = core->Comm1->portDevices();
        devices.setSystemFolders(*systemFolders);
        core->Comm1->setPortDevices(devices);
    }
    core->Start();
    return *core;
}

MonitorCore& CoreFixture::StartOnDevice(int port, const QString& device, const QByteArray& extra)
{
    return Start("[Devices]\nCOM" + QByteArray::number(port) + "=" + device.toUtf8() + "\n[Port]\nComm="
                 + QByteArray::number(port) + "\n" + extra);
}

QStringList CoreFixture::HistoryTexts() const
{
    return HistoryTextsOf(temp.read(QStringLiteral("history.Log")));
}

bool CoreFixture::WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // After ten seconds it gives up, and the final done() decides the result.
    while (!done() && elapsed.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
