/*
 * Checks the way from settings text to a Settings value and back. ReadSettings takes an IniFile
 * and the folder that relative paths start from; WriteBackSettings puts eleven values into an
 * IniFile, and the other keys are only read. The exit tests load the file again, write back and
 * save, then compare the text on disk. ParseProfileInt, ParseTenThousandths, CommInRange and the
 * two functions that choose the settings path are also called directly, mostly through tables of
 * cases.
 */
#include "settings/Settings.h"
#include "settings/SettingsLocation.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

Settings ReadText(const std::string& text, const std::string& folder = "/etc/quenmark")
{
    return ReadSettings(IniFile::FromText(text), folder);
}

// Caption, log name, port and speed differ from the defaults. The switches, in the order used
// below, alternate between false and true, so a mix-up of two neighbours shows, and the four false
// ones differ from their default of true.
WrittenSettings SampleWrittenSettings()
{
    WrittenSettings values;
    values.FormCaption = "Line 4";
    values.LogName = "/var/log/press.log";
    values.Comm = 7;
    values.BPS = 5;
    values.RDD = false;
    values.VIEW = true;
    values.RDM = false;
    values.diffentDataOnly = true;
    values.FileSizeCheck = false;
    values.CsvData = true;
    values.Data_Log = false;
    return values;
}

WrittenSettings WrittenFrom(const Settings& s)
{
    // The values are matched to members by position. Seven of them are bool, so swapping two would
    // compile and write them under each other's keys.
    return {s.FormCaption, s.LogName,         s.Comm,          s.BPS,     s.RDD,     s.VIEW,
            s.RDM,         s.diffentDataOnly, s.FileSizeCheck, s.CsvData, s.Data_Log};
}

// What the program does at exit: the file read again, the eleven keys written
// back, the file saved.
void SaveAtExit(const std::string& path, const WrittenSettings& values)
{
    auto file = IniFile::Load(path);
    WriteBackSettings(file, values);
    std::string error;
    ASSERT_TRUE(file.Save(path, error)) << error;
}

// A settings file with the eleven keys that are written back; `caption` and
// `logName` are bytes as they stand in the file.
std::string FileWithEveryWrittenKey(const std::string& caption, const std::string& logName, int comm = 3)
{
    // All eleven keys are present, so a write back has nothing to add and the file keeps its
    // layout. That lets a test build the expected text with the same function and other values.
    return "[SYSTEM]\r\nFormCaption=" + caption + "\r\nVIEW=1\r\nCSV-DATA=1\r\n"
           "[LogFile]\r\nLogName=" + logName + "\r\ndiffentDataOnly=1\r\nFileSizeCheck=1\r\nData_Log=1\r\n"
           "[Port]\r\nComm=" + std::to_string(comm) + "\r\nBPS=1\r\n[Debug]\r\nRDD=1\r\nRDM=1\r\n";
}

// Code page 932: プレス１号ライン, /data/ログ.log, and a comment with a character
// that does not come back through Unicode as it was (an IBM extension in its
// NEC-selected place).
const std::string Cp932Caption = "\x83\x76\x83\x8C\x83\x58\x82\x50\x8D\x86\x83\x89\x83\x43\x83\x93";
const std::string Cp932LogName = "/data/\x83\x8D\x83\x4F.log";
const std::string Cp932Comment = "; \xED\x40\r\n";

} // namespace

TEST(Settings, NoSettingsFileGivesEveryDefault)
{
    TemporaryFolder folder;
    const auto s = ReadSettings(IniFile::Load(folder.File("quenmark.ini")), folder.Path());
    EXPECT_EQ(s.FormCaption, "Quenmark QV 1.0");
    EXPECT_EQ(s.Comm, 0);
    EXPECT_EQ(s.BPS, 1);
    EXPECT_EQ(s.LogName, "");
    // These seven switches are the ones written back, and they default to on; the six below are
    // only read and default to off.
    EXPECT_TRUE(s.RDD && s.VIEW && s.RDM && s.diffentDataOnly && s.FileSizeCheck && s.CsvData && s.Data_Log);
    EXPECT_FALSE(s.Auto_Start || s.No_Close || s.PORT_SELECT || s.Report || s.NOTE_FUNCTION || s.DEBUG_FUNCTION);
    EXPECT_TRUE(s.AutoReopen);
    EXPECT_EQ(s.SilenceSeconds, 5);
    EXPECT_TRUE(s.AlarmRecords);
    EXPECT_TRUE(s.Devices.entries().empty());
    EXPECT_EQ(s.Csv.Scale, (std::array<std::int64_t, 7>{}));
    EXPECT_EQ(s.Csv.Offset5, 0);
    EXPECT_EQ(s.Csv.Offset6, 0);
}

