/*
 * Pins down how IniFile reads and edits settings text without disturbing what it does not change.
 * Load and FromText take in the bytes, Value and Entries look keys up, SetValue edits one line or
 * adds one, and Text or Save give the result back. Reading decodes UTF-8 or code page 932, drops
 * carriage returns, stops at a NUL, trims and cuts at 2047 characters, yet lines that are not
 * edited keep their bytes. The Save tests work on real files in a TemporaryFolder.
 */
#include "settings/IniFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using Entry = std::pair<std::string, std::string>;

namespace {

// Sorted because a directory iterator gives its entries in no fixed order. The Save tests compare
// the whole listing, so a leftover temporary file would fail them.
std::vector<std::string> FolderContents(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

} // namespace

TEST(IniFile, MissingOrUnreadableFileLoadsAsAnEmptyOne)
{
    TemporaryFolder folder;
    // The second path is the folder itself, which exists but cannot be read as a file.
    for (const auto& path : {folder.File("absent.ini"), folder.Path()}) {
        SCOPED_TRACE(path);
        const auto file = IniFile::Load(path);
        EXPECT_EQ(file.Text(), "");
        EXPECT_EQ(file.Value("SYSTEM", "FormCaption"), std::nullopt);
    }
}

TEST(IniFile, SectionAndKeyNamesMatchRegardlessOfCaseAndValuesAreTrimmed)
{
    const auto file = IniFile::FromText("[system]\n  formCAPTION  =  Press line 2 \t\n[PORT]\nCOMM=5\n");
    EXPECT_EQ(file.Value("SYSTEM", "FormCaption"), "Press line 2");
    EXPECT_EQ(file.Value("Port", "Comm"), "5");
    EXPECT_EQ(file.Value("Port", "BPS"), std::nullopt);
    EXPECT_EQ(file.Value("Debug", "Comm"), std::nullopt);
}

TEST(IniFile, CommentsKeylessLinesAndLinesBeforeAnySectionAreNotKeys)
{
    const auto file = IniFile::FromText("Orphan=1\n[Port]\n; Comm=7\n# BPS=3\njust text\n=novalue\nComm=2\n");
    EXPECT_EQ(file.Entries("Port"), (std::vector<Entry>{{"Comm", "2"}}));
    EXPECT_EQ(file.Value("", "Orphan"), std::nullopt);
}

TEST(IniFile, FirstOccurrenceOfARepeatedKeyOrSectionCounts)
{
    auto file = IniFile::FromText("[Port]\nComm=1\nComm=2\n[Port]\nBPS=4\nComm=3\n");
    EXPECT_EQ(file.Value("Port", "Comm"), "1");
    EXPECT_EQ(file.Value("Port", "BPS"), "4");
    // The write has to hit the occurrence that reading uses; changing the second Comm would leave
    // Value at 1. BPS shows that a repeated section still adds the keys the first one lacks.
    file.SetValue("Port", "Comm", "9");
    EXPECT_EQ(file.Text(), "[Port]\nComm=9\nComm=2\n[Port]\nBPS=4\nComm=3\n");
}

TEST(IniFile, EntriesComeInFileOrder)
{
    const auto file = IniFile::FromText("[Devices]\nCOM9=/dev/b\nCOM2 = a\n[Other]\nx=1\n");
    EXPECT_EQ(file.Entries("devices"), (std::vector<Entry>{{"COM9", "/dev/b"}, {"COM2", "a"}}));
    EXPECT_TRUE(file.Entries("Missing").empty());
}

TEST(IniFile, ALeadingByteOrderMarkDoesNotHideTheFirstSectionAndSurvivesAWrite)
{
    auto file = IniFile::FromText("\xEF\xBB\xBF[SYSTEM]\nFormCaption=A\n");
    EXPECT_EQ(file.Value("SYSTEM", "FormCaption"), "A");
    file.SetValue("SYSTEM", "FormCaption", "B");
    EXPECT_EQ(file.Text(), "\xEF\xBB\xBF[SYSTEM]\nFormCaption=B\n");
}

TEST(IniFile, LongValuesAreCutTo2047CharactersNeverHalfACharacter)
{
    const std::string euro = "\xE2\x82\xAC";
    // The limit counts characters, not bytes: 2046 letters plus one three-byte euro sign make 2047
    // characters in 2049 bytes, and the other two signs are dropped whole.
    std::string mixed(2046, 'a');
    mixed += euro + euro + euro;
    std::string twoByte;
    for (int i = 0; i < 3000; ++i)
        twoByte += "\xC3\xA9";
    struct Case {
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {std::string(3000, 'x'), std::string(2047, 'x')},
        {std::string(2047, 'x'), std::string(2047, 'x')},
        {twoByte, twoByte.substr(0, 2 * 2047)},
        {mixed, std::string(2046, 'a') + euro},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.size());
        const auto file = IniFile::FromText("[LogFile]\nLogName=" + c.value + "\n");
        EXPECT_EQ(file.Value("LogFile", "LogName"), c.expected);
        EXPECT_EQ(file.Entries("LogFile").at(0).second, c.expected);
    }
}

TEST(IniFile, SetValueReplacesInPlaceKeepingKeySpellingSpacingAndLineEnding)
{
    auto file = IniFile::FromText("[port]\r\n  comm = 3\r\nBPS=1\r\n");
    file.SetValue("Port", "Comm", "12");
    EXPECT_EQ(file.Text(), "[port]\r\n  comm = 12\r\nBPS=1\r\n");
}

TEST(IniFile, MissingKeyGoesAfterTheSectionsLastKeyBeforeItsTrailingBlankLines)
{
    // z goes straight after x=1, not at the end of section A, so the note above [B] stays next to
    // the header it describes. w lands before both blank lines at the end.
    auto file = IniFile::FromText("[A]\nx=1\n; note on B\n\n[B]\ny=2\n\n\n");
    file.SetValue("A", "z", "3");
    file.SetValue("B", "w", "4");
    EXPECT_EQ(file.Text(), "[A]\nx=1\nz=3\n; note on B\n\n[B]\ny=2\nw=4\n\n\n");
}

TEST(IniFile, MissingKeyInASectionWithoutKeysGoesRightAfterItsHeader)
{
    auto file = IniFile::FromText("[A]\n\n[B]\n");
    file.SetValue("a", "k", "v");
    EXPECT_EQ(file.Text(), "[A]\nk=v\n\n[B]\n");
}

