#include "settings/IniFile.h"

#include "settings/AtomicFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr std::string_view Blanks = " \t\r";

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::optional<std::string_view> SectionName(std::string_view content)
{
    const auto trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    const auto close = trimmed.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(trimmed.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::size_t valueStart;  // offset of the value's first non-blank character
};

std::optional<KeyLine> ParseKeyLine(std::string_view content)
{
    const auto trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' || trimmed.front() == '[')
        return std::nullopt;
    const auto equals = content.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const auto key = Trim(content.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    const auto valueStart = content.find_first_not_of(" \t", equals + 1);
    return KeyLine{key, valueStart == std::string_view::npos ? content.size() : valueStart};
}

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts characters, not bytes, so a cut never splits a UTF-8 sequence.
std::string CutToCharacters(std::string_view text, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsUtf8Continuation(text[i]))
            continue;
        if (characters == maxCharacters)
            return std::string(text.substr(0, i));
        ++characters;
    }
    return std::string(text);
}

std::string WithoutLineBreaks(std::string_view value)
{
    std::string result;
    std::ranges::copy_if(value, std::back_inserter(result),
                         [](char c) { return c != '\r' && c != '\n' && c != '\0'; });
    return result;
}

// The value as the line holds it, however long. A CR inside it is dropped,
// as SetValue drops it, so the value in use is the one written back and reads
// the same on every run.
std::string WholeValueOf(std::string_view content, const KeyLine& keyLine)
{
    // A NUL ends the value as it ends a C string: no caller could hand it on.
    auto value = content.substr(keyLine.valueStart);
    value = value.substr(0, value.find('\0'));
    return std::string(Trim(WithoutLineBreaks(value)));
}

std::string ValueOf(std::string_view content, const KeyLine& keyLine)
{
    return CutToCharacters(WholeValueOf(content, keyLine), IniFile::MaxValueCharacters);
}

} // namespace

IniFile IniFile::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return {};
    return FromText(text.str());
}

IniFile IniFile::FromText(std::string_view text)
{
    IniFile file;
    file.encoding_ = EncodingOf(text);
    // Split before decoding: CR and LF are never part of a double-byte
    // character of code page 932.
    while (!text.empty()) {
        const auto newline = text.find('\n');
        if (newline == std::string_view::npos) {
            file.lines_.push_back(file.LineFromBytes(std::string(text), {}));
            break;
        }
        const bool crlf = newline > 0 && text[newline - 1] == '\r';
        const auto contentLength = crlf ? newline - 1 : newline;
        file.lines_.push_back(file.LineFromBytes(std::string(text.substr(0, contentLength)), crlf ? "\r\n" : "\n"));
        text.remove_prefix(newline + 1);
    }
    return file;
}

IniFile::Line IniFile::LineFromBytes(std::string bytes, std::string ending) const
{
    return {DecodeToUtf8(bytes, encoding_), std::move(bytes), std::move(ending)};
}

std::string_view IniFile::ParsedContent(std::size_t index) const
{
    std::string_view content = lines_[index].content;
    if (index == 0 && content.starts_with(Utf8ByteOrderMark))
        content.remove_prefix(Utf8ByteOrderMark.size());
    return content;
}

std::vector<std::size_t> IniFile::KeyLinesOf(std::string_view section) const
{
    std::vector<std::size_t> result;
    bool inside = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto content = ParsedContent(i);
        if (const auto name = SectionName(content)) {
            inside = EqualsIgnoringAsciiCase(*name, section);
            continue;
        }
        if (inside && ParseKeyLine(content))
            result.push_back(i);
    }
    return result;
}

std::optional<std::size_t> IniFile::FindKeyLine(std::string_view section, std::string_view key) const
{
    for (const auto i : KeyLinesOf(section)) {
        if (EqualsIgnoringAsciiCase(ParseKeyLine(ParsedContent(i))->key, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::FindSectionHeader(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(ParsedContent(i));
        if (name && EqualsIgnoringAsciiCase(*name, section))
            return i;
    }
    return std::nullopt;
}

std::size_t IniFile::InsertionPointAfter(std::size_t headerIndex) const
{
    std::size_t lastKeyLine = headerIndex;
    for (std::size_t i = headerIndex + 1; i < lines_.size(); ++i) {
        const auto content = ParsedContent(i);
        if (SectionName(content))
            break;
        if (ParseKeyLine(content))
            lastKeyLine = i;
    }
    return lastKeyLine + 1;
}

std::string IniFile::NewLine() const
{
    for (const auto& line : lines_) {
        if (!line.ending.empty())
            return line.ending;
    }
    return "\n";
}

void IniFile::InsertLine(std::size_t index, std::string content)
{
    const auto ending = NewLine();
    if (index == lines_.size() && !lines_.empty() && lines_.back().ending.empty())
        lines_.back().ending = ending;
    auto bytes = EncodeFromUtf8(content, encoding_);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), Line{std::move(content), std::move(bytes), ending});
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const
{
    const auto index = FindKeyLine(section, key);
    if (!index)
        return std::nullopt;
    const auto content = ParsedContent(*index);
    return ValueOf(content, *ParseKeyLine(content));
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto i : KeyLinesOf(section)) {
        const auto content = ParsedContent(i);
        const auto keyLine = *ParseKeyLine(content);
        result.emplace_back(std::string(keyLine.key), ValueOf(content, keyLine));
    }
    return result;
}

void IniFile::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    const auto cleanValue = WithoutLineBreaks(value);
    const auto cleanKey = WithoutLineBreaks(key);
    if (const auto index = FindKeyLine(section, cleanKey)) {
        auto& line = lines_[*index];
        const auto parsed = ParsedContent(*index);
        const auto keyLine = *ParseKeyLine(parsed);
        // Bytes that do not read back as written (blanks after the value, a
        // NUL and what follows it, a character that does not come back through
        // Unicode as it was) stay when the value does not change. A value
        // longer than a value can be is written as the part that was in use.
        if (WholeValueOf(parsed, keyLine) == cleanValue)
            return;
        const auto prefixLength = static_cast<std::size_t>(parsed.data() - line.content.data()) + keyLine.valueStart;
        // Encoded whole: the program's keys, like the blanks around "=", are
        // ASCII, whose bytes are the same in either encoding.
        line.content = line.content.substr(0, prefixLength) + cleanValue;
        line.bytes = EncodeFromUtf8(line.content, encoding_);
        return;
    }
    auto keyText = cleanKey + "=" + cleanValue;
    if (const auto header = FindSectionHeader(section)) {
        InsertLine(InsertionPointAfter(*header), std::move(keyText));
        return;
    }
    if (!lines_.empty() && !Trim(ParsedContent(lines_.size() - 1)).empty())
        InsertLine(lines_.size(), {});
    InsertLine(lines_.size(), "[" + WithoutLineBreaks(section) + "]");
    InsertLine(lines_.size(), std::move(keyText));
}

std::string IniFile::Text() const
{
    std::string text;
    for (const auto& line : lines_)
        text += line.bytes + line.ending;
    // A write-back may take out the only bytes that made the file code page
    // 932 (a number that was none); the next run would read the rest as
    // UTF-8, other characters from the same bytes.
    if (encoding_ == FileEncoding::CodePage932 && EncodingOf(text) != encoding_)
        text.insert(0, std::string(CodePage932Mark) + NewLine());
    return text;
}

bool IniFile::Save(const std::string& path, std::string& error) const
{
    return WriteFileAtomically(path, Text(), error);
}
