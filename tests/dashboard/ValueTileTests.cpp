// The large digits, drawn from texts laid out once: where and as a label
// draws them, live and stale, whatever value comes.
#include "dashboard/DashboardTheme.h"
#include "dashboard/ValueTile.h"
#include "dashboard/WidgetProbes.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The box of the pixels that are not the ground, and the brightest of them.
struct Ink {
    QRect box;
    QRgb brightest = 0;
};

Ink InkOf(const QImage& drawn)
{
    const QRgb ground = DashboardTheme::Colour(DashboardTheme::Tone::Panel).rgb();
    Ink ink;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            if (pixel == ground)
                continue;
            ink.box |= QRect(x, y, 1, 1);
            if (qGray(pixel) > qGray(ink.brightest))
                ink.brightest = pixel;
        }
    return ink;
}

QLabel* DigitsOf(const ValueTile& tile)
{
    for (QLabel* label : tile.findChildren<QLabel*>())
        if (label->parentWidget() != &tile)
            return label;
    return nullptr;
}

} // namespace

TEST(ValueTileTest, TheDigitsAreDrawnWhereAndAsALabelDrawsThem)
{
    ValueTile tile(ReportValue::DcVoltage);
    tile.setStyleSheet(QStringLiteral("ValueTile { background: %1; }").arg(DashboardTheme::Css(DashboardTheme::Tone::Panel)));
    tile.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
    QLabel* digits = DigitsOf(tile);
    ASSERT_NE(digits, nullptr);
    // As wide as the digits need, and narrow with room above and below.
    for (const QSize size : {QSize(260, 150), QSize(140, 300)}) {
        tile.resize(size);
        QTest::qWait(10);
        for (const bool stale : {false, true}) {
            tile.setStale(stale);
            for (const double value : {231.0, 7.0, std::nan(""), 231.0}) {  // the last one kept
                tile.showValue(value);
                QLabel label(digits->text());
                label.setFont(digits->font());
                label.setAlignment(digits->alignment());
                label.setStyleSheet(digits->styleSheet() + QStringLiteral(" background: %1;")
                                                               .arg(DashboardTheme::Css(DashboardTheme::Tone::Panel)));
                label.resize(digits->size());
                const Ink byLabel = InkOf(label.grab().toImage());
                const Ink drawn = InkOf(digits->grab().toImage());
                SCOPED_TRACE(digits->text().toStdString() + (stale ? " stale" : ""));
                ASSERT_FALSE(byLabel.box.isEmpty());
                EXPECT_TRUE(Near(drawn.box, byLabel.box));
                EXPECT_EQ(drawn.brightest, byLabel.brightest);
            }
        }
    }
}
