/*
 * Drives the send form through its real child widgets and watches two outlets, the sender callback
 * that receives the bytes and the report callback that receives failure messages. Moving the track
 * bar changes the value and the button caption, while a click changes the label and then sends.
 * The tests check these two paths separately, then what happens when sending fails, when no sender
 * is set, and when the form is closed.
 */
#include "instruments/SendConsole.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Collects what the form sends and reports in place of a serial line and a message box. Both
// callbacks capture `this` and append to the members below.
struct SendFormFixture : ::testing::Test {
    SendFormFixture()
    {
        form.setSender([this](std::string_view text) { sent.emplace_back(text); });
        form.setExceptionReport([this](const QString& message) { reports << message; });
    }

    TSendForm form;
    std::vector<std::string> sent;
    QStringList reports;
};

using SendFormTest = SendFormFixture;

// The widgets that Tab visits, in order, starting after `from`.
std::vector<QWidget*> TabStops(QWidget* from, int count)
{
    std::vector<QWidget*> stops;
    // The focus chain is a ring, so the walk ends on coming back to `from`, or sooner once `count`
    // stops are found. The result can be shorter than `count`.
    for (QWidget* w = from->nextInFocusChain(); w != from && int(stops.size()) < count;
         w = w->nextInFocusChain()) {
        // The chain also holds widgets that Tab skips, such as a plain label, so these are passed
        // over without being counted.
        if (w->focusPolicy() & Qt::TabFocus)
            stops.push_back(w);
    }
    return stops;
}

TEST_F(SendFormTest, HasTheStoredLayout)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Send console"));
    EXPECT_EQ(form.size(), QSize(333, 81));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "not resizable";
    EXPECT_EQ(form.pos(), QPoint(284, 251));
    EXPECT_EQ(form.font().pixelSize(), 12);

    EXPECT_EQ(form.TrackBar1->geometry(), QRect(10, 6, 313, 37));
    EXPECT_EQ(form.TrackBar1->orientation(), Qt::Horizontal);
    EXPECT_EQ(form.TrackBar1->minimum(), 0);
    EXPECT_EQ(form.TrackBar1->maximum(), 100);
    EXPECT_EQ(form.TrackBar1->value(), 0);
    EXPECT_EQ(form.TrackBar1->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(form.TrackBar1->tickInterval(), 10);

    EXPECT_EQ(form.Button3->geometry(), QRect(252, 50, 75, 25));
    EXPECT_EQ(form.Button3->text(), QStringLiteral("Sending"));
    EXPECT_EQ(form.Label1->geometry(), QRect(116, 56, 73, 12));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Send Hexcode"));
    EXPECT_EQ(form.sendValue(), 0);
    EXPECT_TRUE(form.isHidden());
}

TEST_F(SendFormTest, TabGoesFromTheButtonToTheTrackBar)
{
    EXPECT_EQ(TabStops(&form, 1), std::vector<QWidget*>({form.Button3}));
    EXPECT_EQ(TabStops(form.Button3, 1), std::vector<QWidget*>({form.TrackBar1}));
}

struct PositionCase {
    int position;
    const char* buttonCaption;
    const char* labelCaption;
};

// No position equals the one before it, counting the initial 0. This matters because QSlider
// signals valueChanged only on a real change, so a leading 0 would leave the caption at "Sending".
TEST_F(SendFormTest, EachClickSendsTheTrackBarPositionAsExactlyOneByte)
{
    const PositionCase cases[] = {
        {10, "10%", "Send=0x0A"},
        {100, "100%", "Send=0x64"},
        {0, "0%", "Send=0x00"},
        {79, "79%", "Send=0x4F"},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.position);
        // The form lives on across the rows, so earlier bytes must go for the size check to see
        // this click alone.
        sent.clear();
        form.TrackBar1->setValue(c.position);
        EXPECT_EQ(form.sendValue(), c.position);
        EXPECT_EQ(form.Button3->text(), QString::fromLatin1(c.buttonCaption));
        EXPECT_TRUE(sent.empty()) << "moving the track bar sends nothing";

        form.Button3->click();
        EXPECT_EQ(form.Label1->text(), QString::fromLatin1(c.labelCaption));
        ASSERT_EQ(sent.size(), 1u);
        // The string is built from a length and a char so that position 0 gives one zero byte and
        // not an empty string. Position 79 is 4 * 16 + 15, the single byte 0x4F shown in the
        // label.
        EXPECT_EQ(sent[0], std::string(1, static_cast<char>(c.position)));
    }
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SendFormTest, AClickBeforeTheTrackBarMovedSendsTheByteZero)
{
    form.Button3->click();
    form.Button3->click();
    ASSERT_EQ(sent.size(), 2u) << "each click sends once more";
    EXPECT_EQ(sent[0], std::string(1, '\0'));
    EXPECT_EQ(sent[0].size(), 1u);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Send=0x00"));
    // The caption follows the track bar and not the click, so it still has its initial text.
    EXPECT_EQ(form.Button3->text(), QStringLiteral("Sending"));
}

TEST_F(SendFormTest, KeyboardMovesOfTheTrackBarCountAsChanges)
{
    // These actions go through the slider's own stepping, as key presses do, instead of setValue.
    // The step leaves 0 and the second action ends at the maximum, 100.
    form.TrackBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    form.TrackBar1->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(form.sendValue(), 100);
    EXPECT_EQ(form.Button3->text(), QStringLiteral("100%"));
}

TEST_F(SendFormTest, AFailedSendIsReportedAndTheLabelAlreadyShowsTheValue)
{
    // Replaces the recording sender of the fixture. The exception must not escape from click(),
    // and its what() text has to arrive as the report.
    form.setSender([](std::string_view) -> void {
        throw std::runtime_error("Communication was not started");
    });
    form.TrackBar1->setValue(10);
    form.Button3->click();
    EXPECT_EQ(reports, QStringList({QStringLiteral("Communication was not started")}));
    // The label is written before the sender is called, so it shows 0x0A although nothing went
    // out.
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Send=0x0A"));
    EXPECT_EQ(form.Button3->text(), QStringLiteral("10%"));
    EXPECT_EQ(form.sendValue(), 10);
}

// Uses a bare form because the fixture installs a sender. Only the number of reports is checked,
// not their wording.
TEST(SendForm, WithoutASenderTheClickIsReportedNotSilentlyDropped)
{
    TSendForm form;
    QStringList reports;
    form.setExceptionReport([&reports](const QString& message) { reports << message; });
    form.Button3->click();
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Send=0x00"));
}

TEST_F(SendFormTest, ClosingOnlyHidesAndKeepsTheState)
{
    form.show();
    form.TrackBar1->setValue(42);
    form.Button3->click();

    // False means the close was not accepted, yet the form is hidden all the same, so it can be
    // shown again with its state intact.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isHidden());

    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.sendValue(), 42);
    EXPECT_EQ(form.TrackBar1->value(), 42);
    EXPECT_EQ(form.Button3->text(), QStringLiteral("42%"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Send=0x2A"));
    form.hide();
}

} // namespace
