// The operator's actions on the real main window.
#include "window/WindowFixture.h"

#include "shell/Platform.h"
#include "history/TextCodec.h"
#include "monitor/Event.h"
#include "monitor/MonitorCore.h"
#include "monitor/MonitorObserver.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include "shell/CommList.h"
#include <QTabWidget>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

namespace {
const QByteArray RemarkBarOn = "[SYSTEM]\nNOTE_FUNCTION=1\n";
}

TEST_F(WindowFixture, RemarksGoToTheHistoryAndIntoTheRemarkHistoryOnce)
{
    auto& w = Open(SettingsWithHistory(RemarkBarOn));
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("Remark Message"));

    w.MenoWriteButtonClick();
    EXPECT_EQ(HistoryLines().constLast(), QStringLiteral("0003,00,000,07/17/2007/20:39:05,Remark Message"));
    EXPECT_EQ(w.ComboBox1->currentText(), QString());

    w.MenoWriteButtonClick();  // empty
    EXPECT_EQ(HistoryLines().constLast(), QStringLiteral("0003,00,000,07/17/2007/20:39:05,"));
    EXPECT_EQ(ListLines().constLast(), QStringLiteral("[2007 Jul/17 20:39:05] ,"));
    w.MenoWriteButtonClick();  // empty again: no second entry

    for (const char* text : {"abc", "ABC", "abc"}) {
        w.ComboBox1->setEditText(QString::fromLatin1(text));
        w.MenoWriteButtonClick();
    }
    EXPECT_EQ(w.RemarkHistory(),
              (QStringList{QStringLiteral("Remark Message"), QString(), QStringLiteral("abc"), QStringLiteral("ABC")}));
    EXPECT_EQ(HistoryTexts().count(QStringLiteral("abc")), 2);
}

namespace {

struct RemarkUsers : MonitorObserver {
    std::vector<std::string> users;
    void eventHappened(const Event& event) override
    {
        if (event.kind == EventKind::Remark)
            users.push_back(event.user);
    }
};

} // namespace

TEST_F(WindowFixture, ARemarkIsAnEventThatNamesTheOperator)
{
    auto& w = Open(SettingsWithHistory(RemarkBarOn));
    RemarkUsers remarks;
    w.Core.addObserver(remarks);
    w.MenoWriteButtonClick();
    w.Core.removeObserver(remarks);
    ASSERT_NE(::getpwuid(::geteuid()), nullptr);
    EXPECT_EQ(remarks.users, std::vector<std::string>{::getpwuid(::geteuid())->pw_name});
}

TEST_F(WindowFixture, APastedRemarkOfSeveralLinesIsOneRecordWithSpacesForItsLineBreaks)
{
    auto& w = Open(SettingsWithHistory(RemarkBarOn));
    const int recordsBefore = HistoryLines().size();
    w.ComboBox1->setEditText(QStringLiteral("炉 1\r\nwater\rlow\n"));
    w.MenoWriteButtonClick();

    const QString oneLine = QStringLiteral("炉 1  water low ");
    EXPECT_EQ(HistoryLines().size(), recordsBefore + 1);
    EXPECT_EQ(HistoryLines().constLast(), QStringLiteral("0003,00,000,07/17/2007/20:39:05,") + oneLine);
    EXPECT_EQ(ListLines().constLast(), QStringLiteral("[2007 Jul/17 20:39:05] ,") + oneLine);
}

TEST_F(WindowFixture, LongJapaneseRemarkIsCutAtOneHundredBytesWithoutHalfACharacter)
{
    auto& w = Open(SettingsWithHistory(RemarkBarOn));
    // 51 two-byte characters: the 100-byte cut falls after the 50th.
    const QString remark = QString(51, QChar(0x3042)) + QStringLiteral("x");
    w.ComboBox1->setEditText(remark);
    w.MenoWriteButtonClick();

    EXPECT_TRUE(ListLines().constLast().endsWith(remark)) << "the list shows the whole remark";
    const QByteArray file = temp.read(QStringLiteral("history.Log"));
    const QByteArray expected = "0003,00,000,07/17/2007/20:39:05," + QByteArray::fromStdString(ToAnsi(QString(50, QChar(0x3042)))) + "\r\n";
    EXPECT_TRUE(file.endsWith(expected));
    EXPECT_EQ(expected.size(), 132 + 2);
}

TEST_F(WindowFixture, ClipboardGetsEveryListLineWithCarriageReturnLineFeed)
{
    auto& w = Open(SettingsWithHistory());
    w.ClrALL1Click();
    EXPECT_EQ(w.ListBox1->lineCount(), 0);
    w.CopytoClipboard1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());

    for (const char* text : {"one", "two", "three"})
        w.Core.WriteLog(4, 0, text);
    w.CopytoClipboard1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("[2007 Jul/17 20:39:05] one\r\n[2007 Jul/17 20:39:05] two\r\n[2007 Jul/17 20:39:05] three\r\n"));
    EXPECT_EQ(HistoryTexts().constLast(), QStringLiteral("three")) << "clearing the list leaves the file alone";
}

