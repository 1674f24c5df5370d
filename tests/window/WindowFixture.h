#pragma once
// A main window made in a temporary folder, with a settings file the test
// writes, an answering platform and a driven counter.
#include "monitor/MonitorCore.h"
#include "shell/FixedLabel.h"
#include "shell/MainWindow.h"
#include "support/ExampleReports.h"
#include "support/FakeCounter.h"
#include "support/FakePlatform.h"
#include "support/TempDir.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class WindowFixture : public ::testing::Test {
protected:
    // Settings that name a history file in the temporary folder, so start-up
    // does not prompt; `extra` lines are added under their own sections.
    QByteArray SettingsWithHistory(const QByteArray& extra = {}) const
    {
        return "[LogFile]\nLogName=" + temp.file("history.log").toUtf8() + "\n" + extra;
    }

    TQV_Monitor_Form& Open(const QByteArray& settings)
    {
        temp.write(QStringLiteral("quenmark.ini"), settings);
        return OpenExisting();
    }

    TQV_Monitor_Form& OpenExisting()
    {
        core = std::make_unique<MonitorCore>(
            MonitorCore::Environment{platform, counter, temp.file(QStringLiteral("quenmark.ini"))});
        TQV_Monitor_Form::Environment environment{*core, platform, counter, temp.file(QStringLiteral("no-sysfs"))};
        environment.devFolder = temp.file(QStringLiteral("dev"));
        window = std::make_unique<TQV_Monitor_Form>(environment);
        return *window;
    }

    void Close()
    {
        window.reset();
        core.reset();
    }

    // The history file's record lines, without their CR LF.
    QStringList HistoryLines(const QString& name = QStringLiteral("history.Log")) const;
    // The text field of each record line (after the fourth comma).
    QStringList HistoryTexts(const QString& name = QStringLiteral("history.Log")) const;
    QStringList ListLines() const;
    QString Settings() const { return QString::fromUtf8(temp.read(QStringLiteral("quenmark.ini"))); }

    TempDir temp;
    FakePlatform platform;
    FakeCounter counter;
    std::unique_ptr<MonitorCore> core;
    std::unique_ptr<TQV_Monitor_Form> window;
};
