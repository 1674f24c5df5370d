#include "window/WindowFixture.h"

#include "history/TextCodec.h"

#include "shell/CommList.h"

QStringList WindowFixture::HistoryLines(const QString& name) const
{
    const QByteArray bytes = temp.read(name);
    QStringList lines;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.endsWith('\r')) << "record line without CR LF";
        lines << FromAnsi(line.chopped(1).toStdString());
    }
    return lines;
}

QStringList WindowFixture::HistoryTexts(const QString& name) const
{
    QStringList texts;
    for (const QString& line : HistoryLines(name))
        texts << line.section(QLatin1Char(','), 4);
    return texts;
}

QStringList WindowFixture::ListLines() const
{
    return window->ListBox1->lines();
}

std::string ExampleReport(char byte28)
{
    return std::string("22004512305000200035040") + "0F" + "FF" + byte28 + "\n";
}

std::string OtherReport()
{
    return std::string("19901204502500150025025") + "10" + "00" + "y" + "\n";
}
