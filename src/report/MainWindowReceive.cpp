// The main window's receive road: bytes from the port are assembled into
// reports, each report is dispatched to the dump, the CSV record and the
// decoder, and broken lines are dropped by the receive time-out.
#include "shell/MainWindow.h"

#include "instruments/PanelLamp.h"
#include "report/DispatchPlan.h"
#include "report/DumpFormat.h"
#include "report/ReportDecoding.h"
#include "serial/Comm.h"
#include "shell/FixedLabel.h"
#include "history/LogRecord.h"
#include "shell/Platform.h"
#include "shell/StatusBar.h"
#include "history/TextCodec.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

namespace {
constexpr unsigned RealTimeDump = 0;
constexpr unsigned ReceivedDataDump = 3;
constexpr int NoCode = 0;
constexpr int RawByteCode = 2;

// The time of the last report to the second; made once per second, not once
// per report.
QString ReceiveTimeText(const QDateTime& time)
{
    static QDateTime madeFor;
    static QString text;
    if (time != madeFor) {
        madeFor = time;
        text = time.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    }
    return text;
}
} // namespace

void TQV_Monitor_Form::Comm1CommReceive(TComm& Sender, std::uint16_t Size)
{
    // Started before the read, so a read that fails still leaves the
    // time-out to clear what was collected.
    StartReceiveTimeout();
    std::string received(Size, '\0');
    // Only the bytes really read are assembled; a read error leaves the
    // handler here and the time-out runs on.
    const int count = Sender.ReadData(received.data(), Size);
    received.resize(static_cast<std::size_t>(count));
    AssembleReceived(received);
}

void TQV_Monitor_Form::AssembleReceived(std::string_view bytes)
{
    // The records of one notification (dumps, CSV, raw bytes) reach the
    // history file together when it has been handled: one open of the file
    // for them all instead of one each.
    struct HeldHistory {
        TQV_Monitor_Form& window;
        ~HeldHistory() { window.ReleaseHistory(); }
    };
    History.Hold();
    const HeldHistory held{*this};
    StartReceiveTimeout();
    Assembler.take(bytes, *this);
}

void TQV_Monitor_Form::StartReceiveTimeout()
{
    // A running time-out keeps counting from the notification that started it.
    if (!TimeOut_1->isActive())
        TimeOut_1->start();
}

void TQV_Monitor_Form::stopTimeout()
{
    TimeOut_1->stop();
}

void TQV_Monitor_Form::reportCompleted(const ReportFrame& report)
{
    if (MeasureArmed)
        MeasureInterval();
    DispatchFrame(report);
}

void TQV_Monitor_Form::notificationAssembled(std::string_view bytes)
{
    if (CheckBox3->isChecked())
        DumpFrame(bytes, bytes.size(), RealTimeDump);
}

void TQV_Monitor_Form::TimeOut_1Timer()
{
    TimeOut_1->stop();
    WriteSysLog(NoCode, "TimeOut");
    Assembler.discard();
    ++NgCount;
    LB_NG->setText(QString::number(NgCount));
}

void TQV_Monitor_Form::DispatchFrame(const ReportFrame& report)
{
    const DispatchOptions options{CheckBox1->isChecked(), CheckBox8->isChecked(), CheckBox6->isChecked(),
                                  CheckBox2->isChecked()};
    const DispatchPlan plan = PlanDispatch(report, LastFrame, options);
    if (plan.dump)
        DumpFrame(report, report.size(), ReceivedDataDump);
    if (plan.csv)
        WriteCsvRecord(report);
    if (plan.decode)
        DecodeReport(report);
    LastFrame = report;
}

void TQV_Monitor_Form::DecodeReport(const ReportFrame& report)
{
    RD_Date->setText(ReceiveTimeText(platform_.Now()));
    ++ReceivedCount;
    RecCount_->setText(QString::number(ReceivedCount));
    Label5->setText(QString());
    if (Data_LOG_Check->isChecked())
        WriteLog(lrReceived, RawByteCode, RawByteRecord(report));

    const DecodedReport decoded = DecodeReportFields(report);
    StatusBar1->setPanelText(2, QString::fromLatin1(decoded.StatusText.c_str()));
    for (std::size_t i = 0; i < Lamps.size(); ++i)
        Lamps[i]->set_ON(decoded.LampOn[i]);
    LIDC->setText(FromAnsi(decoded.LIDC));
    LEDC->setText(FromAnsi(decoded.LEDC));
    LIHF->setText(FromAnsi(decoded.LIHF));
    LFRQ->setText(FromAnsi(decoded.LFRQ));
    LTH1->setText(FromAnsi(decoded.LTH1));
    LTH2->setText(FromAnsi(decoded.LTH2));
    LPOW->setText(FromAnsi(decoded.LPOW));
}

void TQV_Monitor_Form::DumpFrame(std::string_view data, std::size_t length, unsigned kind)
{
    for (const std::string& line : DumpLines(data, length, kind))
        WriteSysLog(NoCode, line);
}

void TQV_Monitor_Form::WriteCsvRecord(const ReportFrame& report)
{
    // Always a point: a locale's decimal comma would split the values of a
    // comma-separated record.
    WriteLog(lrReceived, NoCode, CsvRecord(report, Csv, '.'));
}