TEST(Settings, WriteBackOnAMissingFileCreatesExactlyTheElevenKeysAndNoSwitches)
{
    TemporaryFolder folder;
    const auto path = folder.File("quenmark.ini");
    auto file = IniFile::Load(path);
    const Settings defaults;
    WriteBackSettings(file, {defaults.FormCaption, defaults.LogName, defaults.Comm, defaults.BPS, defaults.RDD,
                             defaults.VIEW, defaults.RDM, defaults.diffentDataOnly, defaults.FileSizeCheck,
                             defaults.CsvData, defaults.Data_Log});
    std::string error;
    ASSERT_TRUE(file.Save(path, error)) << error;
    // Missing sections are appended in the order of writing, each after the first with a blank
    // line before it. An absent file has no line ending to copy, so LF is used. Switches such as
    // Report or PORT_SELECT must not turn up, since only the eleven keys are written.
    EXPECT_EQ(TemporaryFolder::Read(path),
              "[SYSTEM]\nFormCaption=Quenmark QV 1.0\nVIEW=1\nCSV-DATA=1\n"
              "\n[LogFile]\nLogName=\ndiffentDataOnly=1\nFileSizeCheck=1\nData_Log=1\n"
              "\n[Port]\nComm=0\nBPS=1\n"
              "\n[Debug]\nRDD=1\nRDM=1\n");
}

TEST(Settings, WrittenValuesReadBackAsWritten)
{
    IniFile file;
    const auto values = SampleWrittenSettings();
    WriteBackSettings(file, values);
    const auto s = ReadSettings(file, "/");
    EXPECT_EQ(s.FormCaption, values.FormCaption);
    EXPECT_EQ(s.LogName, values.LogName);
    EXPECT_EQ(s.Comm, 7);
    EXPECT_EQ(s.BPS, 5);
    EXPECT_EQ((std::array{s.RDD, s.VIEW, s.RDM, s.diffentDataOnly, s.FileSizeCheck, s.CsvData, s.Data_Log}),
              (std::array{false, true, false, true, false, true, false}));
}

TEST(Settings, WriteBackKeepsEverythingElseByteForByte)
{
    const std::string before =
        "; Quenmark settings, line 4\r\n"
        "\r\n"
        "[SYSTEM]\r\n"
        "FormCaption = Old caption\r\n"
        "PORT_SELECT=1\r\n"
        "NOTE_FUNCTION=1\r\n"
        "\r\n"
        "[Maintenance]\r\n"
        "; who to call\r\n"
        "Contact=Plant office\r\n"
        "\r\n"
        "[Port]\r\n"
        "Comm=3\r\n"
        "BPS=5\r\n"
        "\r\n"
        "[LogFile]\r\n"
        "LogName=/data/old.log\r\n"
        "No_Close=1\r\n";
    // FormCaption keeps its spaces around the equals sign. VIEW and CSV-DATA follow NOTE_FUNCTION,
    // the last key of [SYSTEM], before the blank line. BPS is 5 in both, so its line is the same,
    // and the missing [Debug] goes to the end.
    const std::string after =
        "; Quenmark settings, line 4\r\n"
        "\r\n"
        "[SYSTEM]\r\n"
        "FormCaption = Line 4\r\n"
        "PORT_SELECT=1\r\n"
        "NOTE_FUNCTION=1\r\n"
        "VIEW=1\r\n"
        "CSV-DATA=1\r\n"
        "\r\n"
        "[Maintenance]\r\n"
        "; who to call\r\n"
        "Contact=Plant office\r\n"
        "\r\n"
        "[Port]\r\n"
        "Comm=7\r\n"
        "BPS=5\r\n"
        "\r\n"
        "[LogFile]\r\n"
        "LogName=/var/log/press.log\r\n"
        "No_Close=1\r\n"
        "diffentDataOnly=1\r\n"
        "FileSizeCheck=0\r\n"
        "Data_Log=0\r\n"
        "\r\n"
        "[Debug]\r\n"
        "RDD=0\r\n"
        "RDM=0\r\n";
    TemporaryFolder folder;
    const auto path = folder.File("quenmark.ini");
    TemporaryFolder::Write(path, before);
    auto file = IniFile::Load(path);
    WriteBackSettings(file, SampleWrittenSettings());
    std::string error;
    ASSERT_TRUE(file.Save(path, error)) << error;
    EXPECT_EQ(TemporaryFolder::Read(path), after);
}

