/*
 * Compares each written state with the last applied one, so a repeated write leaves colour and
 * bevel alone.
 */
#include "instruments/PanelLamp.h"

TPanelLamp::TPanelLamp(QWidget* parent)
    : TBevelPanel(parent)
{
}

void TPanelLamp::set_ON(bool on)
{
    ON_ = on;
    if (on == ShownOn) {
        // Also clears a flag raised through setEvent.
        Event_ = false;
        return;
    }
    Event_ = true;
    applyState(on);
    ShownOn = on;
}

void TPanelLamp::applyState(bool on)
{
    setShownColor(on ? Color_ : ButtonFace());
    if (Lower_)
        setOuterBevel(on ? Bevel::Raised : Bevel::Lowered);
}
