// Exports of a store the real writer filled, read back strictly.
#include "export/ExportFixture.h"

#include "history/TextCodec.h"
#include "report/ReportValues.h"

#include <QFile>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The seven values take columns 1 to 7, between the time and the two status bytes, which gives 13
// columns in all.
constexpr std::size_t TimeColumn = 0, FirstValue = 1, Status1Column = 8, Status2Column = 9, AlarmsColumn = 10,
                      RepeatsColumn = 11, LastTimeColumn = 12;

// An empty field stands for NaN, the reverse of what the writer does with a value that could not
// be read.
double Number(const std::string& field)
{
    return field.empty() ? NaN : std::stod(field);
}

}  // namespace

TEST_F(ExportFixture, ReadingsComeBackAsTheStoredNumbersOneRowPerFoldedRow)
{
    Open();
    const ReportValues first{220, 4.5, 12.3, 50, 20.1, 35, 40};
    // The NaN also tests the folding: the three reports of these values must count as equal
    // although NaN does not equal itself.
    const ReportValues unreadable{0.1, NaN, 999.9, 100, 0, 1234, 7};
    Report(100, first, 0xF0, 0xFF);  // ready, no alarm
    Report(1250, unreadable, 0xF2, 0x7F);  // the alarm lamp and L. Touch lit
    Report(2999, unreadable, 0xF2, 0x7F);
    Report(3000, unreadable, 0xF2, 0x7F);
    Tick(4000);

    ASSERT_EQ(RunExport(OptionsFor("all.csv")).status, ExportStatus::Done);
    const StrictCsv csv = ReadBack("all.csv");
    // The header, the first report, and one row for the three equal reports at 1250, 2999 and
    // 3000.
    ASSERT_EQ(csv.rows.size(), 3u);
    const std::vector<std::string>& header = csv.rows[0];
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(header[FirstValue], "DC voltage [V]");
    EXPECT_EQ(header[FirstValue + 6], "Temperature 2 [℃]");
    EXPECT_EQ(header[Status1Column], "Status 1 (decimal)");

    const std::vector<ReportValues> stored{first, unreadable};
    for (std::size_t row = 0; row < stored.size(); ++row)
        for (std::size_t value = 0; value < ReportValueCount; ++value) {
            // The numbers are compared exactly, without a tolerance, since the text must read back
            // as the very double that was stored. NaN needs its own branch because comparing it
            // with itself is false.
            const double read = Number(csv.rows[row + 1][FirstValue + value]);
            if (std::isnan(stored[row][value]))
                EXPECT_TRUE(std::isnan(read)) << "row " << row << " value " << value;
            else
                EXPECT_EQ(read, stored[row][value]) << "row " << row << " value " << value;
        }
    EXPECT_EQ(csv.rows[1][TimeColumn], LocalText(100));
    // 0xF0 is 240 and, below, 0xFF is 255.
    EXPECT_EQ(csv.rows[1][Status1Column], "240");
    EXPECT_EQ(csv.rows[1][Status2Column], "255");
    EXPECT_EQ(csv.rows[1][AlarmsColumn], "");
    EXPECT_EQ(csv.rows[1][RepeatsColumn], "0");
    // A row that was never repeated has no last time.
    EXPECT_EQ(csv.rows[1][LastTimeColumn], "");
    EXPECT_EQ(csv.rows[2][TimeColumn], LocalText(1250));
    // Against the first report, bit 1 is set in the first status byte and bit 7 is cleared in the
    // second. The two names are joined by a semicolon, so the field needs no quotes.
    EXPECT_EQ(csv.rows[2][AlarmsColumn], "ALARM; L. Touch");
    // Repeats counts the reports after the first, so three equal ones give 2, and the last time is
    // that of the third.
    EXPECT_EQ(csv.rows[2][RepeatsColumn], "2");
    EXPECT_EQ(csv.rows[2][LastTimeColumn], LocalText(3000));
}

