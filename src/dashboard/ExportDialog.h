#pragma once
// The dashboard's export: a time range, the encoding, readings or events and
// a file, then the export on a worker thread with a progress bar and a
// cancel button. Shown without a modal loop, so the dashboard keeps
// following the unit; tests fill the fields and press the buttons directly.
#include "export/ExportOptions.h"

#include <QDateTime>
#include <QDialog>
#include <string>

class ExportTask;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class ExportDialog : public QDialog {
    Q_OBJECT

public:
    // `storePath`: the reading store to export; the range starts as
    // [from, to).
    ExportDialog(std::string storePath, const QDateTime& from, const QDateTime& to, QWidget* parent = nullptr);
    ~ExportDialog() override;

    QDateTimeEdit* fromEdit() const { return from_; }
    QDateTimeEdit* toEdit() const { return to_; }
    QComboBox* encodingBox() const { return encoding_; }
    QRadioButton* eventsButton() const { return events_; }
    QRadioButton* spreadsheetButton() const { return spreadsheet_; }
    QLineEdit* fileEdit() const { return file_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* statusLabel() const { return status_; }
    ExportTask& task() const { return *task_; }

    // What the fields ask for.
    ExportOptions options() const;
    // Offers another range, unless an export runs.
    void setRange(const QDateTime& from, const QDateTime& to);

protected:
    // Closing the dialog cancels a running export.
    void reject() override;

signals:
    // The export ended (done, failed or cancelled); the text is in the
    // status label too.
    void exportEnded(bool done);

private:
    void chooseFile();
    void startExport();
    void cancelOrClose();
    void showProgress(qint64 rows, qint64 total);
    void showEnd(int status, qint64 rows, const QString& error);
    void setEditable(bool editable);

    std::string storePath_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QComboBox* encoding_;
    QRadioButton* readings_;
    QRadioButton* events_;
    QRadioButton* spreadsheet_;
    QLineEdit* file_;
    QPushButton* choose_;
    QPushButton* export_;
    QPushButton* cancel_;
    QProgressBar* progress_;
    QLabel* status_;
    ExportTask* task_;
};
