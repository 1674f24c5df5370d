// Exports as a spreadsheet file of a store the real writer filled, read
// back by openpyxl as a spreadsheet program reads them.
#include "export/ExportFixture.h"
#include "export/XlsxExport.h"
#include "export/XlsxReadBack.h"

#include <limits>

namespace {

// Fills a store through the fixture, exports it to a workbook and compares what is read back as
// tab-separated text. A cell appears as a type letter, a colon and its value: s for text, n for a
// number, d for a date; an empty cell is a lone "-". The reports and the Tick come before the
// export, so that the rows are in the store when it runs. The last test needs no store and checks
// what a failed export leaves behind.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class XlsxExport : public ExportFixture {
protected:
    std::vector<std::string> ReadBack(const std::string& path) { return XlsxReadBack(path); }
    std::string Stamp(std::int64_t ms) const { return "d:" + LocalText(ms); }
};

const std::string ReadingHeader =
    "s:Date time\ts:DC voltage [V]\ts:DC current [A]\ts:HF current [A]\ts:Output setting [%]\ts:Frequency [kHz]\t"
    "s:Temperature 1 [℃]\ts:Temperature 2 [℃]\ts:Status 1 (decimal)\ts:Status 2 (decimal)\ts:Alarms\ts:Repeats\t"
    "s:Last time";

}  // namespace

TEST_F(XlsxExport, DatesAreDatesNumbersNumbersAndEveryRowIsThere)
{
    Open();
    Report(100, {220, 4.5, 12.3, 50, 20.1, 35, 40}, 0xF0, 0xFF);
    Report(1250, {0.1, NaN, 999.9, 100, 0, 1234, 7}, 0xF2, 0x7F);
    // Equal to the reading of 1250, unreadable current included, so it gets no row of its own. It
    // shows up there as one repeat with 2999 as the last time.
    Report(2999, {0.1, NaN, 999.9, 100, 0, 1234, 7}, 0xF2, 0x7F);
    core->WriteRemark(QStringLiteral("ワーク交換, =1+1"));
    Tick(4000);
    ExportOptions options = OptionsFor("press.xlsx");
    options.format = ExportFormat::Xlsx;

    const ExportResult result = RunExport(options);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    const std::vector<std::string> lines = ReadBack(options.outPath);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "[Readings]");
    EXPECT_EQ(lines[1], ReadingHeader);
    // 0xF0 and 0xFF appear in decimal as 240 and 255. With no alarm and no repeat, the alarm and
    // last time cells stay empty.
    EXPECT_EQ(lines[2], Stamp(100) + "\tn:220.0\tn:4.5\tn:12.3\tn:50.0\tn:20.1\tn:35.0\tn:40.0\tn:240.0\tn:255.0\t-\tn:0.0\t-");
    EXPECT_EQ(lines[3], Stamp(1250) + "\tn:0.1\t-\tn:999.9\tn:100.0\tn:0.0\tn:1234.0\tn:7.0\tn:242.0\tn:127.0"
                                      "\ts:ALARM; L. Touch\tn:1.0\t" + Stamp(2999));
    // The events sheet following directly shows that three reports made just two rows.
    EXPECT_EQ(lines[4], "[Events]");
    EXPECT_EQ(lines[5], "s:Date time\ts:Kind\ts:Text");
    // Cutting at the first text cell drops the time stamp. The remark must come back with type s,
    // as text and not as a formula.
    EXPECT_EQ(lines.back().substr(lines.back().find("\ts:")), "\ts:remark\ts:ワーク交換, =1+1");
    // The four lines that are not rows are two sheet names and two headers, so the count covers
    // readings and events together.
    EXPECT_EQ(result.rows, static_cast<std::int64_t>(lines.size()) - 4);
}

TEST_F(XlsxExport, AFullSheetGoesOnOnTheNextUnderTheSameHeader)
{
    Open();
    for (std::int64_t second = 0; second < 5; ++second)
        Report(second * 1000, 200.0 + static_cast<double>(second));
    Tick(6000);
    ExportOptions options = OptionsFor("long.xlsx");
    options.format = ExportFormat::Xlsx;

    // The limit of 3 rows includes the header, which leaves two readings to a sheet: five readings
    // fill sheets of 2, 2 and 1.
    ASSERT_EQ(RunXlsxExport(options, {}, 3).status, ExportStatus::Done);
    std::vector<std::string> readings;
    // A reading is cut before its second number cell. In a header or sheet name the inner find
    // gives npos, adding 1 wraps it to 0, and the outer find gives npos again, so substr keeps the
    // whole line.
    for (const std::string& line : ReadBack(options.outPath)) {
        if (line == "[Events]")
            break;
        // The time and the voltage of a reading; a header as it is.
        readings.push_back(line.substr(0, line.find("\tn:", line.find("\tn:") + 1)));
    }
    const std::string& header = ReadingHeader;
    EXPECT_EQ(readings, (std::vector<std::string>{"[Readings]", header, Stamp(0) + "\tn:200.0", Stamp(1000) + "\tn:201.0",
                                                  "[Readings 2]", header, Stamp(2000) + "\tn:202.0",
                                                  Stamp(3000) + "\tn:203.0", "[Readings 3]", header,
                                                  Stamp(4000) + "\tn:204.0"}));
}

TEST_F(XlsxExport, AStoreThatIsNotThereLeavesNoFile)
{
    ExportOptions options;
    options.storePath = temp.fileStd(QStringLiteral("none.db"));
    options.outPath = temp.fileStd(QStringLiteral("none.xlsx"));
    options.format = ExportFormat::Xlsx;
    EXPECT_EQ(RunExport(options).status, ExportStatus::BadStore);
    // Listing the folder, not just looking for the xlsx, also catches a none.db created by the
    // attempt to open it.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{});
}
