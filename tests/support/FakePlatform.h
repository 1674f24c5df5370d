/*
 * Each override notes its arguments in a public list, in call order, and returns at once with an
 * answer set beforehand, so the code under test runs without a window or a person. A test sets the
 * answers first, acts, and then looks at the lists.
 */
#pragma once
// A platform whose message boxes and prompts are answered by the test and
// whose clock the test sets.
#include "shell/Platform.h"

#include <QStringList>
#include <deque>

class FakePlatform : public Platform {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    void ShowException(const QString& message) override { exceptions << message; }
    bool Confirm(const QString& text) override
    {
        questions << text;
        return confirmAnswer;
    }
    QString AskSaveFileName(const QString& title, const QString& filter, const QString& defaultSuffix) override
    {
        prompts << QStringList{title, filter, defaultSuffix};
        return saveFileAnswer;
    }
    QDateTime Now() override { return now; }
    StartResult StartProgram(const QString& path) override
    {
        startedPrograms << path;
        return startAnswer;
    }

    QStringList messages;
    QStringList exceptions;
    QStringList questions;
    QList<QStringList> prompts;
    QStringList startedPrograms;
    // Prompts are refused unless the test sets this to true before acting.
    bool confirmAnswer = false;
    QString saveFileAnswer;
    StartResult startAnswer = StartResult::Started;
    // Stands still until the test assigns it.
    QDateTime now{QDate(2007, 7, 17), QTime(20, 39, 5)};
};
