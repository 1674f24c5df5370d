// Text fields made safe for spreadsheets: formula starts get an apostrophe,
// control characters other than tab become spaces, everything else stays.
#include "export/SpreadsheetText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SpreadsheetText, FormulaStartsGetAnApostropheAndControlCharactersBecomeSpaces)
{
    struct Case {
        std::string text, safe;
    };
    const std::vector<Case> cases{
        {"=1+1", "'=1+1"},
        {"+49 30 1234", "'+49 30 1234"},
        {"-5 degrees", "'-5 degrees"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1+1", "'\t=1+1"},
        {"\r=1+1", "' =1+1"},
        {"=", "'="},
        {"\rplain", "' plain"},
        {"\tplain", "'\tplain"},
        // Behind blanks, which a spreadsheet may trim on import.
        {" =1+1", "' =1+1"},
        {" \t -1", "' \t -1"},
        {"\x07@SUM(A1)", "' @SUM(A1)"},
        {" plain", " plain"},
        {"Work changed =1+1", "Work changed =1+1"},
        {"a\tb", "a\tb"},
        {"line\r\nbreak", "line  break"},
        {std::string("nul\0bell\x07" "esc\x1B" "del\x7F", 17), "nul bell esc del "},
        {"next line\xC2\x85" "csi\xC2\x9B", "next line csi "},
        {"no-break\xC2\xA0space \xC2\xB0" "C", "no-break\xC2\xA0space \xC2\xB0" "C"},
        {"ワーク交換 ℃", "ワーク交換 ℃"},
        {"'quoted", "'quoted"},
        {"cut\xC2", "cut\xC2"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpreadsheetText(c.text), c.safe) << c.text;
}
