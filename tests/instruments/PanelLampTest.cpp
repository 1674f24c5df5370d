/*
 * Drives a lamp panel through its setters and reads the outcome back through its getters and, in
 * the last test, from the pixels of a grabbed image. The setters for colour and lowering only
 * store their value; what the lamp shows moves when set_ON brings a real change of state. The
 * order of calls inside a test therefore matters, while the tests share nothing but the colour
 * constants, as each builds its own lamp.
 */
#include "instruments/PanelLamp.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

using Bevel = TPanelLamp::Bevel;

// None of these is the black a new lamp starts with, so a lit lamp cannot pass by showing its
// default colour.
const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);
const QColor Aqua(0, 255, 255);

TEST(PanelLamp, StartsOffBlackUnloweredInButtonFaceWithARaisedOuterBevel)
{
    TPanelLamp lamp;
    EXPECT_FALSE(lamp._ON());
    EXPECT_EQ(lamp._Color(), QColor(0, 0, 0));
    EXPECT_FALSE(lamp._Lower());
    EXPECT_FALSE(lamp.Event());
    EXPECT_EQ(lamp.shownColor(), TPanelLamp::ButtonFace());
    EXPECT_EQ(lamp.outerBevel(), Bevel::Raised);
    EXPECT_EQ(lamp.innerBevel(), Bevel::None);
}

// Each step writes _ON and checks what the lamp shows afterwards.
struct LampStep {
    const char* what;
    bool on;
    // True only where the row's `on` differs from the row before it, or from off for the first
    // row. Event describes the last write, so a repeated write turns it back to false.
    bool expectedEvent;
    bool expectedLit;
};

// The rows are one sequence on one lamp, so moving or removing a row changes what the later ones
// should expect.
TEST(PanelLamp, SwitchesOnlyOnARealChangeAndReportsItInEvent)
{
    const LampStep steps[] = {
        {"off while never on changes nothing", false, false, false},
        {"on while off lights it", true, true, true},
        {"on again changes nothing", true, false, true},
        {"off while on puts out the light", false, true, false},
        {"off again changes nothing", false, false, false},
        {"on once more lights it again", true, true, true},
    };
    TPanelLamp lamp;
    lamp.set_Color(Lime);
    for (const LampStep& step : steps) {
        SCOPED_TRACE(step.what);
        lamp.set_ON(step.on);
        EXPECT_EQ(lamp._ON(), step.on);
        EXPECT_EQ(lamp.Event(), step.expectedEvent);
        EXPECT_EQ(lamp.shownColor(), step.expectedLit ? Lime : TPanelLamp::ButtonFace());
        // _Lower was never set here, so putting the light out must leave the bevel raised.
        EXPECT_EQ(lamp.outerBevel(), Bevel::Raised);
    }
}

TEST(PanelLamp, ANewColourShowsOnlyAfterTheLampHasGoneOffAndOnAgain)
{
    TPanelLamp lamp;
    lamp.set_Color(Red);
    lamp.set_ON(true);

    lamp.set_Color(Aqua);
    EXPECT_EQ(lamp._Color(), Aqua);
    EXPECT_EQ(lamp.shownColor(), Red);
    // Writing true to a lamp that is already on is no change, so it must not serve as a way to
    // repaint with the new colour.
    lamp.set_ON(true);
    EXPECT_EQ(lamp.shownColor(), Red);

    lamp.set_ON(false);
    EXPECT_EQ(lamp.shownColor(), TPanelLamp::ButtonFace());
    lamp.set_ON(true);
    EXPECT_EQ(lamp.shownColor(), Aqua);
}

