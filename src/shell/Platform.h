#pragma once
// What the window needs from the desktop beyond Qt's widgets: message boxes,
// the file prompt, the wall clock and starting another program. The window
// only talks to this interface, so tests answer the boxes instead of blocking.
#include "monitor/WallClock.h"

#include <QString>
#include <cstdint>

class Platform : public WallClock {
public:
    enum class StartResult { Started, NotFound, Failed };

    virtual ~Platform() = default;

    // A plain message box with an OK button, captioned with the application title.
    virtual void ShowMessage(const QString& text) = 0;
    // The application's standard exception report: the message, then on we go.
    virtual void ShowException(const QString& message) = 0;
    // A question with Yes (the default) and No (chosen by Esc); true for Yes.
    virtual bool Confirm(const QString& text) = 0;
    // The save-file dialog of the first run; the empty string when cancelled.
    virtual QString AskSaveFileName(const QString& title, const QString& filter,
                                    const QString& defaultSuffix) = 0;
    // Starts the program at `path` with no arguments, without a shell and
    // without waiting for it.
    virtual StartResult StartProgram(const QString& path) = 0;
};

// The real desktop: Qt's message boxes and file dialog, the system clock and
// a detached process.
class DesktopPlatform : public Platform {
public:
    void ShowMessage(const QString& text) override;
    void ShowException(const QString& message) override;
    bool Confirm(const QString& text) override;
    QString AskSaveFileName(const QString& title, const QString& filter,
                            const QString& defaultSuffix) override;
    QDateTime Now() override { return clock_.Now(); }
    std::int64_t NowMilliseconds() override { return clock_.NowMilliseconds(); }
    StartResult StartProgram(const QString& path) override;

private:
    SystemWallClock clock_;
};
