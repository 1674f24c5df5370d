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

// Raised, not acknowledged: the face it flashes from and the dimmer one it
// flashes to (steady on the first without flashing).
inline constexpr StateFace RaisedUnacknowledged{qRgb(0xb3, 0x26, 0x1e), qRgb(0xff, 0xff, 0xff), true};
inline constexpr StateFace RaisedUnacknowledgedDim{qRgb(0x33, 0x2a, 0x2a), qRgb(0xff, 0x9c, 0x94), true};
// Raised and acknowledged: still abnormal, nothing to do, steady.
inline constexpr StateFace RaisedAcknowledged{qRgb(0x5a, 0x24, 0x22), qRgb(0xf2, 0xd0, 0xcc)};
// Cleared, not acknowledged yet: back to normal, waiting for the operator.
inline constexpr StateFace ClearedUnacknowledged{qRgb(0x46, 0x4b, 0x52), qRgb(0xe6, 0xe8, 0xea), false, true};

// The header's state: recording, and the link's troubles.
inline constexpr StateFace Recording{qRgb(0x3a, 0x3f, 0x45), qRgb(0xd8, 0xdc, 0xe0)};
inline constexpr StateFace NoReport{qRgb(0xb3, 0x26, 0x1e), qRgb(0xff, 0xff, 0xff), true};
// Light where the troubles are dark: told apart without their hues.
inline constexpr StateFace NotRecording{qRgb(0xc8, 0xcc, 0xd0), qRgb(0x20, 0x24, 0x28), true};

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
