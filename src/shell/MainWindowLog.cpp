// The history writer: every record becomes a line of the communication list
// and then a record line of the history file.
#include "shell/MainWindow.h"

#include "history/LogRecord.h"
#include "shell/Platform.h"
#include "shell/StatusBar.h"
#include "history/TextCodec.h"

#include "shell/CommList.h"
#include <QLocale>

namespace {

LocalTime ToLocalTime(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    return {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second()};
}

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

void TQV_Monitor_Form::WriteSysLog(int Code, const std::string& Text)
{
    WriteLog(lrSystem, Code, Text);
}

void TQV_Monitor_Form::WriteLog(int RecordType, int Code, const std::string& Text)
{
    BuildLogRecord(RecordType, Code, 0, Text, {}, HistoryBase());
}

const std::string& TQV_Monitor_Form::HistoryBase()
{
    if (LogFileName != HistoryBaseOf) {
        HistoryBaseOf = LogFileName;
        HistoryBaseText = HistoryBaseName(LogFileName.toStdString());
    }
    return HistoryBaseText;
}

void TQV_Monitor_Form::BuildLogRecord(int RecordType, int Code, int ContinuationCount, const std::string& Text,
                                      const std::vector<std::string>& ContinuationLines,
                                      const std::string& BaseName)
{
    const std::string line =
        BuildLogRecordLine(RecordType, Code, ContinuationCount, ToLocalTime(platform_.Now()), Text);
    AddListLine(Text, RecordType);
    AppendLogFile(line, ContinuationLines, ContinuationCount, BaseName);
}

void TQV_Monitor_Form::AddListLine(const std::string& Text, int RecordType)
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

void TQV_Monitor_Form::AppendLogFile(const std::string& Line, const std::vector<std::string>& ContinuationLines,
                                     int ContinuationCount, const std::string& BaseName)
{
    ShowHistoryError(
        History.AppendLogFile(Line, ContinuationLines, ContinuationCount, BaseName, SizeCheckEnabled, KeepLogOpen));
}

void TQV_Monitor_Form::ReleaseHistory()
{
    ShowHistoryError(History.Release());
}

void TQV_Monitor_Form::ShowHistoryError(int error)
{
    if (error != 0)
        StatusBar1->setPanelText(1, QStringLiteral("I/O Error :%1").arg(error));
}
