// The dashboard's export on Qt's offscreen platform: the button opens the
// dialog without a modal loop, the dialog exports the chosen range of a
// store the real writer filled on a worker thread and says how it went.
#include "alarms/AlarmTracker.h"
#include "dashboard/DashboardWindow.h"
#include "dashboard/ExportDialog.h"
#include "export/ExportFixture.h"
#include "export/ExportTask.h"
#include "export/XlsxReadBack.h"
#include "trends/TrendRecorder.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DashboardExport : public ExportFixture {
protected:
    // Opens the store first, because the window is built on its core, then clicks the dashboard's
    // own button, so the dialog comes up the way a user gets it.
    ExportDialog& OpenDialog()
    {
        Open();
        tracker = std::make_unique<AlarmTracker>(*core);
        trends = std::make_unique<TrendRecorder>();
        dashboard = std::make_unique<DashboardWindow>(DashboardWindow::Parts{*core, *tracker, *trends, clock});
        dashboard->show();
        dashboard->exportButton()->click();
        EXPECT_NE(dashboard->exportDialog(), nullptr);
        return *dashboard->exportDialog();
    }
    // Both ends are milliseconds counted from StartMs(), so a negative one lies before the start
    // of the test's clock.
    void SetRange(ExportDialog& dialog, std::int64_t fromMs, std::int64_t toMs)
    {
        dialog.fromEdit()->setDateTime(QDateTime::fromMSecsSinceEpoch(StartMs() + fromMs));
        dialog.toEdit()->setDateTime(QDateTime::fromMSecsSinceEpoch(StartMs() + toMs));
    }
    // Presses Export and lets the event loop run until the dialog is done.
    bool ExportAndWait(ExportDialog& dialog)
    {
        // The spy has to exist before the click, or an export that ends during the click would go
        // unseen. wait() notices only later signals, hence the check of the count before it. The
        // result is the signal's own flag, and false as well if no signal came within 20 seconds.
        QSignalSpy ended(&dialog, &ExportDialog::exportEnded);
        dialog.exportButton()->click();
        EXPECT_TRUE(ended.count() == 1 || ended.wait(20000));
        return !ended.isEmpty() && ended.front().front().toBool();
    }
    // Destroys the window while the tracker, the recorder and the core it was given still exist.
    void TearDown() override { dashboard.reset(); }

    std::unique_ptr<AlarmTracker> tracker;
    std::unique_ptr<TrendRecorder> trends;
    std::unique_ptr<DashboardWindow> dashboard;
};

}  // namespace

TEST_F(DashboardExport, TheDialogWritesTheChosenRangeOnAWorkerThread)
{
    ExportDialog& dialog = OpenDialog();
    for (std::int64_t second = 0; second < 6; ++second)
        Report(second * 1000, 200.0 + static_cast<double>(second));
    Tick(7000);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    // The readings 200 to 205 lie at seconds 0 to 5. From 2000 up to but not including 5000 leaves
    // 202, 203 and 204, which with the header makes four rows.
    SetRange(dialog, 2000, 5000);
    dialog.fileEdit()->setText(temp.file(QStringLiteral("dashboard.csv")));

    ASSERT_TRUE(ExportAndWait(dialog)) << dialog.statusLabel()->text().toStdString();
    const StrictCsv csv = ReadBack(QStringLiteral("dashboard.csv"));
    ASSERT_EQ(csv.rows.size(), 4u);
    EXPECT_EQ(csv.rows[1][1], "202");
    EXPECT_EQ(csv.rows[3][1], "204");
    EXPECT_TRUE(dialog.statusLabel()->text().startsWith(QStringLiteral("3 rows written")));
    EXPECT_EQ(dialog.progressBar()->value(), dialog.progressBar()->maximum());
    EXPECT_TRUE(dialog.exportButton()->isEnabled());

    // The same dialog is used for a second export, which shows that the first one left it ready.
    // The range now starts a minute before the clock's start, to take in the events recorded from
    // the beginning.
    dialog.eventsButton()->setChecked(true);
    dialog.encodingBox()->setCurrentIndex(1);
    SetRange(dialog, -60000, 7000);
    dialog.fileEdit()->setText(temp.file(QStringLiteral("events.csv")));
    ASSERT_TRUE(ExportAndWait(dialog)) << dialog.statusLabel()->text().toStdString();
    // The second encoding in the box writes no byte-order mark, so none is expected here.
    const StrictCsv events = ReadBack(QStringLiteral("events.csv"), false);
    ASSERT_GE(events.rows.size(), 2u);
    EXPECT_EQ(events.rows[0][1], "Kind");
}

