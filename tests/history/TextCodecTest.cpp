#include "history/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const std::string Cp932A = "\x82\xA0";  // あ
}

// IBM's table for code page 932 trades these three round; Windows-31J and
// ASCII keep them, and a text must read the same whether or not it also holds
// Japanese.
TEST(TextCodec, ControlCodesOneAOneCAndSevenFReadAsThemselvesWhereverTheyStand)
{
    for (const char code : {'\x1A', '\x1C', '\x7F'}) {
        const QString alone(QChar(static_cast<char16_t>(code)));
        const std::string byte(1, code);
        SCOPED_TRACE(static_cast<int>(code));
        EXPECT_EQ(FromAnsi(byte), alone);
        EXPECT_EQ(FromAnsi("x" + byte + Cp932A), QStringLiteral("x") + alone + QStringLiteral("あ"));
        EXPECT_EQ(FromAnsi(Cp932A + byte), QStringLiteral("あ") + alone);
        EXPECT_EQ(ToAnsi(alone), byte);
        EXPECT_EQ(ToAnsi(QStringLiteral("あ") + alone), Cp932A + byte);
    }
}

// The converter would keep a last lead byte back for a next part that never
// comes; it reads as it does before any byte that is not its trail.
TEST(TextCodec, ALeadByteAtTheEndReadsAsItDoesBeforeABreak)
{
    const QString substitute{QChar(LoneLeadByteSubstitute)};
    EXPECT_EQ(FromAnsi("press.l\x8B\r"), QStringLiteral("press.l") + substitute + QStringLiteral("\r"));
    EXPECT_EQ(FromAnsi("press.l\x8B"), QStringLiteral("press.l") + substitute);
    EXPECT_EQ(FromAnsi("\x82\xA0\x82"), QStringLiteral("あ") + substitute);
}
