// Separating history files that the monitor core wrote, record by record.
#include "split/SplitFixture.h"

#include "history/TextCodec.h"
#include "report/CsvRecord.h"
#include "report/DumpFormat.h"
#include "report/ReportDecoding.h"
#include "split/HistoryLine.h"

#include <QFileInfo>
#include <map>

namespace {

// Checks that SplitHistoryFile sorts the records of a history into outputs by kind, losing and
// changing none. Most tests start the fixture's core, feed it reports on a fake clock, split the
// history it wrote and read the outputs back; one writes its history by hand. The rotation test
// works out its expectation by running ParseHistoryLine and KindOf over the same input, while the
// others compare with literal lines and counts. The table at the end tries that choice of kind on
// single lines, without files.
const QString Remark1 = QStringLiteral("焼入れ開始, 温度確認 ℃");
const QString Remark2 = QStringLiteral("コイル交換");

// A record as date and time plus text, the same whether it is a record line
// or a CSV row.
QByteArray KeyOfRecordLine(const QByteArray& line)
{
    // A line that does not parse gives a key no CSV row can equal, so the comparison fails and
    // shows the line.
    const auto record = ParseHistoryLine(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    if (!record)
        return "not a record: " + line;
    return QByteArray::fromStdString(IsoStamp(record->stamp) + ',' + std::string(record->text));
}

QByteArrayList KeysOfOutput(const QByteArrayList& lines, SplitKind kind)
{
    QByteArrayList keys;
    // CSV outputs start with a header row, which has no record behind it, so they are read from
    // index 1. An output without lines gives no keys in either case.
    for (qsizetype i = IsCsvKind(kind) ? 1 : 0; i < lines.size(); ++i)
        keys << (IsCsvKind(kind) ? lines[i] : KeyOfRecordLine(lines[i]));
    return keys;
}

// A kind without an output gives an empty path, which LinesOfFile turns into an empty list. That
// compares equal to a kind for which nothing was expected.
QString OutputOf(const SplitResult& result, SplitKind kind)
{
    for (const SplitOutput& output : result.outputs)
        if (output.kind == kind)
            return output.path;
    return {};
}

}  // namespace

TEST_F(SplitFixture, EveryRecordOfARotatedHistoryLandsInExactlyOneOutputInItsOrder)
{
    StartCore();
    // One remark goes in before the reports and one after them. The total of 2 below therefore
    // shows that both ends of the history are still in the two files. The comma in this one also
    // checks that a text is not cut at its commas.
    core->WriteRemark(Remark1);
    const int reports = 1400;  // more than the million bytes after which the history rotates
    FeedReports(reports);
    core->WriteRemark(Remark2);
    const QString old = temp.file(QStringLiteral("press.OLD"));
    ASSERT_TRUE(QFileInfo::exists(old)) << "the history did not rotate";

    // Summed over both files, because the rotation divides the reports between them at a point the
    // test does not fix.
    std::map<SplitKind, std::size_t> totals;
    for (const QString& input : {old, History()}) {
        SCOPED_TRACE(input.toStdString());
        const SplitResult result = SplitHistoryFile(input, {});
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        std::map<SplitKind, QByteArrayList> expected;
        for (const QByteArray& line : LinesOfFile(input)) {
            const auto record = ParseHistoryLine(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
            ASSERT_TRUE(record) << line.toStdString();
            // Lines are added in file order, so the list comparison below checks the order within
            // each kind as well as the content.
            expected[KindOf(*record)] << KeyOfRecordLine(line);
        }
        std::size_t sum = 0;
        for (SplitKind kind : AllSplitKinds) {
            SCOPED_TRACE(std::string(KindName(kind)));
            // A kind missing from the map gets an empty list here, so it must have no records in
            // the output either.
            EXPECT_EQ(KeysOfOutput(LinesOfFile(OutputOf(result, kind)), kind), expected[kind]);
            EXPECT_EQ(result.count(kind), static_cast<std::size_t>(expected[kind].size()));
            totals[kind] += result.count(kind);
            sum += result.count(kind);
        }
        // With no continuation lines in this history each line is one record, so the counts of the
        // kinds must add up to the line count. A record counted twice or dropped would show here.
        EXPECT_EQ(sum, result.lines);
    }
    EXPECT_EQ(totals[SplitKind::Data], static_cast<std::size_t>(reports));
    EXPECT_EQ(totals[SplitKind::Raw], static_cast<std::size_t>(reports));
    // 1400 reports give 2 × 4 × 1400 = 11200 dump lines, each a record of its own.
    EXPECT_EQ(totals[SplitKind::Dumps], static_cast<std::size_t>(8 * reports)) << "two dumps of four lines a report";
    EXPECT_EQ(totals[SplitKind::Remarks], 2u);
    EXPECT_EQ(totals[SplitKind::Broken], 0u);
    EXPECT_GE(totals[SplitKind::Events], 2u) << "the start-up record and the port's";
}

TEST_F(SplitFixture, DataAndRawRecordsBecomeRowsWithTheDateAndTimeFirst)
{
    StartCore();
    // Set after StartCore, so the start-up record keeps its own time. FeedReports adds a second
    // before each report, which stamps the two at 08:00:01 and 08:00:02.
    clock.now = QDateTime(QDate(2026, 12, 16), QTime(8, 0, 0));
    FeedReports(2);
    const SplitResult result = SplitHistoryFile(History(), {});

    const QByteArrayList data = LinesOfFile(OutputOf(result, SplitKind::Data));
    // The header and two rows.
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data[1].toStdString(), "2026-12-16 08:00:01,0.0,0.0,0.0,0.0,0.0,0.0,0.0,32,33");
    EXPECT_EQ(data[2].toStdString(), "2026-12-16 08:00:02,0.0,0.0,0.0,0.0,0.0,0.0,0.0,34,35");
    const QByteArrayList raw = LinesOfFile(OutputOf(result, SplitKind::Raw));
    ASSERT_EQ(raw.size(), 3);
    EXPECT_EQ(raw[1].toStdString(), "2026-12-16 08:00:01,50,50,48,48,52,53,49,50,51");
    // Nine commas make ten columns: the stamp and nine values. The header is counted too, so it
    // must have as many columns as the rows.
    for (const QByteArrayList& rows : {data, raw})
        for (const QByteArray& row : rows)
            EXPECT_EQ(row.count(','), 9) << row.toStdString();
}

TEST_F(SplitFixture, RemarksStayCodePage932UnlessUtf8IsAsked)
{
    StartCore();
    core->WriteRemark(Remark1);
    const QByteArrayList history = LinesOfFile(History());
    // No report is fed after the remark, so its record is the last line.
    const QByteArray remarkLine = history.last();

    const SplitResult kept = SplitHistoryFile(History(), {});
    // Compared as bytes: without the option the whole record line is copied, not only its text.
    EXPECT_EQ(LinesOfFile(OutputOf(kept, SplitKind::Remarks)), QByteArrayList{remarkLine});

    QDir().mkpath(temp.file(QStringLiteral("utf8")));
    // The second option asks for UTF-8, the first names the output folder, which is made
    // beforehand.
    const SplitResult convertedInFolder = SplitHistoryFile(History(), {temp.file(QStringLiteral("utf8")), true});
    ASSERT_TRUE(convertedInFolder.error.isEmpty()) << convertedInFolder.error.toStdString();
    const QByteArrayList lines = LinesOfFile(OutputOf(convertedInFolder, SplitKind::Remarks));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(QString::fromUtf8(lines[0]), FromAnsi(remarkLine.toStdString()));
    EXPECT_TRUE(QString::fromUtf8(lines[0]).endsWith(Remark1));
    EXPECT_TRUE(OutputOf(convertedInFolder, SplitKind::Remarks).startsWith(temp.file(QStringLiteral("utf8"))));
}

TEST_F(SplitFixture, BrokenLinesAreCountedKeptUnchangedAndTheRestStillSeparated)
{
    StartCore();
    FeedReports(1);
    // The first has no record form, the second stops inside its time, and the third has a whole
    // stamp but three fields where CSV data has nine.
    const QByteArrayList broken{"garbage", "0000,00,000,07/17/2007/20:3",  // a line cut short
                                "0000,00,000,07/17/2007/20:39:09,1.0,2.0,FF"};
    {
        // The inner block closes the file, and so flushes it, before the core adds the next
        // report. The broken lines then lie between two good ones.
        QFile history(History());
        ASSERT_TRUE(history.open(QIODevice::Append));
        for (const QByteArray& line : broken)
            history.write(line + "\r\n");
    }
    FeedReports(1);
    const SplitResult result = SplitHistoryFile(History(), {});

    ASSERT_TRUE(result.error.isEmpty());
    EXPECT_EQ(result.count(SplitKind::Broken), 3u);
    EXPECT_EQ(LinesOfFile(OutputOf(result, SplitKind::Broken)), broken);
    EXPECT_EQ(result.count(SplitKind::Data), 2u);
    // Two reports of eight dump lines each, one from before the broken lines and one from after.
    EXPECT_EQ(result.count(SplitKind::Dumps), 16u);
    EXPECT_TRUE(DescribeSplit(result).contains(QStringLiteral("3 broken lines")));
}

TEST_F(SplitFixture, ContinuationLinesFollowTheirRecord)
{
    const LocalTime t{2007, 7, 17, 20, 39, 5};
    // The third argument announces how many continuation lines follow: two here, the second of
    // them blank, then one, then none. Such a record goes to the events with its lines, even the
    // received one whose two fields would be no valid CSV data.
    const std::string lines = BuildLogRecordLine(lrSystem, 0, 2, t, "Header") + "\r\nfirst, free text\r\n\r\n"
                              + BuildLogRecordLine(lrReceived, 0, 1, t, "1.0,2.0") + "\r\nmore\r\n"
                              + BuildLogRecordLine(lrRemark, 0, 0, t, "after") + "\r\n";
    temp.write(QStringLiteral("hand.Log"), QByteArray::fromStdString(lines));
    const SplitResult result = SplitHistoryFile(temp.file(QStringLiteral("hand.Log")), {});

    EXPECT_EQ(result.count(SplitKind::Broken), 0u);
    // Counts records, not lines: these two fill the five lines checked below.
    EXPECT_EQ(result.count(SplitKind::Events), 2u);
    EXPECT_EQ(result.count(SplitKind::Remarks), 1u);
    const QByteArrayList events = LinesOfFile(OutputOf(result, SplitKind::Events));
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(events[1], "first, free text");
    EXPECT_EQ(events[2], "");
    EXPECT_EQ(events[4], "more");
}

TEST_F(SplitFixture, UnreadableInputOrOutputIsAnErrorAndWritesNothing)
{
    EXPECT_TRUE(SplitHistoryFile(temp.file(QStringLiteral("missing.Log")), {}).error.contains(QStringLiteral("cannot read")));
    EXPECT_TRUE(SplitHistoryFile(temp.path(), {}).error.contains(QStringLiteral("folder")));

    StartCore();
    FeedReports(1);
    // A plain file stands where the output folder should be, so no output can be made in it.
    temp.write(QStringLiteral("not-a-folder"), "x");
    const SplitResult result = SplitHistoryFile(History(), {temp.file(QStringLiteral("not-a-folder")), false});
    EXPECT_TRUE(result.error.contains(QStringLiteral("cannot write"))) << result.error.toStdString();
    EXPECT_TRUE(result.outputs.empty());
}

// Which output the texts of every writer go to.
struct KindCase {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::string line;
    SplitKind kind;
};

class RecordKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(RecordKindTest, GoesToItsOutput)
{
    const auto record = ParseHistoryLine(GetParam().line);
    // Broken is reached in two ways: the line does not parse, or it parses and KindOf rejects its
    // text.
    const SplitKind kind = record ? KindOf(*record) : SplitKind::Broken;
    EXPECT_EQ(KindName(kind), KindName(GetParam().kind)) << GetParam().line;
}

namespace {

const LocalTime Stamp{2026, 12, 16, 8, 0, 1};
// Announces no continuation lines, so the text itself is judged.
std::string Line(int type, int code, const std::string& text)
{
    return BuildLogRecordLine(type, code, 0, Stamp, text);
}
CsvScales Scales()
{
    CsvScales scales;
    scales.Scale = {2550000, -2550000, 12345678, 0, 1, 99999999, 5};
    scales.Offset5 = -30000;
    return scales;
}
// Must stay above Dump, which is built from it: constants of one file are initialized from top to
// bottom.
const std::string Report = ExampleReport();
const std::vector<std::string> Dump = DumpLines(Report, Report.size(), 7);

}  // namespace

// The type is weighed before the text: a dump row written as a remark stays a remark. Received
// texts must fit their form exactly, so eight fields, two decimals or a byte of 256 are broken. In
// the head, the type's hex digits must be capitals, the month must exist and the comma before the
// text must be there, but the separators inside date and time may differ.
INSTANTIATE_TEST_SUITE_P(
    WrittenTexts, RecordKindTest,
    ::testing::Values(
        KindCase{"StartUp", Line(lrSystem, 0, "System Started"), SplitKind::Events},
        KindCase{"OpenError", Line(lrSystem, 1, "Comm Open Error Port.3"), SplitKind::Events},
        KindCase{"Alarm", Line(lrSystem, 0, "Alarm ON F. High x16"), SplitKind::Events},
        KindCase{"DumpTitle", Line(lrSystem, 0, Dump[0]), SplitKind::Dumps},
        KindCase{"DumpHeader", Line(lrSystem, 0, Dump[1]), SplitKind::Dumps},
        KindCase{"DumpFullRow", Line(lrSystem, 0, Dump[2]), SplitKind::Dumps},
        KindCase{"DumpPartialRow", Line(lrSystem, 0, Dump[3]), SplitKind::Dumps},
        KindCase{"DumpRowAsRemark", Line(lrRemark, 0, Dump[2]), SplitKind::Remarks},
        KindCase{"ScaledCsvData", Line(lrReceived, 0, CsvRecord(Report, Scales())), SplitKind::Data},
        KindCase{"RawBytes", Line(lrReceived, 2, RawByteRecord(Report)), SplitKind::Raw},
        KindCase{"Remark", Line(lrRemark, 0, ToAnsi(QStringLiteral("温度, 確認"))), SplitKind::Remarks},
        KindCase{"EmptyRemark", Line(lrRemark, 0, ""), SplitKind::Remarks},
        KindCase{"OperatorType", Line(lrOperator, 0, "x"), SplitKind::Events},
        KindCase{"TextOnlyType", Line(lrTextOnly, 0, "x"), SplitKind::Events},
        KindCase{"CsvDataWithEightFields", Line(lrReceived, 0, "0.0,0.0,0.0,0.0,0.0,0.0,0.0,32"), SplitKind::Broken},
        KindCase{"CsvDataWithTwoDecimals", Line(lrReceived, 0, "0.00,0.0,0.0,0.0,0.0,0.0,0.0,32,33"), SplitKind::Broken},
        KindCase{"RawByteAbove255", Line(lrReceived, 2, "50,50,48,48,52,53,49,50,256"), SplitKind::Broken},
        KindCase{"LowerCaseType", "000a,00,000,12/16/2026/08:00:01,x", SplitKind::Broken},
        KindCase{"Month13", "0002,00,000,13/16/2026/08:00:01,x", SplitKind::Broken},
        KindCase{"MissingComma", "0002,00,000,12/16/2026/08:00:01x", SplitKind::Broken},
        KindCase{"OtherSeparators", "0002,00,000,12.16.2026 08.00.01,x", SplitKind::Events}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });
