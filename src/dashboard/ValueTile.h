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
    // The name's and unit's height in pixels and the least the digits may
    // have; the dashboard takes both from the screen. The digits fill what
    // the tile has left.
    void setSizes(int captionPixels, int leastDigitPixels);
    QString text() const;
    int digitPixels() const;
    // The height of a digit as drawn, in pixels.
    int digitHeight() const;

    static QString Format(ReportValue value, double number);
    static QString Widest(ReportValue value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The digits as large as their room allows for the widest value of
    // their kind, never wider nor taller than the room.
    void fitDigits();

    ReportValue value_;
    bool stale_ = false;
    QLabel* name_;
    QWidget* room_;
    QLabel* digits_;
    QLabel* unit_;
};
