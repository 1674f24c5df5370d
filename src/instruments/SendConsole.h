#pragma once
// The send console: the operator picks a value from 0 to 100 on the track bar
// and "Sending" sends it as one byte. Closing only hides the dialog; the value
// and the captions stay for the next showing.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

class QLabel;
class QPushButton;
class QSlider;

class TSendForm : public QDialog {
    Q_OBJECT
public:
    explicit TSendForm(QWidget* parent = nullptr);

    // Where the byte goes: a text of exactly one byte, 0x00 included. May throw.
    void setSender(std::function<void(std::string_view)> sendString);

    // Where a failure of the sender is reported, with the error's message.
    void setExceptionReport(std::function<void(const QString&)> report);

    std::uint8_t sendValue() const { return SendValue; }

    QSlider* TrackBar1;
    QPushButton* Button3;
    QLabel* Label1;

public slots:
    void TrackBar1Change();
    void Button3Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void sendByte();
    void reportFailure(const QString& message);

    std::uint8_t SendValue = 0;
    std::function<void(std::string_view)> SendString;
    std::function<void(const QString&)> ExceptionReport;
};
