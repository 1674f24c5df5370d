// The dashboard on a 1024x768 and a 1920x1080 screen: opened to fit the
// screen it is on, nothing cut or out of sight, a minimum size that stays
// put, full screen that stays full screen, digits readable from two metres.
#include "dashboard/CutTextFinder.h"
#include "dashboard/LampGrid.h"
#include "dashboard/ScreenFixture.h"
#include "dashboard/ValueTile.h"

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <qcustomplot.h>

namespace {

// The order matters: the values index the names in the output operator below.
enum class Shown { Windowed, AtMinimum, FullScreen };

struct ScreenCase {
    const char* screen;
    Shown shown;
};

// Names the case in the failure messages, for example "Small, at its minimum size".
std::ostream& operator<<(std::ostream& out, const ScreenCase& c)
{
    const char* shown[] = {"windowed", "at its minimum size", "full screen"};
    return out << c.screen << ", " << shown[static_cast<int>(c.shown)];
}

// ScreenFit is already a test fixture, so only the parameter's interface is added; TestWithParam
// would bring in a second Test base.
class OnEachScreen : public ScreenFit, public ::testing::WithParamInterface<ScreenCase> {
protected:
    // Brings the opened window into the wanted state; Windowed leaves it at the size it opened
    // with. The events are processed so that the layout has settled before anything is measured.
    void Show(Shown shown)
    {
        if (shown == Shown::AtMinimum)
            window->resize(window->minimumSize());
        if (shown == Shown::FullScreen)
            PressF11();
        QCoreApplication::processEvents();
        // At the test's time again, whatever a timer showed meanwhile.
        window->refresh();
    }
};

} // namespace

TEST_F(ScreenFit, OpensToMostOfTheScreenItIsOn)
{
    for (const char* screen : {"Small", "Large"}) {
        DashboardWindow& d = OpenOn(screen);
        const QRect room = ScreenNamed(screen).availableGeometry();
        // The frame counts too: a title bar or border beyond the screen would be out of reach.
        EXPECT_TRUE(room.contains(d.frameGeometry())) << screen;
        // Multiplied before dividing, as these are whole numbers: a room 1024 wide asks for at
        // least 819.
        EXPECT_GE(d.width(), room.width() * 8 / 10) << screen;
        EXPECT_GE(d.height(), room.height() * 8 / 10) << screen;
        // Closed by hand between the rounds, because the next OpenOn replaces the tracker that
        // this window was built on.
        TearDown();
    }
}

TEST_P(OnEachScreen, NothingIsCutOrOutOfSightWithTheBannerAndAlarmsInEachState)
{
    OpenOn(GetParam().screen);
    ShowEveryAlarmState();
    // The silence comes after the last of the reports, so the banner stands over a list that holds
    // all the alarm states.
    FallSilent();
    // If the banner were missing, the search below would pass without having looked at it.
    ASSERT_TRUE(window->banner()->isVisible());
    Show(GetParam().shown);
    const QStringList cut = CutOrHidden(*window);
    EXPECT_TRUE(cut.isEmpty()) << GetParam() << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_P(OnEachScreen, DigitsAndLampCaptionsAreReadableFromTwoMetres)
{
    OpenOn(GetParam().screen);
    Show(GetParam().shown);
    // As drawn: 34 pixels high on the larger screen, 26 on the smaller.
    const int digitHeight = window->screen()->size().height() >= 1080 ? 34 : 26;
    // The bound depends on the height of the screen, not of the window, so the digits must keep
    // their size at the minimum size as well.
    for (std::size_t i = 0; i < ReportValueCount; ++i)
        EXPECT_GE(window->tile(static_cast<ReportValue>(i))->digitHeight(), digitHeight) << GetParam() << ", value " << i;
    for (int lamp = 0; lamp < 16; ++lamp)
        EXPECT_GE(window->lamps()->lamp(lamp)->font().pixelSize(), 16) << GetParam() << ", lamp " << lamp;
}

// Both screens in each of the three states, so each parameterised test runs six times.
INSTANTIATE_TEST_SUITE_P(SmallAndLarge, OnEachScreen,
                         ::testing::Values(ScreenCase{"Small", Shown::Windowed}, ScreenCase{"Small", Shown::AtMinimum},
                                           ScreenCase{"Small", Shown::FullScreen}, ScreenCase{"Large", Shown::Windowed},
                                           ScreenCase{"Large", Shown::AtMinimum}, ScreenCase{"Large", Shown::FullScreen}));

TEST_F(ScreenFit, TheMinimumSizeNeverFollowsTheWindowsSize)
{
    DashboardWindow& d = OpenOn("Small");
    const QSize minimum = d.minimumSize();
    // expandedTo() takes the larger of each side, so the result equals the room only if the
    // minimum exceeds it in neither. In a room of 1024x768, a minimum of 1000x800 would give
    // 1024x800 and fail.
    EXPECT_TRUE(d.screen()->availableGeometry().size().expandedTo(minimum) == d.screen()->availableGeometry().size())
        << "fits the screen";
    d.resize(1000, 740);
    EXPECT_EQ(d.minimumSize(), minimum);
    PressF11();
    EXPECT_EQ(d.minimumSize(), minimum) << "full screen";
    FallSilent();
    EXPECT_EQ(d.minimumSize(), minimum) << "with the banner";
    // Full screen has to be left first, since the size is to be set on an ordinary window.
    PressF11();
    d.resize(minimum);
    // The banner is still up here, so this also shows that it does not force the window to be
    // larger than its minimum.
    EXPECT_EQ(d.size(), minimum) << "it can be made small again";
}

TEST_F(ScreenFit, FullScreenStaysFullScreenWhateverIsShown)
{
    DashboardWindow& d = OpenOn("Small");
    PressF11();
    ASSERT_TRUE(FillsItsScreen());

    FallSilent();
    ASSERT_TRUE(d.banner()->isVisible());
    EXPECT_TRUE(FillsItsScreen()) << "the silence banner";

    // The value under the cursor, a long text, on a trend with readings.
    for (int i = 0; i < 5; ++i) {
        // The clock moves before each report, so the five readings lie one second apart and give
        // the trend a line to point at.
        clock.now = clock.now.addSecs(1);
        core->AssembleReceived(ExampleReport());
    }
    d.refresh();
    auto* plot = d.findChild<QCustomPlot*>();
    ASSERT_NE(plot, nullptr);
    // The pointer goes to the middle of the plot to bring up the text that might push the layout
    // wider.
    QTest::mouseMove(plot, plot->rect().center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(FillsItsScreen()) << "the value under the cursor";

    PressF11();
    EXPECT_FALSE(d.isFullScreen()) << "F11 again leaves it";
}