TEST(IniFile, MissingSectionIsAppendedAfterABlankLineUsingTheFilesLineEnding)
{
    struct Case {
        std::string before;
        std::string after;
    };
    // An empty file gets no blank line in front and takes a plain LF. In the third case the last
    // line has no line end, so one is added before the blank line; in the fourth the blank line is
    // already there and is not doubled.
    const Case cases[] = {
        {"", "[Port]\nComm=1\n"},
        {"[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n\r\n[Port]\r\nComm=1\r\n"},
        {"[A]\nx=1", "[A]\nx=1\n\n[Port]\nComm=1\n"},
        {"[A]\nx=1\n\n", "[A]\nx=1\n\n[Port]\nComm=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        auto file = IniFile::FromText(c.before);
        file.SetValue("Port", "Comm", "1");
        EXPECT_EQ(file.Text(), c.after);
    }
}

TEST(IniFile, AValueCannotBreakTheFileIntoExtraLines)
{
    auto file = IniFile::FromText("[LogFile]\nLogName=a\n");
    // The line breaks are removed and nothing takes their place, so [Port] and Comm=9 become part
    // of the log name on one line.
    file.SetValue("LogFile", "LogName", "/tmp/x\n[Port]\r\nComm=9");
    EXPECT_EQ(file.Text(), "[LogFile]\nLogName=/tmp/x[Port]Comm=9\n");
    EXPECT_EQ(file.Value("Port", "Comm"), std::nullopt);
}

// A CR inside a value can only come from another editor; the value in use
// must be the one written back, or two runs would use two values.
TEST(IniFile, ACarriageReturnInsideAValueIsDroppedOnReadingAsOnWriting)
{
    const std::string text = "[LogFile]\r\nLogName=s\rd\r\nOther= a\r\r b \r\n";
    auto file = IniFile::FromText(text);
    EXPECT_EQ(file.Value("LogFile", "LogName"), "sd");
    EXPECT_EQ(file.Entries("LogFile"), (std::vector<Entry>{{"LogName", "sd"}, {"Other", "a b"}}));
    // The value read is sd, while the bytes in the file are s, CR, d. Setting what is already in
    // use keeps the original bytes.
    file.SetValue("LogFile", "LogName", *file.Value("LogFile", "LogName"));
    EXPECT_EQ(file.Text(), text);
}

TEST(IniFile, TextRoundTripsByteForByte)
{
    // CRLF and LF are mixed, one line has no key, one header is indented and the last line has no
    // end, so a writer that normalised any of these would show.
    const std::string text = "; head\r\n\r\n[A]\r\nk = v ; not a comment\r\nlone\n\t[B] trailing\nx=1";
    EXPECT_EQ(IniFile::FromText(text).Text(), text);
}

// Code page 932 bytes of the texts below; "ソ" and "表" end in 0x5C and "ゾ"
// in 0x5D, which a byte-wise reading would take for "\" and "]".
const std::string Cp932Caption = "\x83\x76\x83\x8C\x83\x58\x82\x50\x8D\x86\x83\x89\x83\x43\x83\x93"; // プレス１号ライン
const std::string Cp932Trails = "\x83\x5C\x95\x5C\x83\x5D";                                      // ソ表ゾ
const std::string Cp932Path = "/data/\x83\x8D\x83\x4F.log";                                      // /data/ログ.log
const std::string Cp932NewCaption = "\x91\xE6\x82\x51\x83\x89\x83\x43\x83\x93";                  // 第２ライン
// Bytes that do not come back as they were through Unicode: an IBM extension
// character in its NEC-selected place, a byte that is no character at all.
const std::string Cp932Foreign = "\xED\x40 \x80";

TEST(IniFile, AFileThatIsNotUtf8IsReadAsCodePage932)
{
    // The second header ends in 0x83 0x5D 0x5D: the first 0x5D is the second byte of the last
    // character, and only the next one closes the section name.
    const auto file = IniFile::FromText("[SYSTEM]\r\nFormCaption=" + Cp932Caption + "\r\n[" + Cp932Trails
                                        + "]\r\nk=1\r\n[Devices]\r\nCOM1=" + Cp932Path + "\r\nCOM2=" + Cp932Trails
                                        + "\r\n");
    EXPECT_EQ(file.Value("SYSTEM", "FormCaption"), "プレス１号ライン");
    EXPECT_EQ(file.Value("ソ表ゾ", "k"), "1");
    EXPECT_EQ(file.Entries("Devices"), (std::vector<Entry>{{"COM1", "/data/ログ.log"}, {"COM2", "ソ表ゾ"}}));
}

TEST(IniFile, ACodePage932FileIsWrittenBackInCodePage932AndOtherBytesStayAsTheyWere)
{
    // The foreign bytes would change if the whole text were decoded and encoded again, so only new
    // values may be encoded and all other bytes must be carried over.
    const std::string untouched = "; " + Cp932Foreign + "\r\n[SYSTEM]\r\n";
    auto file = IniFile::FromText(untouched + "FormCaption = " + Cp932Caption + "\r\nNote=" + Cp932Foreign + "\r\n");
    file.SetValue("SYSTEM", "FormCaption", "第２ライン");
    file.SetValue("LogFile", "LogName", "/data/ログ.log");
    EXPECT_EQ(file.Text(), untouched + "FormCaption = " + Cp932NewCaption + "\r\nNote=" + Cp932Foreign
                               + "\r\n\r\n[LogFile]\r\nLogName=" + Cp932Path + "\r\n");
}

TEST(IniFile, AUtf8FileStaysUtf8)
{
    auto file = IniFile::FromText("[SYSTEM]\nFormCaption=プレス\n");
    file.SetValue("LogFile", "LogName", "/data/ログ.log");
    EXPECT_EQ(file.Text(), "[SYSTEM]\nFormCaption=プレス\n\n[LogFile]\nLogName=/data/ログ.log\n");
}

// "\xC3\xA9" reads "ﾃｩ" in code page 932 and "é" in UTF-8; "\x83\x65" (テ) is
// no UTF-8 at all.
TEST(IniFile, ACodePage932FileStaysOneWhenAWriteTakesOutItsOnlyBytesThatAreNoUtf8)
{
    // Here the value of Comm alone shows that the file is code page 932. Once it is 0, the
    // remaining bytes are valid UTF-8 and the next load would read é, so the write puts
    // CodePage932Mark on a line of its own at the top.
    auto file = IniFile::FromText("[SYSTEM]\r\nFormCaption=\xC3\xA9\r\n[Port]\r\nComm=\x83\x65\r\n");
    EXPECT_EQ(file.Value("SYSTEM", "FormCaption"), "ﾃｩ");
    file.SetValue("Port", "Comm", "0");
    const std::string written = file.Text();
    EXPECT_EQ(written, std::string(CodePage932Mark) + "\r\n[SYSTEM]\r\nFormCaption=\xC3\xA9\r\n[Port]\r\nComm=0\r\n");

    // The mark has to work on loading, and a second write must not add another.
    auto again = IniFile::FromText(written);
    EXPECT_EQ(again.Value("SYSTEM", "FormCaption"), "ﾃｩ");
    again.SetValue("Port", "Comm", "0");
    EXPECT_EQ(again.Text(), written) << "marked once";
}

TEST(IniFile, AByteOrderMarkMakesTheFileUtf8AndNeverHidesTheFirstSection)
{
    // 0x83 0x65 is not valid UTF-8 and would otherwise select code page 932; the byte order mark
    // outranks it.
    auto file = IniFile::FromText("\xEF\xBB\xBF[SYSTEM]\nFormCaption=A\n[Port]\nComm=\x83\x65\n");
    EXPECT_EQ(file.Value("SYSTEM", "FormCaption"), "A");
    file.SetValue("Port", "Comm", "0");
    EXPECT_EQ(file.Text(), "\xEF\xBB\xBF[SYSTEM]\nFormCaption=A\n[Port]\nComm=0\n");
}

TEST(IniFile, WritingTheValueThatIsReadLeavesTheLineAsItWas)
{
    // The lengths are passed because a string built from a plain literal would stop at the first
    // NUL: k=v, the NUL and tail make 8 bytes.
    const std::string lines[] = {
        "k = v \t",                    // blanks after the value
        std::string("k=v\0tail", 8),   // a value ends at a NUL
        std::string("k=\0", 3),        // an empty value before a NUL
        "k=" + Cp932Foreign,           // code page 932 that does not come back
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.substr(0, 12));
        const std::string text = "[A]\r\n" + line + "\r\n";
        auto file = IniFile::FromText(text);
        // For SetValue an equal value means no edit here, so trailing blanks, the text after a NUL
        // and foreign bytes stay in place.
        file.SetValue("A", "k", *file.Value("A", "k"));
        EXPECT_EQ(file.Text(), text);
    }
    EXPECT_EQ(IniFile::FromText(std::string("[A]\nk=v\0tail\n", 14)).Value("A", "k"), "v");
}

