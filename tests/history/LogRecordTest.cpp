/*
 * Checks the text of a history record and the names of the files it goes to. A record is a fixed
 * 32-byte head of type, code, count and time stamp, followed by at most 100 bytes of text. File
 * names come from the configured log name, with its extension dropped and a leading "~/" replaced
 * by the home folder. The home folder test changes HOME for the whole process and puts it back.
 */
#include "history/LogRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const LocalTime July17 = {2007, 7, 17, 20, 39, 5};
// Type, code and count take 4, 2 and 3 digits, the stamp 19 characters; with four commas that
// makes 32 bytes.
const std::string Prefix = "0002,00,000,07/17/2007/20:39:05,";

TEST(LogRecord, TheStartUpRecordReadsAsTheExample)
{
    EXPECT_EQ(BuildLogRecordLine(lrSystem, 0, 0, July17, "System Started"), Prefix + "System Started");
}

TEST(LogRecord, TheStampIsMonthDayYearThenTime)
{
    // One after the other: a stamp made for one second is not reused for the next.
    const auto stampOf = [](const LocalTime& t) { return BuildLogRecordLine(lrSystem, 0, 0, t, "").substr(12, 19); };
    // The stamp starts at offset 12, after three fields and their commas (4+1+2+1+3+1).
    EXPECT_EQ(stampOf({2024, 1, 2, 3, 4, 5}), "01/02/2024/03:04:05");
    EXPECT_EQ(stampOf({1999, 12, 31, 23, 59, 59}), "12/31/1999/23:59:59");
    // One second earlier than the row before: a stamp kept from the last call must not be used
    // when the clock steps back.
    EXPECT_EQ(stampOf({1999, 12, 31, 23, 59, 58}), "12/31/1999/23:59:58");
    EXPECT_EQ(BuildLogRecordLine(lrSystem, 0, 0, July17, "").size(), 32u);
}

TEST(LogRecord, TheTextIsCutToOneHundredBytes)
{
    const std::string degree = "\x81\x8E";
    const std::string japanese = "\x8D\x58\x90\x56\x92\xE2\x8E\x7E";  // 更新停止
    const struct {
        const char* name;
        std::string text;
        // With 99 bytes before it, a pair would occupy bytes 100 and 101, so it goes as a whole
        // and 99 bytes remain. With 98 before it, it just fits.
        std::string kept;
    } cases[] = {
        {"150 bytes", std::string(150, 'a'), std::string(100, 'a')},
        {"exactly 100 bytes", std::string(100, 'b'), std::string(100, 'b')},
        {"empty", "", ""},
        {"Japanese", japanese, japanese},
        {"a double-byte character across the cut", std::string(99, 'c') + degree, std::string(99, 'c')},
        {"a double-byte character ending at the cut", std::string(98, 'c') + degree + "d",
         std::string(98, 'c') + degree},
        {"commas unchanged", "1.0,2.0,3.0", "1.0,2.0,3.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = BuildLogRecordLine(lrRemark, 0, 0, July17, c.text);
        EXPECT_EQ(line, "0003,00,000,07/17/2007/20:39:05," + c.kept);
        EXPECT_LE(line.size(), 132u);
    }
    EXPECT_EQ(BuildLogRecordLine(lrReceived, 0, 0, July17, std::string(150, 'a')).size(), 132u);
}

TEST(LogRecord, NumbersWiderThanTheirFieldKeepTheirLeadingDigits)
{
    const struct {
        int type, code, count;
        // Hexadecimal, padded with zeros and cut on the right: 15 becomes 00F and 0x12345 becomes
        // 1234. A negative number shows the leading digits of its two's complement, so -0x1000
        // (FFFFF000) gives FFFF.
        const char* fields;
    } cases[] = {
        {lrReceived, 2, 0, "0000,02,000"},
        {lrTextOnly, 0x1F, 0xABC, "0005,1F,ABC"},
        {0x12345, 0x123, 0x1000, "1234,12,100"},
        {-1, -2, -3, "FFFF,FF,FFF"},
        {-0x1000, 0x7F, 15, "FFFF,7F,00F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(BuildLogRecordLine(c.type, c.code, c.count, July17, "x"),
                  std::string(c.fields) + ",07/17/2007/20:39:05,x");
    }
}

TEST(LogRecord, TheBaseNameDropsTheExtensionOfTheFileNameOnly)
{
    const struct {
        const char* logFileName;
        // A dot in a folder name is left alone, and of several dots in the file name the last one
        // counts.
        const char* baseName;
    } cases[] = {
        {"/logs/press.txt", "/logs/press"},
        {"/logs/press", "/logs/press"},
        {"/logs/press.log", "/logs/press"},
        {"/logs/press.tar.gz", "/logs/press.tar"},
        {"/logs/v1.2/press", "/logs/v1.2/press"},
        {"/logs/v1.2/press.txt", "/logs/v1.2/press"},
        {"press.txt", "press"},
        {"press", "press"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logFileName);
        EXPECT_EQ(HistoryBaseName(c.logFileName), c.baseName);
    }
    EXPECT_EQ(HistoryFileName("/logs/press"), "/logs/press.Log");
    EXPECT_EQ(OldHistoryFileName("/logs/press"), "/logs/press.OLD");
}

TEST(LogRecord, ANameBeginningWithTildeSlashIsInTheHomeFolder)
{
    const struct {
        const char* home;  // nullptr: not set
        const char* logFileName;
        const char* baseName;
    } cases[] = {
        {"/home/op", "~/press/press1.log", "/home/op/press/press1"},
        {"/var/lib/quenmark", "~/press1", "/var/lib/quenmark/press1"},
        {"/home/op", "~op/press1.log", "~op/press1"},
        {"/home/op", "/logs/~/press1.log", "/logs/~/press1"},
        {"", "~/press1.log", "~/press1"},
        {nullptr, "~/press1.log", "~/press1"},
    };
    const char* saved = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string kept = saved ? saved : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logFileName);
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(HistoryBaseName(c.logFileName), c.baseName);
    }
    // If HOME was not set at the start, nothing is needed: the last row has just unset it.
    if (saved)
        setenv("HOME", kept.c_str(), 1);
}

}  // namespace
