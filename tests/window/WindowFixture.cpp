#include "window/WindowFixture.h"

#include "support/HistoryText.h"

#include "shell/CommList.h"

QStringList WindowFixture::HistoryLines(const QString& name) const
{
    return HistoryLinesOf(temp.read(name));
}

QStringList WindowFixture::HistoryTexts(const QString& name) const
{
    return HistoryTextsOf(temp.read(name));
}

QStringList WindowFixture::ListLines() const
{
    return window->ListBox1->lines();
}
