#pragma once
// One of the seven values in large digits, with its name and unit: readable
// from across the room.
#include "report/ReportValues.h"

#include <QFrame>

class QLabel;

class ValueTile : public QFrame {
    Q_OBJECT
public:
    ValueTile(ReportValue value, QWidget* parent = nullptr);

    void showValue(double number);
    void setStale(bool stale);
    bool stale() const { return stale_; }
    // The digits' height in pixels; the dashboard sizes them with its window.
    void setDigitPixels(int pixels);
    QString text() const;
    int digitPixels() const;

    static QString Format(ReportValue value, double number);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The digits at the asked height, smaller only where the tile is too
    // narrow for the widest value of its kind.
    void fitDigits();

    ReportValue value_;
    int askedPixels_ = 48;
    bool stale_ = false;
    QLabel* name_;
    QLabel* digits_;
    QLabel* unit_;
};
