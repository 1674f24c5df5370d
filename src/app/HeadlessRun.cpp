// Recording without a window: the same core, its notices on standard error,
// never a dialog.
#include "app/ProgramRuns.h"
#include "app/Recorder.h"
#include "app/TerminationSignals.h"
#include "headless/ConsoleLine.h"
#include "headless/HeadlessApplication.h"
#include "headless/HeadlessEventDispatcher.h"
#include "history/HistoryName.h"
#include "instruments/PerformanceCounter.h"
#include "monitor/InstanceLock.h"
#include "monitor/WallClock.h"

#include <string>
#include <system_error>

namespace {

// Must come before the application object, which would make Qt's own loop.
void InstallLeanEventLoop()
{
    try {
        // If the constructor throws, no dispatcher has been set, so Qt makes its own and the run
        // goes on after a warning.
        QCoreApplication::setEventDispatcher(new HeadlessEventDispatcher);
    } catch (const std::system_error& error) {
        WriteConsoleLine(stderr, LinePriority::Warning, std::string(error.what()) + "; running on Qt's own event loop");
    }
}

} // namespace

int RunHeadless(int& argc, char** argv, const CommandLine& line)
{
    InstallLeanEventLoop();
    HeadlessApplication application(argc, argv);
    // Stays null until the core exists. The handler captures it by reference, so it sees the later
    // value, and a stop before that passes null to StopRunning.
    MonitorCore* running = nullptr;
    const TerminationSignals stopSignals([&running] { StopRunning(running); });
    const QString settingsPath = SettingsPathOf(line);
    // Taken before the recorder is made, so a second program leaves without touching the history.
    // Declared earlier, it is also released after the recorder is gone.
    const InstanceLock lock(settingsPath.toStdString());
    if (lock.heldByAnother()) {
        WriteConsoleLine(stderr, LinePriority::Error, lock.error());
        return ExitAlreadyRunning;
    }

    SystemWallClock clock;
    SteadyPerformanceCounter counter;
    Recorder recorder({clock, counter, settingsPath, stderr});
    MonitorCore& core = recorder.core();
    HeadlessConsole& console = *recorder.console();
    running = &core;
    // A lock that could not be taken, though nobody else holds it, is no reason to stop recording.
    // The warning waits until here because the console comes with the recorder.
    if (!lock.acquired())
        console.say(LinePriority::Warning, QStringLiteral("running without the one-program lock: %1")
                                               .arg(QString::fromStdString(lock.error())));

    // Must precede the check below, which tests the file name the settings lead to.
    core.LoadSettings();
    const std::string problem = HistoryNameProblem(core.LogFileName().toStdString());
    if (!problem.empty()) {
        console.say(LinePriority::Error, QStringLiteral("%1: set LogName in [LogFile] of %2")
                        .arg(QString::fromStdString(problem), settingsPath));
        return ExitNoHistoryName;
    }
    // Recording is on before the core starts, so that what Start brings about is not missed.
    recorder.startRecording();
    core.Start();
    QCoreApplication::exec();
    core.Finish(MonitorCore::SettingsAtExit::LeftAlone);
    return 0;
}
