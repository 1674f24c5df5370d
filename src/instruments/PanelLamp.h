#pragma once
// An on/off indicator lamp: its own colour while on, the button face while
// off. It touches its appearance only when its state really changes, and
// Event tells whether the last write of _ON did.
#include "instruments/BevelPanel.h"

class TPanelLamp : public TBevelPanel {
    Q_OBJECT
public:
    explicit TPanelLamp(QWidget* parent = nullptr);

    bool _ON() const { return ON_; }
    void set_ON(bool on);

    // Stored only; a new colour shows at the next switch from off to on.
    QColor _Color() const { return Color_; }
    void set_Color(const QColor& color) { Color_ = color; }

    // When true the outer bevel follows the state (raised on, lowered off),
    // from the next switch on.
    bool _Lower() const { return Lower_; }
    void set_Lower(bool lower) { Lower_ = lower; }

    bool Event() const { return Event_; }
    void setEvent(bool event) { Event_ = event; }

private:
    void applyState(bool on);

    bool ON_ = false;
    QColor Color_ = QColor(0, 0, 0);
    bool Lower_ = false;
    bool Event_ = false;
    bool ShownOn = false;  // the state last applied to the appearance
};