TEST_F(ExportFixture, FromIsIncludedAndToIsNot)
{
    Open();
    for (std::int64_t second = 0; second < 5; ++second)
        Report(second * 1000, 200.0 + static_cast<double>(second));
    Tick(6000);
    // Goes through text in whole seconds and the parser, as a time typed on the command line does.
    // The text is always in a form the parser takes, so the result is used without a check.
    const auto at = [this](std::int64_t ms) {
        const QString text = QDateTime::fromMSecsSinceEpoch(StartMs() + ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        return *ParseLocalDateTime(text.toStdString());
    };
    ExportOptions options = OptionsFor("range.csv");
    options.fromMs = at(1000);
    options.toMs = at(3000);

    // The readings at 1000 and 2000 are in the range and the one at 3000 is its excluded end,
    // which leaves 201 and 202.
    ASSERT_EQ(RunExport(options).rows, 2);
    const StrictCsv csv = ReadBack("range.csv");
    ASSERT_EQ(csv.rows.size(), 3u);
    EXPECT_EQ(csv.rows[1][FirstValue], "201");
    EXPECT_EQ(csv.rows[2][FirstValue], "202");

    // The last reading is at 4000, so nothing falls into this range. The file is written all the
    // same.
    options.fromMs = at(5000);
    options.toMs = at(9000);
    EXPECT_EQ(RunExport(options).rows, 0);
    EXPECT_EQ(ReadBack("range.csv").rows.size(), 1u) << "the header alone";
}

TEST_F(ExportFixture, CodePage932HasTheDegreeSignAsItsTwoBytesAndNoMark)
{
    Open();
    Report(100, 220);
    Tick(1000);
    ExportOptions options = OptionsFor("sjis.csv");
    options.encoding = ExportEncoding::Cp932;

    ASSERT_EQ(RunExport(options).status, ExportStatus::Done);
    const QByteArray bytes = temp.read(QStringLiteral("sjis.csv"));
    // The header text starts at the first byte, so there is no mark before it.
    EXPECT_TRUE(bytes.startsWith("Date time,"));
    // 81 8E is the degree Celsius sign in code page 932; in UTF-8 it takes three bytes.
    EXPECT_TRUE(bytes.contains("Temperature 1 [\x81\x8E]"));
    EXPECT_EQ(ReadBack("sjis.csv", false).rows.size(), 2u);
}

TEST_F(ExportFixture, EventsKeepTheirTextWithCommasQuotesAndJapanese)
{
    Open();
    // The comma and the quotes force the field to be quoted, and the Japanese text has to survive
    // both encodings.
    const QString remark = QStringLiteral("ワーク交換, \"2号機\"");
    core->WriteRemark(remark);
    Tick(1000);
    ExportOptions options = OptionsFor("events.csv");
    options.content = ExportContent::Events;

    ASSERT_EQ(RunExport(options).status, ExportStatus::Done);
    const StrictCsv csv = ReadBack("events.csv");
    ASSERT_GE(csv.rows.size(), 2u);
    EXPECT_EQ(csv.rows[0], (std::vector<std::string>{"Date time", "Kind", "Text"}));
    // Opening the store may have recorded events of its own, so the remark is looked for in the
    // last row rather than at a fixed place.
    EXPECT_EQ(csv.rows.back()[1], "remark");
    EXPECT_EQ(QString::fromStdString(csv.rows.back()[2]), remark);

    options.encoding = ExportEncoding::Cp932;
    ASSERT_EQ(RunExport(options).status, ExportStatus::Done);
    // The strict reader returns raw code page bytes, which have to be converted before they can be
    // compared with the remark.
    EXPECT_EQ(FromAnsi(ReadBack("events.csv", false).rows.back()[2]), remark);
}

TEST_F(ExportFixture, TextThatLooksLikeAFormulaIsExportedAsTextAndNumbersStayNumbers)
{
    Open();
    // A negative number begins with the same sign as the second remark, but must come out without
    // the apostrophe that such text gets.
    Report(100, -0.5);
    core->WriteRemark(QStringLiteral("=HYPERLINK(\"http://example.invalid\",\"open\")"));
    core->WriteRemark(QStringLiteral("-2 turns on the coil"));
    Tick(1000);
    // What a store from elsewhere may hold: a kind and a text no recorder writes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store->path().c_str(), &db), SQLITE_OK);
    // Time 0 puts this event before the others, so it is the first row after the header. char(7)
    // is a control character and is expected back as a space.
    const char* foreign = "INSERT INTO events(time_ms, kind, text) VALUES(0, '@kind', '+1' || char(7) || 'bell')";
    EXPECT_EQ(sqlite3_exec(db, foreign, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    ASSERT_EQ(RunExport(OptionsFor("readings.csv")).status, ExportStatus::Done);
    EXPECT_EQ(ReadBack("readings.csv").rows.at(1).at(FirstValue), "-0.5");

    ExportOptions options = OptionsFor("events.csv");
    options.content = ExportContent::Events;
    for (const ExportEncoding encoding : {ExportEncoding::Utf8, ExportEncoding::Cp932}) {
        options.encoding = encoding;
        ASSERT_EQ(RunExport(options).status, ExportStatus::Done);
        const StrictCsv csv = ReadBack("events.csv", encoding == ExportEncoding::Utf8);
        // The header, the inserted event and the two remarks are four rows; events recorded on
        // opening may come in between, so the remarks are counted from the end.
        ASSERT_GE(csv.rows.size(), 4u);
        EXPECT_EQ(csv.rows[1][1], "'@kind");
        EXPECT_EQ(csv.rows[1][2], "'+1 bell");
        EXPECT_EQ(csv.rows[csv.rows.size() - 2][2], "'=HYPERLINK(\"http://example.invalid\",\"open\")");
        EXPECT_EQ(csv.rows.back()[2], "'-2 turns on the coil");
    }
}

TEST_F(ExportFixture, AMissingOrForeignStoreAndAnUnwritableOutputFailAndKeepTheOldFile)
{
    Open();
    Report(100, 220);
    Tick(1000);
    temp.write(QStringLiteral("old.csv"), "kept");
    // Large enough to be read as a database page, but without the header SQLite requires.
    temp.write(QStringLiteral("foreign.db"), QByteArray(4096, 'x'));

    ExportOptions options = OptionsFor("old.csv");
    options.storePath = temp.fileStd(QStringLiteral("missing.db"));
    EXPECT_EQ(RunExport(options).status, ExportStatus::BadStore);
    options.storePath = temp.fileStd(QStringLiteral("foreign.db"));
    const ExportResult foreign = RunExport(options);
    EXPECT_EQ(foreign.status, ExportStatus::BadStore);
    EXPECT_NE(foreign.error.find("foreign.db"), std::string::npos) << foreign.error;
    // Neither failure may touch the output that was there before, even though it was named as the
    // target.
    EXPECT_EQ(temp.read(QStringLiteral("old.csv")), "kept");

    options = OptionsFor("no-such-folder/out.csv");
    EXPECT_EQ(RunExport(options).status, ExportStatus::BadOutput);
    // The folder exists, so this is refused for being a folder and not for a missing path.
    options.outPath = temp.path().toStdString();
    EXPECT_EQ(RunExport(options).status, ExportStatus::BadOutput) << "a folder";
    EXPECT_EQ(QDir(temp.path()).entryList({QStringLiteral("*.part*")}, QDir::Files).size(), 0);
}

TEST_F(ExportFixture, ACancelledExportLeavesNoFileAndProgressCountsUp)
{
    ReadingStoreOptions everythingAtOnce = NoTimer();
    // One transaction is made large enough for all the reports written below.
    everythingAtOnce.rowsPerTransaction = 3 * ProgressEvery;
    Open({}, everythingAtOnce);
    for (std::int64_t i = 0; i < 3 * ProgressEvery; ++i)
        Report(i, 200.0 + static_cast<double>(i % 2));
    // The values alternated between 200 and 201 so that neighbours were not folded and the number
    // of rows equals the number of reports.
    Tick(3 * ProgressEvery + 1000);

    std::vector<std::int64_t> told;
    // Returning false cancels. After the first call one entry is held and 1 < 2 lets the export go
    // on; after the second, 2 < 2 is false and stops it.
    const auto cancelAtSecond = [&told](std::int64_t rows) {
        told.push_back(rows);
        return told.size() < 2;
    };
    const ExportResult cancelled = RunExport(OptionsFor("cancelled.csv"), cancelAtSecond);
    EXPECT_EQ(cancelled.status, ExportStatus::Cancelled);
    // Exactly two entries also show that progress is not reported again once it has been refused.
    EXPECT_EQ(told, (std::vector<std::int64_t>{ProgressEvery, 2 * ProgressEvery}));
    EXPECT_FALSE(QFile::exists(temp.file(QStringLiteral("cancelled.csv"))));
    EXPECT_EQ(QDir(temp.path()).entryList({QStringLiteral("*.part*")}, QDir::Files).size(), 0);

    told.clear();
    const ExportResult done = RunExport(OptionsFor("done.csv"), [&told](std::int64_t rows) {
        told.push_back(rows);
        return true;
    });
    EXPECT_EQ(done.rows, 3 * ProgressEvery);
    // The total is a multiple of ProgressEvery, so the last report of progress matches the final
    // count.
    EXPECT_EQ(told.back(), 3 * ProgressEvery);
}
