// The communication list follows the history: every record the core writes
// becomes a line of the list.
#include "shell/MainWindow.h"

#include "history/LogRecord.h"
#include "shell/Platform.h"
#include "shell/StatusBar.h"
#include "history/TextCodec.h"

#include "shell/CommList.h"
#include <QLocale>

namespace {

// "[yyyy mmm/dd hh:mm:ss] " with the locale's abbreviated month name; the
// same second gives the same stamp, so it is made once per second.
const QString& ListStamp(const QDateTime& time)
{
    static QDate stampedDate;
    static QTime stampedTime;
    static QString stamp;
    const QDate date = time.date();
    if (date == stampedDate && time.time() == stampedTime)
        return stamp;
    stampedDate = date;
    stampedTime = time.time();
    stamp = QStringLiteral("[%1 %2/%3 %4] ")
                .arg(date.year(), 4, 10, QLatin1Char('0'))
                .arg(QLocale::system().monthName(date.month(), QLocale::ShortFormat))
                .arg(date.day(), 2, 10, QLatin1Char('0'))
                .arg(stampedTime.toString(QStringLiteral("HH:mm:ss")));
    return stamp;
}

QString ListPrefix(int recordType)
{
    switch (recordType) {
    case lrReceived: return QStringLiteral("R> ");
    case lrOperator: return QStringLiteral("Ope.> ");
    case lrSystem: return QStringLiteral("Sys.> ");
    case lrRemark: return QStringLiteral(",");
    default: return {};
    }
}

} // namespace

void TQV_Monitor_Form::recordWritten(int recordType, std::string_view text)
{
    AddListLine(text, recordType);
}

void TQV_Monitor_Form::AddListLine(std::string_view Text, int RecordType)
{
    TrimList(ListBox1->lineCount());
    if (RecordType == lrTextOnly) {
        ListBox1->appendLine(FromAnsi(Text));
        return;
    }
    const QString& stamp = ListStamp(platform_.Now());
    const QString prefix = ListPrefix(RecordType);
    QString line;
    line.reserve(stamp.size() + prefix.size() + static_cast<qsizetype>(Text.size()));
    line += stamp;
    line += prefix;
    line += FromAnsi(Text);
    ListBox1->appendLine(line);
}

void TQV_Monitor_Form::TrimList(int LineCount)
{
    if (LineCount > ListLineLimit)
        ListBox1->removeOldestLine();
}

void TQV_Monitor_Form::historyFailed(int error)
{
    StatusBar1->setPanelText(1, QStringLiteral("I/O Error :%1").arg(error));
}
