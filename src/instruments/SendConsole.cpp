/*
 * Lets the operator choose a byte on a slider and send it through a callback set from outside.
 * Moving the slider stores the value and shows it on the button; a click shows it in hex and hands
 * it to the sender. A missing sender and an exception from it both end in reportFailure, which
 * uses the report callback or, without one, the Qt log. The value lives in SendValue, so a click
 * sends what the last slider change stored.
 */
#include "instruments/SendConsole.h"

#include "instruments/GothicFont.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <exception>
#include <string>

TSendForm::TSendForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("SendForm"));
    setWindowTitle(QStringLiteral("Send console"));
    setFixedSize(333, 81);
    move(284, 251);
    setFont(GothicFont(12));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Created before the track bar, so it comes first in the tab order.
    Button3 = new QPushButton(QStringLiteral("Sending"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(252, 50, 75, 25);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter could then send
    // a byte from elsewhere in the dialog.
    Button3->setAutoDefault(false);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(10, 6, 313, 37);
    TrackBar1->setRange(0, 100);
    TrackBar1->setValue(0);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(10);

    Label1 = new QLabel(QStringLiteral("Send Hexcode"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(116, 56, 73, 12);

    setTabOrder(Button3, TrackBar1);
    connect(TrackBar1, &QSlider::valueChanged, this, &TSendForm::TrackBar1Change);
    connect(Button3, &QPushButton::clicked, this, &TSendForm::Button3Click);
}

void TSendForm::setSender(std::function<void(std::string_view)> sendString)
{
    SendString = std::move(sendString);
}

void TSendForm::setExceptionReport(std::function<void(const QString&)> report)
{
    ExceptionReport = std::move(report);
}

void TSendForm::TrackBar1Change()
{
    // The slider's range of 0 to 100 keeps this cast from losing anything.
    SendValue = static_cast<std::uint8_t>(TrackBar1->value());
    Button3->setText(QString::number(SendValue) + QLatin1Char('%'));
}

void TSendForm::Button3Click()
{
    // Set before sending, so the label shows the attempted value even when the sender fails. The
    // prefix stays outside toUpper to keep its small x: 37 gives "Send=0x25".
    Label1->setText(QStringLiteral("Send=0x") +
                    QStringLiteral("%1").arg(SendValue, 2, 16, QLatin1Char('0')).toUpper());
    // An exception must not cross the event loop: the failure is reported
    // here and the dialog stays as it is.
    try {
        sendByte();
    } catch (const std::exception& error) {
        reportFailure(QString::fromUtf8(error.what()));
    } catch (...) {
        reportFailure(QStringLiteral("Sending failed for an unknown reason"));
    }
}

void TSendForm::sendByte()
{
    // Calling an empty std::function would throw bad_function_call, whose text would tell the
    // operator little.
    if (!SendString) {
        reportFailure(QStringLiteral("No serial line is connected to the send console"));
        return;
    }
    // The count-and-character constructor makes a string of length 1 even for value 0, which a C
    // string would turn into an empty text.
    const std::string text(1, static_cast<char>(SendValue));
    SendString(text);
}

void TSendForm::reportFailure(const QString& message)
{
    if (ExceptionReport) {
        ExceptionReport(message);
        return;
    }
    qWarning("%s", qUtf8Printable(message));
}

void TSendForm::closeEvent(QCloseEvent* event)
{
    // The event is ignored so that Qt does not go on to close the dialog; hiding it is therefore
    // done by hand.
    hide();
    event->ignore();
}
