// Quenmark: watches and records a high-frequency heating power unit over a
// serial line.
#include "app/QuenmarkApplication.h"
#include "app/TerminationSignals.h"
#include "instruments/PerformanceCounter.h"
#include "shell/MainWindow.h"
#include "shell/Platform.h"
#include "settings/Settings.h"

int main(int argc, char** argv)
{
    DesktopPlatform platform;
    QuenmarkApplication application(argc, argv, platform);
    QApplication::setApplicationName(QStringLiteral("Quenmarkline"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenmarkline"));

    SteadyPerformanceCounter counter;
    const QString settingsPath =
        QString::fromStdString(SettingsPathFor(QCoreApplication::applicationFilePath().toStdString()));
    TQV_Monitor_Form form({platform, counter, settingsPath});
    if (form.StartupCancelled())
        return 0;
    TerminationSignals terminationSignals([&form] { form.EndProgram(); });
    form.show();
    return QApplication::exec();
}