TEST(IniFile, AValueLongerThanAValueCanBeIsWrittenBackAsTheValueInUse)
{
    const std::string tail = "\r\n[B]\r\nk=" + std::string(2100, 'y') + "\r\n";
    auto file = IniFile::FromText("[A]\r\nk = " + std::string(2100, 'x') + tail);
    // The value equals the one read, yet the line is rewritten: 2100 characters shrink to the 2047
    // in use, unlike trailing blanks and NUL tails, which stay.
    file.SetValue("A", "k", *file.Value("A", "k"));
    EXPECT_EQ(file.Text(), "[A]\r\nk = " + std::string(2047, 'x') + tail) << "other long values stay as they are";
}

TEST(IniFile, SaveCreatesTheFileAndLeavesNoTemporaryBehind)
{
    TemporaryFolder folder;
    auto file = IniFile::FromText("[SYSTEM]\nFormCaption=\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xB9\n");
    std::string error;
    ASSERT_TRUE(file.Save(folder.File("q.ini"), error)) << error;
    EXPECT_EQ(TemporaryFolder::Read(folder.File("q.ini")), file.Text());
    EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"q.ini"});
    EXPECT_EQ(IniFile::Load(folder.File("q.ini")).Value("system", "formcaption"), "\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xB9");
}

TEST(IniFile, SaveReplacesAnExistingFileKeepingItsPermissionBits)
{
    TemporaryFolder folder;
    const auto path = folder.File("q.ini");
    TemporaryFolder::Write(path, "[Port]\nComm=1\n");
    // These bits, 0640, differ from what a newly created file commonly gets, so the check below
    // fails if they are not carried over.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    auto file = IniFile::Load(path);
    file.SetValue("Port", "Comm", "2");
    std::string error;
    ASSERT_TRUE(file.Save(path, error)) << error;
    EXPECT_EQ(TemporaryFolder::Read(path), "[Port]\nComm=2\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"q.ini"});
}

TEST(IniFile, SaveThroughASymbolicLinkReplacesTheFileItPointsTo)
{
    TemporaryFolder folder;
    fs::create_directory(folder.File("real"));
    TemporaryFolder::Write(folder.File("real/q.ini"), "[Port]\nComm=1\n");
    fs::create_symlink("real/q.ini", folder.File("link.ini"));
    std::string error;
    ASSERT_TRUE(IniFile::FromText("[Port]\nComm=5\n").Save(folder.File("link.ini"), error)) << error;
    // is_symlink looks at the link itself; a save that replaced the given path would turn it into
    // an ordinary file and leave real/q.ini old.
    EXPECT_TRUE(fs::is_symlink(folder.File("link.ini")));
    EXPECT_EQ(TemporaryFolder::Read(folder.File("real/q.ini")), "[Port]\nComm=5\n");
}

TEST(IniFile, SaveFailsWithAReasonAndKeepsTheOldFileWhenFileOrFolderCannotBeWritten)
{
    struct Case {
        const char* name;
        fs::perms filePermissions;
        fs::perms folderPermissions;
        const char* reasonPart;
    };
    // A writable folder alone would let the read-only file be replaced by a rename, so the file's
    // own bits have to count. In the second case the file may be written, but nothing can be
    // created in or moved into its folder.
    const Case cases[] = {
        {"read-only file", fs::perms::owner_read | fs::perms::group_read, fs::perms::owner_all, "read-only"},
        {"read-only folder", fs::perms::owner_read | fs::perms::owner_write,
         fs::perms::owner_read | fs::perms::owner_exec, "read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const auto path = folder.File("q.ini");
        TemporaryFolder::Write(path, "[Port]\nComm=1\n");
        fs::permissions(path, c.filePermissions);
        fs::permissions(folder.Path(), c.folderPermissions);
        std::string error;
        EXPECT_FALSE(IniFile::FromText("[Port]\nComm=2\n").Save(path, error));
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
        EXPECT_EQ(TemporaryFolder::Read(path), "[Port]\nComm=1\n");
        EXPECT_EQ(FolderContents(folder.Path()), std::vector<std::string>{"q.ini"});
    }
}

TEST(IniFile, SaveIntoAMissingFolderFailsWithAReason)
{
    TemporaryFolder folder;
    std::string error;
    EXPECT_FALSE(IniFile::FromText("[Port]\nComm=2\n").Save(folder.File("missing/q.ini"), error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(folder.File("missing")));
}