TEST(PanelLamp, WithLowerTheOuterBevelFollowsTheStateFromTheNextSwitch)
{
    TPanelLamp lamp;
    lamp.set_Color(Lime);
    lamp.set_Lower(true);
    EXPECT_EQ(lamp.outerBevel(), Bevel::Raised) << "storing _Lower repaints nothing";

    lamp.set_ON(true);
    EXPECT_EQ(lamp.outerBevel(), Bevel::Raised);
    lamp.set_ON(false);
    EXPECT_EQ(lamp.outerBevel(), Bevel::Lowered);
    // A repeated off must neither raise the bevel again nor toggle it.
    lamp.set_ON(false);
    EXPECT_EQ(lamp.outerBevel(), Bevel::Lowered);
    lamp.set_ON(true);
    EXPECT_EQ(lamp.outerBevel(), Bevel::Raised);
}

// The two bevels are set to values other than the defaults, Raised and None, so a switch that
// reset them would be noticed.
TEST(PanelLamp, WithoutLowerTheBevelsStayAsTheLayoutGaveThem)
{
    TPanelLamp lamp;
    lamp.setOuterBevel(Bevel::None);
    lamp.setInnerBevel(Bevel::Lowered);
    lamp.set_Color(Lime);
    lamp.set_ON(true);
    lamp.set_ON(false);
    EXPECT_EQ(lamp.outerBevel(), Bevel::None);
    EXPECT_EQ(lamp.innerBevel(), Bevel::Lowered);
}

TEST(PanelLamp, AStoredEventReadsBackUntilTheFirstWriteOfOn)
{
    TPanelLamp lamp;
    lamp.set_Color(Lime);
    lamp.setEvent(true);
    lamp.set_ON(false);  // the layout's stored state, equal to what is shown
    EXPECT_EQ(lamp.shownColor(), TPanelLamp::ButtonFace());
    // The write of _ON has already overwritten the flag, so it is stored again before being read
    // back.
    lamp.setEvent(true);
    EXPECT_TRUE(lamp.Event());

    lamp.set_ON(false);
    EXPECT_FALSE(lamp.Event());
}

TEST(PanelLamp, CaptionAndFontAreLeftAloneBySwitching)
{
    TPanelLamp lamp;
    lamp.setText(QStringLiteral("Heat ON"));
    const QFont font = lamp.font();
    lamp.set_Color(Lime);
    lamp.set_Lower(true);
    lamp.set_ON(true);
    lamp.set_ON(false);
    EXPECT_EQ(lamp.text(), QStringLiteral("Heat ON"));
    EXPECT_EQ(lamp.font(), font);
}

TEST(PanelLamp, PaintsItsShownColourAndBevels)
{
    TPanelLamp lamp;
    // An odd size gives an exact centre: columns run 0 to 96 and rows 0 to 16, so (48, 8) is the
    // middle and 96 and 16 are the last column and row.
    lamp.resize(97, 17);
    lamp.set_Color(Lime);
    lamp.set_Lower(true);
    lamp.set_ON(true);
    // Compared as 8-bit RGB, the precision of the painted image.
    const QRgb light = lamp.palette().color(QPalette::Light).rgb();
    const QRgb dark = lamp.palette().color(QPalette::Dark).rgb();

    const QImage lit = lamp.grab().toImage();
    EXPECT_EQ(lit.pixel(48, 8), Lime.rgb());
    EXPECT_EQ(lit.pixel(48, 0), light) << "raised: light along the top";
    EXPECT_EQ(lit.pixel(0, 8), light) << "raised: light along the left";
    EXPECT_EQ(lit.pixel(48, 16), dark) << "raised: dark along the bottom";
    EXPECT_EQ(lit.pixel(96, 8), dark) << "raised: dark along the right";

    lamp.set_ON(false);
    const QImage unlit = lamp.grab().toImage();
    EXPECT_EQ(unlit.pixel(48, 8), TPanelLamp::ButtonFace().rgb());
    EXPECT_EQ(unlit.pixel(48, 0), dark) << "lowered: dark along the top";
    EXPECT_EQ(unlit.pixel(48, 16), light) << "lowered: light along the bottom";
}

} // namespace
