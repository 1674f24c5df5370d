// The interval measurement: the time between the next two complete reports.
#include "shell/MainWindow.h"

#include "instruments/VxStopWatch.h"

#include <QPushButton>

void TQV_Monitor_Form::L_Time_mesuClick()
{
    MeasureArmed = true;
    L_Time_mesu->setEnabled(false);
}

// MeasureRunning tells the two reports apart: the first starts the watch and leaves the button
// disabled, the second stops it, clears both flags and enables the button with the result as its
// caption. Unless armed, a report changes nothing.
void TQV_Monitor_Form::MeasureInterval()
{
    if (!MeasureArmed)
        return;
    if (!MeasureRunning) {
        VxStopWatch1->Start();
        MeasureRunning = true;
        return;
    }
    VxStopWatch1->Stop();
    MeasureRunning = false;
    MeasureArmed = false;
    L_Time_mesu->setEnabled(true);
    L_Time_mesu->setText(QStringLiteral("%1s %2 ms").arg(VxStopWatch1->Seconds()).arg(VxStopWatch1->Milliseconds()));
}

void TQV_Monitor_Form::reportArrived()
{
    if (MeasureArmed)
        MeasureInterval();
}