TEST_F(DashboardExport, TheDialogOffersBothAsOneSpreadsheetFile)
{
    ExportDialog& dialog = OpenDialog();
    for (std::int64_t second = 0; second < 3; ++second)
        Report(second * 1000, 200.0 + static_cast<double>(second));
    Tick(4000);
    SetRange(dialog, 0, 2000);
    dialog.spreadsheetButton()->setChecked(true);
    EXPECT_FALSE(dialog.encodingBox()->isEnabled());
    dialog.fileEdit()->setText(temp.file(QStringLiteral("dashboard.xlsx")));

    ASSERT_TRUE(ExportAndWait(dialog)) << dialog.statusLabel()->text().toStdString();
    std::vector<std::string> sheets;
    // Sheet names in brackets are kept whole. Other lines are cut before their second number cell,
    // which leaves the time and the first value: "d:T\tn:200.0\tn:4.5" becomes "d:T\tn:200.0". A
    // line with fewer number cells stays whole, because the search then ends at npos.
    for (const std::string& line : XlsxReadBack(temp.fileStd(QStringLiteral("dashboard.xlsx"))))
        sheets.push_back(line.starts_with('[') ? line : line.substr(0, line.find("\tn:", line.find("\tn:") + 1)));
    // The order is the sheet name, its header, the readings at 0 and 1000, then the next sheet's
    // name. The reading at 2000 is the excluded end of the range.
    ASSERT_GE(sheets.size(), 5u);
    EXPECT_EQ(sheets[0], "[Readings]");
    EXPECT_EQ(sheets[2], "d:" + LocalText(0) + "\tn:200.0");
    EXPECT_EQ(sheets[3], "d:" + LocalText(1000) + "\tn:201.0");
    EXPECT_EQ(sheets[4], "[Events]");
}

TEST_F(DashboardExport, AMissingFileNameOrAnEmptyRangeIsSaidAndNothingStarts)
{
    ExportDialog& dialog = OpenDialog();
    SetRange(dialog, 0, 1000);
    dialog.exportButton()->click();
    // The refusal happens within the click itself, so the task can be checked at once without
    // waiting for a signal.
    EXPECT_FALSE(dialog.task().running());
    EXPECT_TRUE(dialog.statusLabel()->text().contains(QStringLiteral("Choose a file")));

    dialog.fileEdit()->setText(temp.file(QStringLiteral("x.csv")));
    // Equal ends make an empty range, since the end itself is not part of it.
    SetRange(dialog, 1000, 1000);
    dialog.exportButton()->click();
    EXPECT_FALSE(dialog.task().running());
    EXPECT_TRUE(dialog.statusLabel()->text().contains(QStringLiteral("before")));
}

TEST_F(DashboardExport, AnUnwritableFileIsSaidInTheDialog)
{
    ExportDialog& dialog = OpenDialog();
    Report(0, 220);
    Tick(1000);
    SetRange(dialog, -1000, 2000);
    dialog.fileEdit()->setText(temp.file(QStringLiteral("no-such-folder/x.csv")));

    // The name and the range pass the dialog's own checks, so this failure comes from the export
    // that was started and arrives through exportEnded.
    EXPECT_FALSE(ExportAndWait(dialog));
    EXPECT_TRUE(dialog.statusLabel()->text().contains(QStringLiteral("cannot write"))) << dialog.statusLabel()->text().toStdString();
}

TEST_F(DashboardExport, TheButtonOpensOneDialogAtATime)
{
    ExportDialog& dialog = OpenDialog();
    dashboard->exportButton()->click();
    // Comparing addresses shows that the second click kept the open dialog and did not replace it.
    EXPECT_EQ(dashboard->exportDialog(), &dialog);
    dialog.close();
    // A closed dialog goes away by a deferred delete, which is delivered by hand here because no
    // event loop is running. `dialog` must not be used after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dashboard->exportDialog(), nullptr);
}

TEST_F(DashboardExport, AFifoWhoseReaderGoesAwayFailsTheExportAndNotTheProgram)
{
    ExportDialog& dialog = OpenDialog();
    // More rows than a pipe holds, so the export is still writing when the
    // reader leaves.
    for (std::int64_t row = 0; row < 3000; ++row)
        Report(row, 200.0 + static_cast<double>(row % 2));
    // The values alternated between 200 and 201 because equal neighbours would be folded into one
    // row. The time alone takes 23 characters, so 3000 rows exceed 65536 bytes, the usual size of
    // a Linux pipe.
    Tick(4000);
    SetRange(dialog, -1000, 5000);
    const std::string fifo = temp.fileStd(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer, and the writer is started only further
    // down.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    dialog.fileEdit()->setText(QString::fromStdString(fifo));

    QSignalSpy ended(&dialog, &ExportDialog::exportEnded);
    dialog.exportButton()->click();
    // This waits without running the event loop, so the bytes have to come from the worker thread.
    pollfd readable{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 20000), 1) << "the export never wrote";
    char first[4096];
    // Takes at most 4096 bytes before the only read end is closed. The next write then fails with
    // EPIPE, and its SIGPIPE must not end the process, which is this test itself.
    EXPECT_GT(::read(reader, first, sizeof first), 0);
    ::close(reader);

    ASSERT_TRUE(ended.count() == 1 || ended.wait(20000));
    EXPECT_FALSE(ended.front().front().toBool());
    EXPECT_TRUE(dialog.statusLabel()->text().contains(QStringLiteral("Broken pipe")))
        << dialog.statusLabel()->text().toStdString();
}
