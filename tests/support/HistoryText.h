#pragma once
// A history file read back as the operator would: record lines without
// their CR LF, code page 932 turned into Unicode.
#include <QByteArray>
#include <QStringList>

QStringList HistoryLinesOf(const QByteArray& bytes);
// The text field of each record line (after the fourth comma).
QStringList HistoryTextsOf(const QByteArray& bytes);