TEST(Settings, AFileOfTheWindowsProgramIsReadAsCodePage932AndOnlyChangedValuesAreRewritten)
{
    TemporaryFolder folder;
    const auto path = folder.File("quenmark.ini");
    // The comment holds a character that would come back as other bytes, so comparing the whole
    // file shows whether anything beyond the edited values was encoded again.
    const auto before = Cp932Comment + FileWithEveryWrittenKey(Cp932Caption, Cp932LogName);
    TemporaryFolder::Write(path, before);

    const auto s = ReadSettings(IniFile::Load(path), folder.Path());
    EXPECT_EQ(s.FormCaption, "プレス１号ライン");
    EXPECT_EQ(s.LogName, "/data/ログ.log");

    auto values = WrittenFrom(s);
    SaveAtExit(path, values);
    EXPECT_EQ(TemporaryFolder::Read(path), before);

    values.Comm = 4;
    values.LogName = "/data/ログ2.log";
    SaveAtExit(path, values);
    // The literal is split after \x4F because a hexadecimal escape takes in every hexadecimal
    // digit that follows and would swallow the 2.
    EXPECT_EQ(TemporaryFolder::Read(path),
              Cp932Comment + FileWithEveryWrittenKey(Cp932Caption, "/data/\x83\x8D\x83\x4F" "2.log", 4));
}

