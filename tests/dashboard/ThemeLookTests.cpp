// The dashboard's look as drawn: grey while all is well, colour for an
// alarm only, and an alarm apart from a lit status lamp and from a dark one
// in lightness too, not in hue alone.
#include "dashboard/LampGrid.h"
#include "dashboard/ScreenFixture.h"
#include "dashboard/ValueTile.h"

#include <QImage>
#include <QLabel>
#include <cmath>
#include <qcustomplot.h>

namespace {

// Ready, Heat ON and Heat Ready lit (status lamps), "DC OCR" the one alarm.
const std::string OneAlarmReport = "220045123050002000350400FEFx\n";
constexpr int LitStatusLamp = 0;
constexpr int DarkLamp = 1;
constexpr int LitAlarmLamp = 8;

// CIE L*, 0 (black) to 100 (white).
double Lightness(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    return y > 0.008856 ? 116 * std::cbrt(y) - 16 : 903.3 * y;
}

int Chroma(const QColor& colour)
{
    return std::max({colour.red(), colour.green(), colour.blue()}) - std::min({colour.red(), colour.green(), colour.blue()});
}

class ThemeLook : public ScreenFit {
protected:
    // The fill of a widget of the window, left of its text.
    QColor FillOf(const QImage& drawn, const QWidget& widget) const
    {
        const QPoint inside = widget.mapTo(window.get(), QPoint(4, widget.height() / 2));
        return drawn.pixelColor(inside);
    }
};

} // namespace

TEST_F(ThemeLook, NormalIsGreyAndAnAlarmStandsOutInLightnessAsWellAsColour)
{
    DashboardWindow& d = OpenOn("Small", OneAlarmReport);
    ASSERT_TRUE(d.lamps()->lit(LitStatusLamp) && !d.lamps()->lit(DarkLamp) && d.lamps()->lit(LitAlarmLamp));
    const QImage drawn = d.grab().toImage();

    const QColor background = drawn.pixelColor(2, d.height() - 2);
    const QColor tile = FillOf(drawn, *d.tile(ReportValue::DcVoltage));
    const QColor status = FillOf(drawn, *d.lamps()->lamp(LitStatusLamp));
    const QColor dark = FillOf(drawn, *d.lamps()->lamp(DarkLamp));
    const QColor alarm = FillOf(drawn, *d.lamps()->lamp(LitAlarmLamp));
    for (const auto& [name, colour] : {std::pair{"background", background}, {"value tile", tile},
                                       {"lit status lamp", status}, {"dark lamp", dark}})
        EXPECT_LE(Chroma(colour), 4) << name << " is grey: " << colour.name().toStdString();
    EXPECT_GE(Chroma(alarm), 150) << "an alarm has colour: " << alarm.name().toStdString();
    EXPECT_GE(std::abs(Lightness(alarm) - Lightness(status)), 20) << alarm.name().toStdString() << " against "
                                                                   << status.name().toStdString();
    EXPECT_GE(std::abs(Lightness(alarm) - Lightness(dark)), 20) << alarm.name().toStdString() << " against "
                                                                 << dark.name().toStdString();
}

TEST_F(ThemeLook, TheTrendIsDrawnOnTheThemesGreyNotOnWhite)
{
    DashboardWindow& d = OpenOn("Small", OneAlarmReport);
    const QImage drawn = d.grab().toImage();
    const auto* plot = d.findChild<QCustomPlot*>();
    ASSERT_NE(plot, nullptr);
    const QColor behind = drawn.pixelColor(plot->mapTo(&d, QPoint(plot->width() - 2, 2)));
    EXPECT_LE(Chroma(behind), 4) << behind.name().toStdString();
    EXPECT_LE(Lightness(behind), 40) << "as dark as the panels around it: " << behind.name().toStdString();
}