TEST_F(WindowFixture, CounterResetShowsResetAndTheNextDecodeShowsOne)
{
    auto& w = Open(SettingsWithHistory());
    w.Core.AssembleReceived(ExampleReport('a'));
    w.Core.AssembleReceived(ExampleReport('b'));
    w.Core.AssembleReceived("garbage");
    w.Core.TimeOut_1Timer();
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("2"));

    w.Button2Click();
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("Reset"));
    EXPECT_EQ(w.LB_NG->text(), QStringLiteral("Reset"));
    w.Core.AssembleReceived(ExampleReport('c'));
    EXPECT_EQ(w.RecCount_->text(), QStringLiteral("1"));
    w.Core.AssembleReceived("x");
    w.Core.TimeOut_1Timer();
    EXPECT_EQ(w.LB_NG->text(), QStringLiteral("1"));
}

TEST_F(WindowFixture, AnalysisSwitchShowsItsNoticesAndBringsTheMonitorPage)
{
    auto& w = Open(SettingsWithHistory("[SYSTEM]\nReport=1\n"));
    w.PageControl1->setCurrentWidget(w.TabSheet11);
    w.CheckBox2->setChecked(false);
    EXPECT_EQ(w.RD_Date->text(), QStringLiteral("更新停止"));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet11);
    w.CheckBox2->setChecked(true);
    EXPECT_EQ(w.RD_Date->text(), QStringLiteral("更新再開"));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
    w.Core.AssembleReceived(ExampleReport());
    EXPECT_EQ(w.RD_Date->text(), QStringLiteral("07/17/2007 20:39:05"));
}

TEST_F(WindowFixture, MissingUtilityIsReportedOnThreeLines)
{
    auto& w = Open(SettingsWithHistory());
    platform.startAnswer = Platform::StartResult::NotFound;
    w.StartDir = QStringLiteral("/data");
    w.ToolButton4Click();
    EXPECT_EQ(platform.startedPrograms, QStringList{QStringLiteral("/data/Dovetrim.exe")});
    EXPECT_EQ(platform.messages, QStringList{QStringLiteral("ユーティリティが有りません\r\n/data/Dovetrim.exe\r\n/data")});

    platform.startAnswer = Platform::StartResult::Failed;
    w.ToolButton4Click();
    EXPECT_EQ(platform.messages.size(), 1) << "other failures are silent";
}

TEST_F(WindowFixture, StartDirIsTheWorkingDirectoryAtStart)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(temp.path());
    auto& w = Open(SettingsWithHistory());
    QDir::setCurrent(before);
    EXPECT_EQ(w.StartDir, temp.path());
}

// The desktop platform starts the utility directly, with no shell between:
// a folder name with blanks, quotes and shell characters stays one path.
TEST(UtilityLauncher, StartsThePresentProgramFromAFolderWithBlanksAndQuotes)
{
    TempDir temp;
    const QString folder = temp.file(QStringLiteral("my \"tools\" $(touch pwned); x"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString marker = temp.file(QStringLiteral("ran"));
    const QString program = folder + QStringLiteral("/Dovetrim.exe");
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Written aside and renamed, so the marker never shows up empty.
        script.write("#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + ".part' && mv '" + marker.toUtf8() + ".part' '"
                     + marker.toUtf8() + "'\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    DesktopPlatform platform;
    EXPECT_EQ(platform.StartProgram(program), Platform::StartResult::Started);
    // A generous limit: a loaded machine may take a while to start a shell.
    for (int i = 0; i < 1000 && !QFile::exists(marker); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(QFile::exists(marker));
    EXPECT_EQ(temp.read(QStringLiteral("ran")), QByteArray("0\n")) << "no arguments";
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(temp.file(QStringLiteral("pwned"))));

    EXPECT_EQ(platform.StartProgram(folder + QStringLiteral("/missing.exe")), Platform::StartResult::NotFound);
}

// A start folder that is gone is a failure like any other, and so silent; only
// a missing utility in an existing folder is "not found".
TEST(UtilityLauncher, AMissingFolderIsNotAMissingUtility)
{
    TempDir temp;
    DesktopPlatform platform;
    EXPECT_EQ(platform.StartProgram(temp.file(QStringLiteral("gone/Dovetrim.exe"))), Platform::StartResult::Failed);
    EXPECT_EQ(platform.StartProgram(temp.file(QStringLiteral("Dovetrim.exe"))), Platform::StartResult::NotFound);
}
