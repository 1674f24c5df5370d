/*
 * Cleans a text in two steps: control characters become spaces, then an apostrophe goes in front
 * if the text begins like a formula. The second step looks at both the original and the cleaned
 * text.
 */
#include "export/SpreadsheetText.h"

namespace {

constexpr std::string_view FormulaStarts = "=+-@\t\r";
constexpr std::string_view Blanks = " \t";

bool IsControl(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

// U+0080 to U+009F are the two bytes 0xC2 0x80..0x9F in UTF-8.
bool IsC1ControlAt(std::string_view utf8, std::size_t at)
{
    return static_cast<unsigned char>(utf8[at]) == 0xC2 && at + 1 < utf8.size() &&
           (static_cast<unsigned char>(utf8[at + 1]) & 0xE0) == 0x80;
}

std::string ControlsAsSpaces(std::string_view utf8)
{
    std::string text;
    // One byte more for the apostrophe.
    text.reserve(utf8.size() + 1);
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if (IsC1ControlAt(utf8, at)) {
            text += ' ';
            ++at;
        } else {
            text += IsControl(static_cast<unsigned char>(utf8[at])) ? ' ' : utf8[at];
        }
    }
    return text;
}

bool BeginsLikeAFormula(std::string_view original, std::string_view cleaned)
{
    // A leading CR is already a space in `cleaned`, so it can be found only in the original.
    if (!original.empty() && FormulaStarts.find(original.front()) != std::string_view::npos)
        return true;
    // A spreadsheet that trims leading blanks on import sees what follows them.
    const std::size_t first = cleaned.find_first_not_of(Blanks);
    return first != std::string_view::npos && FormulaStarts.find(cleaned[first]) != std::string_view::npos;
}

}  // namespace

std::string SpreadsheetText(std::string_view utf8)
{
    std::string text = ControlsAsSpaces(utf8);
    if (BeginsLikeAFormula(utf8, text))
        text.insert(0, 1, '\'');
    return text;
}
