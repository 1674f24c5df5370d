// The main window's port control: which port is opened, when, and how the
// outcome is shown.
#include "shell/MainWindow.h"

#include "serial/Comm.h"
#include "serial/CommPortNoBox.h"
#include "shell/RadioGroup.h"
#include "shell/StatusBar.h"

#include <QToolButton>
#include <array>
#include <limits>
#include <stdexcept>

namespace {

constexpr int OpenedCode = 0;
constexpr int OpenErrorCode = 1;
// Indexed by the item index of RadioGroup2, so the order here must match the order of its buttons:
// index 3 sets 9600.
constexpr std::array<int, 8> SpeedOfIndex{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

std::string WithPort(const char* text, int port)
{
    return text + std::to_string(port);
}

} // namespace

QString TQV_Monitor_Form::ComPortName(int Number)
{
    return QStringLiteral("COM%1").arg(Number);
}

// Keeps the digits 0 to 9 and joins them, so "COM12" gives 12 and "1a2" also gives 12. A minus
// sign is dropped like any other character, which leaves -1 free to mean that the text holds no
// digit.
int TQV_Monitor_Form::DigitsToInt(const QString& Text)
{
    QString digits;
    for (const QChar c : Text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    if (digits.isEmpty())
        return -1;
    bool ok = false;
    const int value = digits.toInt(&ok);
    // With digits alone left, the conversion fails only for a number too large for an int.
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(digits).toStdString());
    return value;
}

void TQV_Monitor_Form::OpenCommPort()
{
    const int port = Comm1->Port();
    CommPortNoBox1->setEditText(ComPortName(port));
    try {
        // With no button chosen (index -1) the component keeps the speed it has.
        const int index = RadioGroup2->ItemIndex();
        if (index >= 0 && index < static_cast<int>(SpeedOfIndex.size()))
            Comm1->setBaudRate(SpeedOfIndex[static_cast<std::size_t>(index)]);
        Comm1->Open();
        // Reached only when Open did not throw. Function3_Click reads the outcome from this flag,
        // because no std::exception leaves this method.
        PortOpened = true;
        WriteSysLog(OpenedCode, WithPort("Comm Open Complete Port.", port));
        StatusBar1->setPanelText(1, QStringLiteral("COMM:%1").arg(port));
        ToolButton3->hide();
    } catch (const std::exception&) {
        // Reported in the window's own words; the exception goes no further.
        WriteSysLog(OpenErrorCode, WithPort("Comm Open Error Port.", port));
        StatusBar1->setPanelText(1, QStringLiteral("Open Error COMM:%1").arg(port));
        ToolButton3->show();
        CommPortNoBox1->setEnabled(true);
        RadioGroup2->setEnabled(true);
    }
}

void TQV_Monitor_Form::Function3_Click()
{
    if (!PortOpened)
        OpenCommPort();
    if (PortOpened)
        ToolButton3->hide();
}

void TQV_Monitor_Form::CPortNo1Change()
{
    const int number = DigitsToInt(CommPortNoBox1->currentText());
    if (number == -1)
        return;
    // Tested before the cast below, which would turn 256 into port 0.
    if (number > PortDevices::MaxPort)
        throw std::out_of_range("Range check error: port number " + std::to_string(number) + " is above 255");
    Comm1->setPort(static_cast<std::uint8_t>(number));
}

void TQV_Monitor_Form::Comm1CommLost(TComm& Sender)
{
    // The device hung up or vanished (an adapter unplugged): close our side,
    // say so, and offer the retry button for when it is back.
    const int port = Sender.Port();
    Sender.Close();
    // Without this, Function3_Click would take the port for open and the retry would do nothing.
    PortOpened = false;
    WriteSysLog(OpenErrorCode, WithPort("Comm Lost Port.", port));
    StatusBar1->setPanelText(1, QStringLiteral("Lost COMM:%1").arg(port));
    ToolButton3->show();
    CommPortNoBox1->setEnabled(true);
    RadioGroup2->setEnabled(true);
}
