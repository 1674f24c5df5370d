// The program with its window: the core and its main window as a view.
#include "app/ApplicationSetup.h"
#include "app/ProgramRuns.h"
#include "app/QuenmarkApplication.h"
#include "app/Recorder.h"
#include "app/TerminationSignals.h"
#include "dashboard/DashboardWindow.h"
#include "dashboard/RecentEvents.h"
#include "instruments/PerformanceCounter.h"
#include "monitor/InstanceLock.h"
#include "shell/MainWindow.h"
#include "shell/Platform.h"
#include "trends/TrendRecorder.h"

#include <memory>

int RunWindow(int& argc, char** argv, const CommandLine& line)
{
    DesktopPlatform platform;
    QuenmarkApplication application(argc, argv, platform);
    SetUpApplication(application);

    // Installed before anything else: a signal during start-up (the first-run
    // prompt included) ends the program as a confirmed exit does. It is
    // handled in the first event loop, when the core exists.
    MonitorCore* running = nullptr;
    const TerminationSignals stopSignals([&running] { StopRunning(running); });

    const QString settingsPath = SettingsPathOf(line);
    const InstanceLock lock(settingsPath.toStdString());
    if (lock.heldByAnother()) {
        platform.ShowMessage(QString::fromStdString(lock.error()));
        return ExitAlreadyRunning;
    }

    SteadyPerformanceCounter counter;
    // Made before the recorder, so that they outlive the core's notices.
    TrendRecorder trends;
    RecentEvents recentEvents;
    // Outlives the window, which finishes the core, so that the store
    // writes what still waits at the end.
    Recorder recorder({platform, counter, settingsPath});
    MonitorCore& core = recorder.core();
    AlarmTracker& alarms = recorder.alarms();
    running = &core;
    core.addObserver(trends);
    core.addObserver(recentEvents);
    // Made when first asked for; the trend was kept from the start.
    std::unique_ptr<DashboardWindow> dashboard;
    const auto openDashboard = [&] {
        if (!dashboard)
            dashboard = std::make_unique<DashboardWindow>(DashboardWindow::Parts{core, alarms, trends, platform, &recentEvents});
        dashboard->show();
        dashboard->raise();
        dashboard->activateWindow();
    };
    // Between the settings and the start.
    const auto makeStore = [&] { recorder.startRecording(&trends); };
    TQV_Monitor_Form form({core, platform, counter, QStringLiteral("/sys/class/tty"), openDashboard, makeStore});
    if (!form.StartupCancelled() && !core.StopRequested()) {
        form.show();
        if (line.dashboard)
            openDashboard();
        QApplication::exec();
    }
    return form.FormDestroy() == 0 ? 0 : ExitSettingsNotWritten;
}
