#pragma once
// The dashboard's colours for the states of alarm handling and of the link,
// in one place so the theme can change them together. Muted: colour is kept
// for what is abnormal, and an alarm's red is darker than any status colour
// around it, so the two differ in brightness, not only in hue.
#include <QColor>
#include <QRgb>
#include <QString>

// How one row or label is drawn.
struct StateFace {
    QRgb background;
    QRgb foreground;
    bool bold = false;
    bool italic = false;

    friend constexpr bool operator==(const StateFace&, const StateFace&) = default;
};

namespace AlarmColours {

// Raised, not acknowledged: the face it flashes from (the theme's alarm
// fill) and the dimmer one it flashes to (steady on the first without
// flashing).
inline constexpr StateFace RaisedUnacknowledged{qRgb(0xdc, 0x00, 0x00), qRgb(0xff, 0xff, 0xff), true};
inline constexpr StateFace RaisedUnacknowledgedDim{qRgb(0x38, 0x38, 0x38), qRgb(0xff, 0x8a, 0x80), true};
// Raised and acknowledged: still abnormal, nothing to do, steady and darker.
inline constexpr StateFace RaisedAcknowledged{qRgb(0x5a, 0x1e, 0x1e), qRgb(0xf2, 0xd0, 0xcc)};
// Cleared, not acknowledged yet: back to normal, waiting for the operator:
// grey, in italics.
inline constexpr StateFace ClearedUnacknowledged{qRgb(0x4a, 0x4a, 0x4a), qRgb(0xf0, 0xf0, 0xf0), false, true};

// The header's state: recording is the quiet grey of the panels; a silent
// unit or a lost port is an alarm; no port open at all a warning, light
// where the alarm is dark, so the two are told apart without their hues.
inline constexpr StateFace Recording{qRgb(0x38, 0x38, 0x38), qRgb(0xc8, 0xc8, 0xc8)};
inline constexpr StateFace NoReport{qRgb(0xdc, 0x00, 0x00), qRgb(0xff, 0xff, 0xff), true};
inline constexpr StateFace NotRecording{qRgb(0xff, 0xc8, 0x1e), qRgb(0x14, 0x14, 0x14), true};

// The frame of the control that has the keyboard's focus.
inline constexpr QRgb Focus = qRgb(0xff, 0xd5, 0x4f);

} // namespace AlarmColours

// A style sheet rule that frames whichever control has the keyboard's focus,
// for a window and everything in it.
inline QString FocusStyleSheet()
{
    return QStringLiteral(
               " QAbstractButton:focus, QComboBox:focus, QLineEdit:focus, QAbstractSpinBox:focus,"
               " QAbstractItemView:focus, QAbstractSlider:focus, QTabBar:focus { border: 2px solid %1; }")
        .arg(QColor(AlarmColours::Focus).name());
}
