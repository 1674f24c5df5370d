/*
 * Checks that the font keeps the asked pixel size and weight and has glyphs for kanji, katakana
 * and the Celsius sign.
 */
#include "instruments/GothicFont.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

namespace {

TEST(GothicFont, HasTheAskedSizeAndWeightAndRendersJapanese)
{
    const QFont font = GothicFont(13, true);
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_TRUE(font.bold());
    // Leaving out the second argument means not bold.
    EXPECT_FALSE(GothicFont(12).bold());

    const QFontMetrics metrics(font);
    for (const char32_t glyph : {U'計', U'測', U'ゴ', U'℃'}) {
        SCOPED_TRACE(static_cast<unsigned>(glyph));
        EXPECT_TRUE(metrics.inFontUcs4(glyph));
    }
}

} // namespace
