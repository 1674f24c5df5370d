/*
 * Collects a time range, a choice of rows, an encoding and a file, and runs an export of a reading
 * store with them. startExport checks the fields, hands them to the task and locks the form; the
 * task's progress and end signals then drive the bar and the status line, and the end unlocks the
 * form. One button serves both to cancel a running export and to close the dialog, and its text
 * follows the lock.
 */
#include "dashboard/ExportDialog.h"

#include "export/ExportTask.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTimeEdit* MakeTimeEdit(const QDateTime& value, QWidget* parent)
{
    auto* edit = new QDateTimeEdit(value, parent);
    edit->setDisplayFormat(TimeFormat);
    edit->setCalendarPopup(true);
    return edit;
}

}  // namespace

ExportDialog::ExportDialog(std::string storePath, const QDateTime& from, const QDateTime& to, QWidget* parent)
    : QDialog(parent),
      storePath_(std::move(storePath)),
      from_(MakeTimeEdit(from, this)),
      to_(MakeTimeEdit(to, this)),
      encoding_(new QComboBox(this)),
      readings_(new QRadioButton(QStringLiteral("Readings"), this)),
      events_(new QRadioButton(QStringLiteral("Events"), this)),
      spreadsheet_(new QRadioButton(QStringLiteral("Both, as a spreadsheet (xlsx)"), this)),
      file_(new QLineEdit(this)),
      choose_(new QPushButton(QStringLiteral("Choose…"), this)),
      export_(new QPushButton(QStringLiteral("Export"), this)),
      cancel_(new QPushButton(QStringLiteral("Close"), this)),
      progress_(new QProgressBar(this)),
      status_(new QLabel(this)),
      task_(new ExportTask(this))
{
    setWindowTitle(QStringLiteral("Export"));
    setMinimumWidth(520);
    file_->setMinimumWidth(300);
    // The item data carries the enum's value, which options() reads back, so the order and wording
    // of the entries can change freely.
    encoding_->addItem(QStringLiteral("UTF-8 (with byte-order mark)"), static_cast<int>(ExportEncoding::Utf8));
    encoding_->addItem(QStringLiteral("Shift_JIS (code page 932)"), static_cast<int>(ExportEncoding::Cp932));
    readings_->setChecked(true);
    auto* content = new QButtonGroup(this);
    content->addButton(readings_);
    content->addButton(events_);
    // The group lets only one of the three be checked, so options() can tell them apart by testing
    // two.
    content->addButton(spreadsheet_);
    auto* contentRow = new QHBoxLayout;
    contentRow->addWidget(readings_);
    contentRow->addWidget(events_);
    contentRow->addWidget(spreadsheet_);
    // A spreadsheet file has no encoding to choose.
    connect(spreadsheet_, &QRadioButton::toggled, encoding_, [this](bool on) { encoding_->setEnabled(!on); });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_);
    fileRow->addWidget(choose_);
    status_->setWordWrap(true);
    // A range of 0..1 at value 0 gives an empty bar at rest until the first progress arrives.
    progress_->setRange(0, 1);
    progress_->setValue(0);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("From"), from_);
    form->addRow(QStringLiteral("To (not included)"), to_);
    form->addRow(QStringLiteral("Rows"), contentRow);
    form->addRow(QStringLiteral("Encoding"), encoding_);
    form->addRow(QStringLiteral("File"), fileRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(export_);
    buttons->addWidget(cancel_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(progress_);
    column->addWidget(status_);
    column->addLayout(buttons);

    export_->setDefault(true);
    connect(choose_, &QPushButton::clicked, this, &ExportDialog::chooseFile);
    connect(export_, &QPushButton::clicked, this, &ExportDialog::startExport);
    connect(cancel_, &QPushButton::clicked, this, &ExportDialog::cancelOrClose);
    connect(task_, &ExportTask::progressed, this, &ExportDialog::showProgress);
    connect(task_, &ExportTask::finished, this, &ExportDialog::showEnd);
}

ExportDialog::~ExportDialog() = default;  // the task cancels and waits

ExportOptions ExportDialog::options() const
{
    ExportOptions options;
    options.storePath = storePath_;
    options.fromMs = from_->dateTime().toMSecsSinceEpoch();
    options.toMs = to_->dateTime().toMSecsSinceEpoch();
    options.encoding = static_cast<ExportEncoding>(encoding_->currentData().toInt());
    // The spreadsheet choice leaves the content at Readings and is told by the format alone.
    options.content = events_->isChecked() ? ExportContent::Events : ExportContent::Readings;
    options.format = spreadsheet_->isChecked() ? ExportFormat::Xlsx : ExportFormat::Csv;
    options.outPath = file_->text().toStdString();
    return options;
}

void ExportDialog::setRange(const QDateTime& from, const QDateTime& to)
{
    // While an export runs the fields show what it was started with, so a new range is dropped,
    // not kept for later.
    if (task_->running())
        return;
    from_->setDateTime(from);
    to_->setDateTime(to);
}

void ExportDialog::chooseFile()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export to"), file_->text(),
                                                      QStringLiteral("CSV files (*.csv);;Spreadsheets (*.xlsx);;All files (*)"));
    if (!file.isEmpty())
        file_->setText(file);
}