TEST(Settings, ExitAfterExitLeavesTheFileAsItWasWhenNothingChanged)
{
    struct Case {
        const char* what;
        std::string caption;
        std::string logName;
    };
    const Case cases[] = {
        {"UTF-8", "プレス", "/data/ログ.log"},
        {"code page 932", Cp932Caption, Cp932LogName},
        {"NUL after blanks", std::string("Line 4 \0", 8), "/data/a.log"},
        {"NUL inside", "Line 4", std::string("/data/a\0b.log", 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const auto path = folder.File("quenmark.ini");
        const auto before = FileWithEveryWrittenKey(c.caption, c.logName);
        TemporaryFolder::Write(path, before);
        // A second round catches a change that builds up, as each exit reads what the one before
        // it wrote.
        for (int exit = 1; exit <= 2; ++exit) {
            SCOPED_TRACE(exit);
            SaveAtExit(path, WrittenFrom(ReadSettings(IniFile::Load(path), folder.Path())));
            EXPECT_EQ(TemporaryFolder::Read(path), before);
        }
    }
}

TEST(Settings, SpeedIndexOutsideTheGroupIsReadAsWritten)
{
    // Reading does not clamp or replace the index, so code that uses BPS has to check the range
    // itself.
    EXPECT_EQ(ReadText("[Port]\nBPS=9\n").BPS, 9);
    EXPECT_EQ(ReadText("[Port]\nBPS=-3\n").BPS, -3);
}

TEST(Settings, SwitchIsTrueForAnyNonZeroNumberAndTheDefaultForAWord)
{
    struct Case {
        const char* value;
        bool report;  // default false
        bool rdd;     // default true
    };
    // Report and RDD have opposite defaults, which tells a fallback from a real value: yes gives
    // false and true, while $0 is hexadecimal zero and gives false for both.
    const Case cases[] = {
        {"2", true, true}, {"-1", true, true}, {"0", false, false}, {"1", true, true},
        {"yes", false, true}, {"", false, true}, {"0x10", true, true}, {"$0", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto s = ReadText(std::string("[SYSTEM]\nReport=") + c.value + "\n[Debug]\nRDD=" + c.value + "\n");
        EXPECT_EQ(s.Report, c.report);
        EXPECT_EQ(s.RDD, c.rdd);
    }
}

TEST(Settings, EveryKeyIsReadFromItsOwnSection)
{
    // Each value differs from its default, so a key looked up in the wrong section or under a
    // wrong name shows. 0x1E is 30, against a default of 5.
    const auto s = ReadText(
        "[system]\nformcaption=A\nview=0\ncsv-data=0\nauto_start=1\nno_close=1\nport_select=1\nreport=1\n"
        "note_function=1\n[port]\ncomm=300\nbps=2\nautoreopen=0\n[logfile]\nlogname=/x/y.log\ndiffentdataonly=0\n"
        "filesizecheck=0\ndata_log=0\n[debug]\nrdd=0\nrdm=0\ndebug_function=1\n"
        "[alarm]\nsilenceseconds=0x1E\nrecords=0\n");
    EXPECT_EQ(s.FormCaption, "A");
    EXPECT_EQ(s.Comm, 300);
    EXPECT_EQ(s.BPS, 2);
    EXPECT_EQ(s.LogName, "/x/y.log");
    EXPECT_FALSE(s.RDD || s.VIEW || s.RDM || s.diffentDataOnly || s.FileSizeCheck || s.CsvData || s.Data_Log);
    EXPECT_TRUE(s.Auto_Start && s.No_Close && s.PORT_SELECT && s.Report && s.NOTE_FUNCTION && s.DEBUG_FUNCTION);
    EXPECT_FALSE(s.AutoReopen);
    EXPECT_EQ(s.SilenceSeconds, 30);
    EXPECT_FALSE(s.AlarmRecords);
}

TEST(Settings, KeysInTheWrongSectionAreNotRead)
{
    const auto s = ReadText("[Debug]\nFormCaption=A\nComm=5\n[SYSTEM]\nRDD=0\nDEBUG_FUNCTION=1\n");
    EXPECT_EQ(s.FormCaption, "Quenmark QV 1.0");
    EXPECT_EQ(s.Comm, 0);
    EXPECT_TRUE(s.RDD);
    EXPECT_FALSE(s.DEBUG_FUNCTION);
}

TEST(Settings, ProfileIntegersReadDecimalAndHexadecimalAndFallBackOnAnythingElse)
{
    struct Case {
        const char* text;
        int expected;
    };
    constexpr int fallback = 42;
    // Decimal numbers must fit a signed int, so 2147483648 is refused, not wrapped. Hexadecimal
    // ones, after 0x or $, give a 32-bit pattern: 0xFFFFFFFF is -1 and 0x100000000 is one bit too
    // long, whereas leading zeros do not count. A sign is accepted on decimals only, and a leading
    // blank is refused.
    const Case cases[] = {
        {"0", 0},
        {"17", 17},
        {"+7", 7},
        {"-3", -3},
        {"0x1F", 31},
        {"$1f", 31},
        {"0X10", 16},
        {"$00000000FF", 255},
        {"0xFFFFFFFF", -1},
        {"0x80000000", INT_MIN},
        {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},
        {"2147483648", fallback},
        {"0x100000000", fallback},
        {"99999999999999999999999", fallback},
        {"-0x10", fallback},
        {"0x", fallback},
        {"$", fallback},
        {"0x-1", fallback},
        {"12abc", fallback},
        {"abc", fallback},
        {"1.5", fallback},
        {"", fallback},
        {"-", fallback},
        {" 5", fallback},
        {"--5", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseProfileInt(c.text, fallback), c.expected);
    }
}

TEST(Settings, NotANumberGivesTheDefaultAndHexadecimalValuesAreReadFromTheFile)
{
    EXPECT_EQ(ReadText("[Port]\nComm=abc\nBPS=two\n").Comm, 0);
    EXPECT_EQ(ReadText("[Port]\nComm=abc\nBPS=two\n").BPS, 1);
    EXPECT_EQ(ReadText("[Port]\nComm = 0x1F\n").Comm, 31);
    EXPECT_EQ(ReadText("[Port]\nComm=$1f\n").Comm, 31);
}

TEST(Settings, LongStringValuesAreCutTo2047CharactersAndWrittenBackSo)
{
    // The log name is a slash and 2999 letters, 3000 characters in all; cut to 2047 it is the
    // slash and 2046 letters. Writing back shortens the file's own lines to the same length.
    auto file = IniFile::FromText(FileWithEveryWrittenKey(std::string(3000, 'c'), "/" + std::string(2999, 'l')));
    const auto s = ReadSettings(file, "/etc/quenmark");
    EXPECT_EQ(s.FormCaption, std::string(2047, 'c'));
    EXPECT_EQ(s.LogName, "/" + std::string(2046, 'l'));

    WriteBackSettings(file, WrittenFrom(s));
    EXPECT_EQ(file.Text(), FileWithEveryWrittenKey(std::string(2047, 'c'), "/" + std::string(2046, 'l')));
}

TEST(Settings, PortNumbersOutsideOneByteAreReadButNotInRange)
{
    // Reading keeps such numbers as they are; CommInRange, true at 0 and 255 and false just
    // beyond, is the separate check to make before treating Comm as one byte.
    EXPECT_EQ(ReadText("[Port]\nComm=256\n").Comm, 256);
    EXPECT_EQ(ReadText("[Port]\nComm=-1\n").Comm, -1);
    EXPECT_TRUE(CommInRange(0));
    EXPECT_TRUE(CommInRange(255));
    EXPECT_FALSE(CommInRange(256));
    EXPECT_FALSE(CommInRange(-1));
}

TEST(Settings, DeviceEntriesMapPortNumbersToAbsoluteAndRelativePaths)
{
    // The first COM7 counts, and com12 is joined to the settings folder. The others are dropped: 0
    // and 256 are out of range, X, -1 and +3 are not plain digits, PORT3 has another prefix and
    // COM4 has no path.
    const auto s = ReadText(
        "[Devices]\nCOM7=/dev/ttyUSB0\ncom12 = sim/pty\nCOM7=/dev/ttyUSB9\nCOM0=/dev/a\nCOM256=/dev/b\n"
        "COMX=/dev/c\nCOM-1=/dev/d\nCOM+3=/dev/e\nPORT3=/dev/f\nCOM4=\n",
        "/opt/quenmark");
    EXPECT_EQ(s.Devices.entries(), (std::map<int, std::string>{{7, "/dev/ttyUSB0"}, {12, "/opt/quenmark/sim/pty"}}));
    EXPECT_EQ(s.Devices.pathOf(7), "/dev/ttyUSB0");
    // Port 3 has no entry, so pathOf falls back to the built-in name, whose index is one lower.
    EXPECT_EQ(s.Devices.pathOf(3), "/dev/ttyS2");
}

TEST(Settings, CsvScalesAreExactDecimalsInTenThousandths)
{
    const auto s = ReadText(
        "[CSV]\nScale1=100.0\nScale2=0.0001\nScale3=-5.25\nScale4=12\nScale5=10.0\nScale6=1.23456\n"
        "Scale7=abc\nOffset5=-5.0\nOffset6=+0.5\n");
    // Each result is the value times 10000, kept as an integer: -5.25 becomes -52500 without
    // binary rounding. Scale6 has five decimals and is refused, not rounded, so it ends as 0 just
    // like abc.
    EXPECT_EQ(s.Csv.Scale, (std::array<std::int64_t, 7>{1000000, 1, -52500, 120000, 100000, 0, 0}));
    EXPECT_EQ(s.Csv.Offset5, -50000);
    EXPECT_EQ(s.Csv.Offset6, 5000);
}

TEST(Settings, DecimalParserAcceptsOnlyExactFourPlaceNumbers)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // 922337203685477.5807 times 10000 is 9223372036854775807, exactly INT64_MAX, and one
    // ten-thousandth more must be refused instead of overflowing. A point needs digits on both
    // sides, and a sign may stand only at the front.
    const Case cases[] = {
        {"0", 0},
        {"-0.0", 0},
        {"100.0", 1000000},
        {"-5.25", -52500},
        {"0.1234", 1234},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5807", -INT64_MAX},
        {"922337203685477.5808", std::nullopt},
        {"1.23456", std::nullopt},
        {".5", std::nullopt},
        {"5.", std::nullopt},
        {"1e3", std::nullopt},
        {"1,5", std::nullopt},
        {"--1", std::nullopt},
        {"1.-5", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseTenThousandths(c.text), c.expected);
    }
}

TEST(Settings, SettingsFileSitsBesideTheExecutable)
{
    struct Case {
        const char* executable;
        const char* settings;
    };
    // Only the last extension of the file name is replaced: the dot in the folder q.d does not
    // count, v1 stays, and the leading dot of .quenmark starts no extension.
    const Case cases[] = {
        {"/opt/q/build/quenmark", "/opt/q/build/quenmark.ini"},
        {"/opt/q/Quenmark.exe", "/opt/q/Quenmark.ini"},
        {"/opt/q.d/quenmark", "/opt/q.d/quenmark.ini"},
        {"/opt/q/quenmark.v1.bin", "/opt/q/quenmark.v1.ini"},
        {"/opt/q/.quenmark", "/opt/q/.quenmark.ini"},
        {"quenmark", "quenmark.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(SettingsPathFor(c.executable), c.settings);
    }
}

TEST(Settings, AnInstalledProgramKeepsItsSettingsInTheUsersConfigurationFolder)
{
    struct Case {
        ExecutablePlace place;
        const char* settings;
    };
    const std::string home = "/home/op/.config";
    // The second value says whether the program's folder can be written. If so the settings stay
    // beside the program, else they go to quenmark/quenmark.ini under the third value. /usr/bin is
    // sent there even when writable, but a tools folder below /usr/local/bin is treated like an
    // ordinary one.
    const Case cases[] = {
        {{"/home/op/quenmark/build/quenmark", true, home}, "/home/op/quenmark/build/quenmark.ini"},
        {{"/opt/quenmark/quenmark", true, home}, "/opt/quenmark/quenmark.ini"},
        {{"/opt/quenmark/quenmark", false, home}, "/home/op/.config/quenmark/quenmark.ini"},
        // Root may write there, but the package manager owns the folder.
        {{"/usr/bin/quenmark", true, "/root/.config"}, "/root/.config/quenmark/quenmark.ini"},
        {{"/usr/local/bin/quenmark", false, home}, "/home/op/.config/quenmark/quenmark.ini"},
        {{"/usr/local/bin/tools/quenmark", true, home}, "/usr/local/bin/tools/quenmark.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place.path);
        EXPECT_EQ(DefaultSettingsPath(c.place), c.settings);
    }
}

TEST(Settings, MqttIsOffWithoutAHostAndHasItsDefaults)
{
    const auto m = ReadText("").Mqtt;
    EXPECT_FALSE(m.enabled());
    EXPECT_EQ(m.Prefix, "quenmark");
    EXPECT_EQ(m.Unit, "");
    EXPECT_EQ(m.ClientId, "");
    EXPECT_EQ(m.QoS, 1);
    EXPECT_EQ(m.Every, 1);
    EXPECT_FALSE(m.OnChange);
    EXPECT_EQ(m.KeepAlive, 30);
    EXPECT_EQ(m.portInEffect(), 1883);
    EXPECT_FALSE(m.tls());
}

TEST(Settings, MqttKeysAreReadWithFilesRelativeToTheSettingsFolder)
{
    // CertFile is absolute and stays; the other three file keys are joined to the default folder
    // /etc/quenmark. With the TLS files set and no Port, the port in effect moves from 1883 to
    // 8883.
    const auto m = ReadText("[MQTT]\nHost=broker.plant\nPrefix=works\nUnit=press4\nClientId=p4\nQoS=2\nEvery=10\n"
                            "OnChange=1\nKeepAlive=60\nCaFile=tls/ca.crt\nCertFile=/etc/ssl/unit.crt\nKeyFile=unit.key\n"
                            "User=press\nPasswordFile=secret\n")
                       .Mqtt;
    EXPECT_TRUE(m.enabled());
    EXPECT_EQ(m.Host, "broker.plant");
    EXPECT_EQ(m.Prefix, "works");
    EXPECT_EQ(m.Unit, "press4");
    EXPECT_EQ(m.ClientId, "p4");
    EXPECT_EQ(m.QoS, 2);
    EXPECT_EQ(m.Every, 10);
    EXPECT_TRUE(m.OnChange);
    EXPECT_EQ(m.KeepAlive, 60);
    EXPECT_EQ(m.CaFile, "/etc/quenmark/tls/ca.crt");
    EXPECT_EQ(m.CertFile, "/etc/ssl/unit.crt");
    EXPECT_EQ(m.KeyFile, "/etc/quenmark/unit.key");
    EXPECT_EQ(m.User, "press");
    EXPECT_EQ(m.PasswordFile, "/etc/quenmark/secret");
    EXPECT_TRUE(m.tls());
    EXPECT_EQ(m.portInEffect(), 8883);
}

TEST(Settings, MqttPortSetOverridesTheDefaultOfTls)
{
    EXPECT_EQ(ReadText("[MQTT]\nHost=h\nPort=11883\n").Mqtt.portInEffect(), 11883);
    EXPECT_EQ(ReadText("[MQTT]\nHost=h\nPort=18883\nCaFile=ca\n").Mqtt.portInEffect(), 18883);
}

TEST(Settings, MqttKeysAreNeverWrittenBack)
{
    TemporaryFolder folder;
    const std::string path = folder.File("quenmark.ini");
    const std::string mqtt = "[MQTT]\r\nHost=broker\r\nUser=press\r\nPasswordFile=secret\r\n";
    TemporaryFolder::Write(path, mqtt);
    SaveAtExit(path, SampleWrittenSettings());
    const std::string saved = TemporaryFolder::Read(path);
    EXPECT_EQ(saved.substr(0, mqtt.size()), mqtt);
    const auto m = ReadSettings(IniFile::Load(path), folder.Path()).Mqtt;
    // Prefix has a value in memory without a line in the file; a default must not be written, or
    // it would be fixed there.
    EXPECT_EQ(m.Prefix, "quenmark");
    EXPECT_EQ(saved.find("Prefix"), std::string::npos);
}

TEST(Settings, StoreIsOnWithItsDefaultsAndReadsItsKeys)
{
    const auto defaults = ReadText("").Store;
    EXPECT_TRUE(defaults.Enabled);
    EXPECT_FALSE(defaults.SyncEachReport);
    EXPECT_EQ(defaults.KeepDays, 30);
    EXPECT_EQ(defaults.MaxMegabytes, 2048);
    // 0x40 is 64, so hexadecimal works here as it does for Comm, and a word such as many gives the
    // default.
    const auto set = ReadText("[store]\nenabled=0\nSyncEachReport=1\nKeepDays=7\nMaxMegabytes=0x40\n").Store;
    EXPECT_FALSE(set.Enabled);
    EXPECT_TRUE(set.SyncEachReport);
    EXPECT_EQ(set.KeepDays, 7);
    EXPECT_EQ(set.MaxMegabytes, 64);
    EXPECT_EQ(ReadText("[Store]\nKeepDays=many\n").Store.KeepDays, 30);
}

TEST(Settings, StoreKeysAreNeverWrittenBack)
{
    TemporaryFolder folder;
    const std::string path = folder.File("quenmark.ini");
    const std::string store = "[Store]\r\nKeepDays=3\r\n";
    TemporaryFolder::Write(path, store);
    SaveAtExit(path, SampleWrittenSettings());
    const std::string saved = TemporaryFolder::Read(path);
    EXPECT_EQ(saved.substr(0, store.size()), store);
    // None of the eleven written keys contains either name, so a match anywhere in the text can
    // only mean that a Store default was written.
    EXPECT_EQ(saved.find("MaxMegabytes"), std::string::npos);
    EXPECT_EQ(saved.find("Enabled"), std::string::npos);
}
