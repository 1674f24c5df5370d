#pragma once
// History files written by a real monitor core (a fake clock and counter,
// reports fed in directly) in a temporary folder, and the separated files
// read back.
#include "monitor/MonitorCore.h"
#include "split/HistorySplit.h"
#include "support/ExampleReports.h"
#include "support/FakeCounter.h"
#include "support/FakeWallClock.h"
#include "support/TempDir.h"

#include <QByteArrayList>
#include <gtest/gtest.h>
#include <memory>

class SplitFixture : public ::testing::Test {
protected:
    // Every record kind on: both dumps, CSV data and raw byte records, each
    // report decoded.
    void StartCore()
    {
        temp.write(QStringLiteral("quenmark.ini"),
                   "[LogFile]\nLogName=" + temp.file(QStringLiteral("press.log")).toUtf8()
                       + "\ndiffentDataOnly=0\nData_Log=1\n[Debug]\nRDD=1\nRDM=1\n[SYSTEM]\nCSV-DATA=1\n");
        core = std::make_unique<MonitorCore>(
            MonitorCore::Environment{clock, counter, temp.file(QStringLiteral("quenmark.ini"))});
        core->LoadSettings();
        core->Start();
    }
    // One report a second, the example and another one by turns.
    void FeedReports(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.now = clock.now.addSecs(1);
            core->AssembleReceived(i % 2 == 0 ? ExampleReport() : OtherReport());
        }
    }
    QString History() const { return temp.file(QStringLiteral("press.Log")); }
    QString Output(const QString& input, const char* kindAndSuffix) const
    {
        return input + '.' + QString::fromLatin1(kindAndSuffix);
    }
    // The lines of a file without their CR LF.
    static QByteArrayList LinesOf(const QByteArray& bytes)
    {
        QByteArrayList lines = bytes.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray& line : lines)
            line.chop(line.endsWith('\r') ? 1 : 0);
        return lines;
    }
    QByteArrayList LinesOfFile(const QString& path) const
    {
        QFile file(path);
        return !path.isEmpty() && file.open(QIODevice::ReadOnly) ? LinesOf(file.readAll()) : QByteArrayList{};
    }

    TempDir temp;
    FakeWallClock clock;
    FakeCounter counter;
    std::unique_ptr<MonitorCore> core;
};
