// The settings file as the program uses it: read at start, the eleven keys
// written back at exit. Input: the file's bytes. Reading the written file
// gives the values that were read, writing it back once more changes no byte,
// and every line the program does not write is kept, in order.
#include "FuzzCheck.h"

#include "settings/IniFile.h"
#include "settings/Settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string SettingsFolder = "/settings-folder";

const std::array<std::string, 11> WrittenKeys = {"FormCaption", "LogName", "Comm",           "BPS",
                                                 "RDD",         "VIEW",    "RDM",            "diffentDataOnly",
                                                 "FileSizeCheck", "CSV-DATA", "Data_Log"};
const std::array<std::string, 4> WrittenSections = {"[SYSTEM]", "[LogFile]", "[Port]", "[Debug]"};

WrittenSettings WhatTheProgramWrites(const Settings& s)
{
    return {s.FormCaption, s.LogName, s.Comm, s.BPS, s.RDD, s.VIEW, s.RDM, s.diffentDataOnly, s.FileSizeCheck,
            s.CsvData, s.Data_Log};
}

std::string SavedAndWrittenBack(std::string_view text)
{
    IniFile file = IniFile::FromText(text);
    WriteBackSettings(file, WhatTheProgramWrites(ReadSettings(file, SettingsFolder)));
    return file.Text();
}

// Every setting the program reads: a key added to Settings belongs here too.
void CheckSameValues(const Settings& before, const Settings& after)
{
    FUZZ_CHECK(after.FormCaption == before.FormCaption && after.LogName == before.LogName);
    FUZZ_CHECK(after.Comm == before.Comm && after.BPS == before.BPS);
    FUZZ_CHECK(after.RDD == before.RDD && after.VIEW == before.VIEW && after.RDM == before.RDM);
    FUZZ_CHECK(after.diffentDataOnly == before.diffentDataOnly && after.FileSizeCheck == before.FileSizeCheck);
    FUZZ_CHECK(after.CsvData == before.CsvData && after.Data_Log == before.Data_Log);
    FUZZ_CHECK(after.Auto_Start == before.Auto_Start && after.No_Close == before.No_Close);
    FUZZ_CHECK(after.PORT_SELECT == before.PORT_SELECT && after.Report == before.Report);
    FUZZ_CHECK(after.NOTE_FUNCTION == before.NOTE_FUNCTION && after.DEBUG_FUNCTION == before.DEBUG_FUNCTION);
    FUZZ_CHECK(after.AutoReopen == before.AutoReopen && after.AlarmRecords == before.AlarmRecords);
    FUZZ_CHECK(after.SilenceSeconds == before.SilenceSeconds);
    FUZZ_CHECK(after.Devices.entries() == before.Devices.entries());
    FUZZ_CHECK(after.Csv.Scale == before.Csv.Scale);
    FUZZ_CHECK(after.Csv.Offset5 == before.Csv.Offset5 && after.Csv.Offset6 == before.Csv.Offset6);
}

// Lines with their line feed; a last line without one as it is.
std::vector<std::string> LinesOf(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size() - 1) + 1;
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

std::string WithoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// A line that may carry one of the written keys, in whatever section: the
// program may change it. Generous on purpose, so the check needs no parser.
bool MayCarryWrittenKey(const std::string& line)
{
    std::string key = line.substr(0, line.find('='));
    if (key.starts_with("\xEF\xBB\xBF"))
        key.erase(0, 3);
    const auto first = key.find_first_not_of(" \t\r");
    if (first == std::string::npos || line.find('=') == std::string::npos)
        return false;
    key = key.substr(first, key.find_last_not_of(" \t\r") - first + 1);
    return std::any_of(WrittenKeys.begin(), WrittenKeys.end(), [&](const auto& k) { return EqualIgnoringCase(k, key); });
}

// What the write-back may add: a key line it writes, a section it writes, a
// blank line before that section, the mark that keeps a code page 932 file one.
bool MayBeAdded(const std::string& line)
{
    const std::string content = WithoutLineEnd(line);
    if (content.empty() || content == CodePage932Mark)
        return true;
    if (std::find(WrittenSections.begin(), WrittenSections.end(), content) != WrittenSections.end())
        return true;
    return std::any_of(WrittenKeys.begin(), WrittenKeys.end(), [&](const auto& k) { return content.starts_with(k + "="); });
}

// The last line may have gained the line end it lacked.
bool SameLine(const std::string& original, const std::string& saved)
{
    return saved == original
           || (!original.ends_with('\n') && (saved == original + "\n" || saved == original + "\r\n"));
}

void CheckForeignLinesKept(std::string_view original, std::string_view saved)
{
    const auto originalLines = LinesOf(original);
    const auto savedLines = LinesOf(saved);
    std::vector<bool> matched(savedLines.size(), false);
    std::size_t next = 0;
    for (const auto& line : originalLines) {
        if (MayCarryWrittenKey(line))
            continue;
        while (next < savedLines.size() && !SameLine(line, savedLines[next]))
            ++next;
        FUZZ_CHECK(next < savedLines.size());
        matched[next++] = true;
    }
    for (std::size_t i = 0; i < savedLines.size(); ++i)
        FUZZ_CHECK(matched[i] || MayBeAdded(savedLines[i]) || MayCarryWrittenKey(savedLines[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view original(reinterpret_cast<const char*>(data), size);
    const Settings read = ReadSettings(IniFile::FromText(original), SettingsFolder);
    const std::string saved = SavedAndWrittenBack(original);
    const Settings readAgain = ReadSettings(IniFile::FromText(saved), SettingsFolder);
    CheckSameValues(read, readAgain);
    FUZZ_CHECK(SavedAndWrittenBack(saved) == saved);
    CheckForeignLinesKept(original, saved);
    return 0;
}