void ExportDialog::startExport()
{
    // The fields are read once, so the checks and the task work on the same values.
    const ExportOptions wanted = options();
    if (wanted.outPath.empty()) {
        status_->setText(QStringLiteral("Choose a file to export to."));
        return;
    }
    // As the end is not included, equal times would cover nothing and are refused as well.
    if (wanted.fromMs >= wanted.toMs) {
        status_->setText(QStringLiteral("\"From\" must come before \"To\"."));
        return;
    }
    // If the task does not start, the form stays editable and the status line keeps its text.
    if (!task_->start(wanted))
        return;
    setEditable(false);
    status_->setText(QStringLiteral("Exporting…"));
}

void ExportDialog::cancelOrClose()
{
    if (task_->running()) {
        // This only asks for the end: the dialog stays open and locked until the task reports back
        // to showEnd, which turns the button into Close again.
        task_->cancel();
        return;
    }
    close();
}

// Escape comes here, and so does closing the visible dialog, since QDialog turns a close into a
// reject. Cancelling first keeps an export from going on behind a hidden dialog.
void ExportDialog::reject()
{
    task_->cancel();
    QDialog::reject();
}

void ExportDialog::showProgress(qint64 rows, qint64 total)
{
    // A range of 0..0 makes the bar a busy indicator when the total is not known.
    const int scale = total > 0 ? 1000 : 0;
    progress_->setRange(0, scale);
    // Scales to thousandths: 500 of 2000 rows give 250, and a count beyond the total stays at
    // 1000. The product is worked out in 64 bits, as 3,000,000 rows times 1000 would not fit an
    // int; only the result is narrowed.
    progress_->setValue(total > 0 ? static_cast<int>(std::min<qint64>(rows, total) * scale / total) : 0);
    status_->setText(QStringLiteral("Exporting… %L1 rows").arg(rows));
}

void ExportDialog::showEnd(int status, qint64 rows, const QString& error)
{
    setEditable(true);
    const bool done = static_cast<ExportStatus>(status) == ExportStatus::Done;
    // Back to a fixed range, which also stops the busy indicator of an export whose total was not
    // known.
    progress_->setRange(0, 1);
    progress_->setValue(done ? 1 : 0);
    // The path can be read from the field because the form was locked during the export. It is
    // filled in after the count, so that a "%1" in a file name is not taken for a placeholder.
    if (done)
        status_->setText(QStringLiteral("%L1 rows written to %2").arg(rows).arg(file_->text()));
    else if (static_cast<ExportStatus>(status) == ExportStatus::Cancelled)
        status_->setText(QStringLiteral("Cancelled; the file was not written."));
    else
        status_->setText(error);
    // Sent last, so that a receiver finds the form unlocked and the status line set.
    emit exportEnded(done);
}

void ExportDialog::setEditable(bool editable)
{
    for (QWidget* field : std::initializer_list<QWidget*>{from_, to_, readings_, events_, spreadsheet_, file_, choose_, export_})
        field->setEnabled(editable);
    // Kept out of the loop: unlocking the form must not bring the encoding back while the
    // spreadsheet choice is checked.
    encoding_->setEnabled(editable && !spreadsheet_->isChecked());
    // The button itself is never disabled here, since it is the way to stop a running export; its
    // text tells which of the two things cancelOrClose will do.
    cancel_->setText(editable ? QStringLiteral("Close") : QStringLiteral("Cancel"));
}
