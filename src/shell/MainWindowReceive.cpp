// The monitor page follows the core: each report the core lets through is
// shown, a dropped line counts on the NG counter.
#include "shell/MainWindow.h"

#include "history/TextCodec.h"
#include "instruments/PanelLamp.h"
#include "monitor/MonitorCore.h"
#include "monitor/Reading.h"
#include "shell/FixedLabel.h"
#include "shell/StatusBar.h"

namespace {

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

void TQV_Monitor_Form::reportDecoded(const Reading& reading, bool shown)
{
    // Any report, shown or held back by the change filter, says the unit is
    // heard again.
    if (staleShown_)
        ShowStale(false);
    if (!shown)
        return;
    const DecodedReport& page = reading.page;
    RD_Date->setText(ReceiveTimeText(reading.time));
    RecCount_->setText(QString::number(Core.ReceivedCount()));
    Label5->setText(QString());
    StatusBar1->setPanelText(2, QString::fromLatin1(page.StatusText.c_str()));
    for (std::size_t i = 0; i < Lamps.size(); ++i)
        Lamps[i]->set_ON(page.LampOn[i]);
    LIDC->setText(FromAnsi(page.LIDC));
    LEDC->setText(FromAnsi(page.LEDC));
    LIHF->setText(FromAnsi(page.LIHF));
    LFRQ->setText(FromAnsi(page.LFRQ));
    LTH1->setText(FromAnsi(page.LTH1));
    LTH2->setText(FromAnsi(page.LTH2));
    LPOW->setText(FromAnsi(page.LPOW));
}

void TQV_Monitor_Form::reportRefused(int ngCount)
{
    LB_NG->setText(QString::number(ngCount));
}

void TQV_Monitor_Form::countersReset()
{
    RecCount_->setText(QStringLiteral("Reset"));
    LB_NG->setText(QStringLiteral("Reset"));
}
