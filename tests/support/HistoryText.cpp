/*
 * Cuts history bytes into decoded record lines and takes the texts from those lines.
 */
#include "support/HistoryText.h"

#include "history/TextCodec.h"

#include <gtest/gtest.h>

QStringList HistoryLinesOf(const QByteArray& bytes)
{
    QStringList lines;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.endsWith('\r')) << "record line without CR LF";
        lines << FromAnsi(line.chopped(1).toStdString());
    }
    return lines;
}

QStringList HistoryTextsOf(const QByteArray& bytes)
{
    QStringList texts;
    // Takes everything from the fifth field on, so commas inside the text stay in it.
    for (const QString& line : HistoryLinesOf(bytes))
        texts << line.section(QLatin1Char(','), 4);
    return texts;
}
