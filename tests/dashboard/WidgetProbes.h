#pragma once
// What the dashboard's widget tests look at: the events a widget receives,
// and whether two drawings put their ink in the same place.
#include <QEvent>
#include <QObject>
#include <QRect>

#include <cstdlib>

// Counts the events of one type a widget receives.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == type_;
        return false;
    }

private:
    QEvent::Type type_;
};

// Boxes of ink within a pixel of each other on every side: text laid out
// apart may round its place differently.
inline bool Near(const QRect& a, const QRect& b)
{
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.right() - b.right()) <= 1 && std::abs(a.top() - b.top()) <= 1
           && std::abs(a.bottom() - b.bottom()) <= 1;
}
