#include "dashboard/DashboardTheme.h"

#include "dashboard/AlarmColours.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QPalette>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <array>

namespace DashboardTheme {

namespace {

// Lightness (CIE L*) of the fills, for the brightness rule: a dark panel 23,
// an alarm 46, a lit status lamp 75, a warning 84. Apart by 20 or more, they
// stay apart under a red-green deficiency, which keeps lightness.
constexpr std::array<QRgb, 12> Tones{
    0x2b2b2b,  // Window
    0x383838,  // Panel
    0x5a5a5a,  // Edge
    0xc8c8c8,  // Text
    0xf0f0f0,  // Value
    0x8c8c8c,  // Quiet
    0xb8b8b8,  // StatusFill
    0x141414,  // StatusText
    0xdc0000,  // AlarmFill
    0xffffff,  // AlarmText
    0xffc81e,  // WarningFill
    0x141414,  // WarningText
};

// On a 1024x768 screen the smallest sizes; larger screens scale them.
constexpr int SmallestText = 14;
constexpr int SmallestCaption = 16;
constexpr int ScreenLinesPerText = 60;
constexpr int ScreenLinesPerCaption = 48;
constexpr int SmallestDigits = 36;
constexpr int ScreenLinesPerDigits = 22;
// Of the room a screen offers, the window takes this much at first.
constexpr int OpeningPercent = 90;

QString StyleSheet()
{
    return QStringLiteral(
               "DashboardWindow { background: %1; }"
               "ValueTile { background: %2; border: 1px solid %3; border-radius: 4px; }"
               "ValueTile QLabel { color: %4; background: transparent; }"
               "QPushButton { background: %2; color: %4; border: 2px solid %3; border-radius: 4px;"
               " padding: 4px 12px; }"
               "QPushButton:checked { background: %3; }"
               "QTableView { background: %2; alternate-background-color: %2; color: %4; gridline-color: %3;"
               " selection-background-color: %3; selection-color: %5; border: 2px solid %3; }"
               "QHeaderView::section { background: %1; color: %4; border: 0; border-bottom: 1px solid %3;"
               " padding: 2px 4px; }")
               .arg(Css(Tone::Window), Css(Tone::Panel), Css(Tone::Edge), Css(Tone::Text), Css(Tone::Value))
           + FocusStyleSheet();
}

QPalette Palette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Colour(Tone::Window));
    palette.setColor(QPalette::WindowText, Colour(Tone::Text));
    palette.setColor(QPalette::Base, Colour(Tone::Panel));
    palette.setColor(QPalette::AlternateBase, Colour(Tone::Panel));
    palette.setColor(QPalette::Text, Colour(Tone::Text));
    palette.setColor(QPalette::Button, Colour(Tone::Panel));
    palette.setColor(QPalette::ButtonText, Colour(Tone::Text));
    palette.setColor(QPalette::Highlight, Colour(Tone::Edge));
    palette.setColor(QPalette::HighlightedText, Colour(Tone::Value));
    palette.setColor(QPalette::ToolTipBase, Colour(Tone::Panel));
    palette.setColor(QPalette::ToolTipText, Colour(Tone::Value));
    palette.setColor(QPalette::PlaceholderText, Colour(Tone::Quiet));
    return palette;
}

} // namespace

QColor Colour(Tone tone)
{
    return QColor::fromRgb(Tones[static_cast<std::size_t>(tone)]);
}

QString Css(Tone tone)
{
    return Colour(tone).name(QColor::HexRgb);
}

Sizes SizesFor(const QSize& screen)
{
    const int lines = screen.height();
    return {std::max(SmallestText, lines / ScreenLinesPerText), std::max(SmallestCaption, lines / ScreenLinesPerCaption),
            std::max(SmallestDigits, lines / ScreenLinesPerDigits)};
}

QSize MinimumSizeFor(const Sizes& sizes)
{
    return SmallestMinimumSize * sizes.text / SmallestText;
}

QSize OpeningSize(const QRect& available, const Sizes& sizes)
{
    const QSize wanted = available.size() * OpeningPercent / 100;
    return wanted.expandedTo(MinimumSizeFor(sizes)).boundedTo(available.size());
}

TrendLook TrendColours()
{
    // Two light curves apart in hue on the blue-yellow axis, which a
    // red-green deficiency keeps.
    const auto tone = [](Tone t) { return static_cast<std::uint32_t>(Tones[static_cast<std::size_t>(t)]); };
    return {tone(Tone::Panel), tone(Tone::Text), tone(Tone::Quiet), tone(Tone::Edge), {0x8ab4f8, 0xd9893b},
            tone(Tone::AlarmFill), tone(Tone::Value)};
}

void Apply(QWidget& window, const Sizes& sizes)
{
    window.setPalette(Palette());
    window.setStyleSheet(StyleSheet());
    QFont font = window.font();
    font.setPixelSize(sizes.text);
    window.setFont(font);
}

void FillGround(QWidget& widget, Tone tone)
{
    // A style sheet takes the fill from what it styles again (a list's
    // viewport) whenever the sheet is set or the style changes.
    class Keeper : public QObject {
    public:
        Keeper(QWidget& widget, Tone tone) : QObject(&widget), widget_(widget), tone_(tone) { fill(); }

    private:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
                fill();
            return false;
        }
        void fill()
        {
            QPalette palette = widget_.palette();
            palette.setColor(widget_.backgroundRole(), Colour(tone_));
            widget_.setPalette(palette);
            widget_.setAutoFillBackground(true);
            // The sheet's own fill of the same ground would be a second one.
            widget_.setAttribute(Qt::WA_StyledBackground, false);
        }

        QWidget& widget_;
        Tone tone_;
    };
    widget.installEventFilter(new Keeper(widget, tone));
}

void FillListGround(QTableView& list)
{
    FillGround(*list.viewport(), Tone::Panel);
    FillGround(*list.horizontalHeader()->viewport(), Tone::Window);
    FillGround(*list.verticalScrollBar()->parentWidget(), Tone::Panel);
}

} // namespace DashboardTheme
