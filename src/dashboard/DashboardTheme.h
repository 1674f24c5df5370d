#pragma once
// The dashboard's look in one place (the faces of the alarm states and the
// focus frame beside it, in AlarmColours.h). Neutral greys while all is well, colour
// only where something is abnormal, and the fills of an alarm, a warning and
// a lit status lamp far apart in brightness as well as in hue, so that an
// operator who cannot tell red from green still tells them apart.
//
// Text sizes follow the screen the window is on, never the window itself:
// a window whose fonts grew with it could never be made small again.
#include "trends/TrendLook.h"

#include <QColor>
#include <QSize>
#include <QString>

class QRect;
class QTableView;
class QWidget;

namespace DashboardTheme {

enum class Tone {
    Window,       // behind everything
    Panel,        // tiles, lists, lamps that are dark
    Edge,         // panel borders, grid lines
    Text,         // names, units, list text
    Value,        // live digits: the brightest grey
    Quiet,        // unlit lamp captions, stale digits, what is secondary
    StatusFill,   // a lit status lamp is normal: a light grey, no colour
    StatusText,
    AlarmFill,    // an alarm: a dark saturated red, white text
    AlarmText,
    WarningFill,  // silence and stale data: the brightest fill, amber
    WarningText,
};

QColor Colour(Tone tone);
// The colour as a style sheet writes it ("#rrggbb").
QString Css(Tone tone);

struct Sizes {
    int text;     // lists, buttons, the header
    int caption;  // lamp captions, value names and units: never below 16
    int digits;   // the least for the values: 26 pixels high as drawn on
                  // a 1024x768 screen, 34 on a 1920x1080 one
};
Sizes SizesFor(const QSize& screen);

// The smallest the window can be made with these sizes: it follows the
// screen, never the window's current size. With the smallest sizes it fits
// a 1024x768 screen with room for a title bar and a panel.
inline constexpr QSize SmallestMinimumSize{1000, 640};
QSize MinimumSizeFor(const Sizes& sizes);
// The window's first size on a screen with this much room: most of it.
QSize OpeningSize(const QRect& available, const Sizes& sizes);

// The trend's colours in these greys.
TrendLook TrendColours();

// Colours and fonts on the whole window; `sizes` from the screen it is on.
void Apply(QWidget& window, const Sizes& sizes);

// The widget fills its own ground in `tone`, the colour already beneath
// it: a change inside it (a lamp, a second, a scroll bar's range) then
// repaints it alone, not every widget under it down to the window.
void FillGround(QWidget& widget, Tone tone);
// The same for a list: its rows, its header and its scroll bar.
void FillListGround(QTableView& list);

} // namespace DashboardTheme
