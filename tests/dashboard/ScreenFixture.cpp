#include "dashboard/ScreenFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

QScreen& ScreenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return *screen;
    throw std::runtime_error(std::string("no screen ") + name);
}

DashboardWindow& ScreenFit::OpenOn(const char* screen, const std::string& report)
{
    StartOnDevice(2, QString::fromStdString(line.slavePath()), "[Alarm]\nSilenceSeconds=3\n");
    tracker = std::make_unique<AlarmTracker>(*core);
    core->addObserver(trends);
    window = std::make_unique<DashboardWindow>(DashboardWindow::Parts{*core, *tracker, trends, clock});
    // Where a window manager put it.
    window->setScreen(&ScreenNamed(screen));
    window->move(ScreenNamed(screen).availableGeometry().topLeft());
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    core->AssembleReceived(report);
    window->showLatest();
    window->refresh();
    return *window;
}

void ScreenFit::ShowEveryAlarmState()
{
    // The alarms of the second status byte, then those of the first too.
    const std::string secondByte = "220045123050002000350400FC0x\n";
    const std::string bothBytes = "2200451230500020003504020C0x\n";
    // Drawn after each step, as a person would see it: a column sized to
    // its contents must follow the rows that come later.
    const auto step = [this](const std::function<void()>& change) {
        change();
        window->showLatest();
        window->refresh();
        window->repaint();
        QCoreApplication::processEvents();
    };
    step([&] { core->AssembleReceived(secondByte); });
    step([this] { tracker->acknowledgeAll(); });
    step([&] { core->AssembleReceived(bothBytes); });
    step([&] { core->AssembleReceived(secondByte); });
}

void ScreenFit::PressF11()
{
    QTest::keyClick(window.get(), Qt::Key_F11);
    QCoreApplication::processEvents();
}

void ScreenFit::FallSilent()
{
    AdvanceSeconds(3);
    core->Tick();
    QCoreApplication::processEvents();
}

bool ScreenFit::FillsItsScreen() const
{
    return window->isFullScreen() && window->geometry() == window->screen()->geometry();
}

void ScreenFit::TearDown()
{
    window.reset();
    core->removeObserver(trends);
    tracker.reset();
}
