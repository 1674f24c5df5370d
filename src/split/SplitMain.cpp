// quenmark-split: separates history files by record kind. Started from the
// main window's toolbar without arguments, it asks for the files with a file
// dialog and shows what it wrote in a message; from a shell it takes the
// files as arguments and tells on standard output.
#include "split/HistorySplit.h"

#include "cli/CommandOptions.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Done = 0, Failed = 1;

constexpr const char* UsageLine = "Usage: quenmark-split [--out FOLDER] [--utf8] [FILE...]\n";
// What --help prints below the usage line.
constexpr const char* HelpBody =
    "Separates Quenmark history files (.Log, .OLD) by record kind into files next to them:\n"
    "FILE.events.txt (system events), FILE.remarks.txt, FILE.dumps.txt (record lines),\n"
    "FILE.data.csv (CSV data records) and FILE.raw.csv (raw byte records) with the date and\n"
    "time first, FILE.broken.txt (lines that are no record, unchanged).\n"
    "Without files, asks for them with a file dialog.\n"
    "\n"
    "  --out FOLDER      writes into FOLDER instead\n"
    "  --utf8            converts the texts from code page 932 to UTF-8\n"
    "  --version         the version and the licence\n"
    "  -h, --help        this text\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, 64 bad options.\n";

// An empty file list is not an empty run: main then asks for the files with the dialog.
struct SplitRequest {
    QStringList files;
    SplitOptions options;
};

// Ends with the program's exit status, everything said on `out`/`err`.
int SplitAll(const SplitRequest& request, QString& out, QString& err)
{
    // One failed file sets the status for the whole run, and later successes do not reset it. The
    // files after it are still separated.
    int status = Done;
    for (const QString& file : request.files) {
        const SplitResult result = SplitHistoryFile(file, request.options);
        if (!result.error.isEmpty()) {
            err += QStringLiteral("quenmark-split: %1\n").arg(result.error);
            status = Failed;
            continue;
        }
        out += DescribeSplit(result);
    }
    return status;
}

// The QApplication is made on this path only, so a run with files on the command line needs no
// display. It must exist before the dialog. No exec call is needed, as the dialog and the message
// box run their own event loops until they are closed.
int SplitWithDialog(int argc, char** argv, SplitOptions options)
{
    QApplication app(argc, argv);
    const QStringList files = QFileDialog::getOpenFileNames(
        nullptr, QStringLiteral("History files to separate"), QString(),
        QStringLiteral("History files (*.Log *.log *.OLD *.old);;All files (*)"));
    // A cancelled dialog counts as done and shows no message.
    if (files.isEmpty())
        return Done;
    QString out, err;
    const int status = SplitAll({files, options}, out, err);
    // If two of three files succeed, the warning shows the error first and then what the other two
    // gave, so the finished work is told as well.
    if (status == Done)
        QMessageBox::information(nullptr, QStringLiteral("quenmark-split"), out);
    else
        QMessageBox::warning(nullptr, QStringLiteral("quenmark-split"), err + out);
    return status;
}

void Print(std::FILE* stream, const QString& text)
{
    // Uses the local encoding, as main does when it reads the arguments, so file names come out in
    // the encoding they were given in.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandWords words = ReadCommandWords(std::vector<std::string>(argv + 1, argv + argc),
                                                {{"--help", ""}, {"--version", ""}, {"--utf8", ""}, {"--out", "a folder"}});
    if (!words.error.empty())
        return RefuseCommandLine("quenmark-split", words.error, UsageLine);
    SplitRequest request;
    // The first --help or --version met here ends the run before any file is touched, even when
    // files were given. If --out occurs twice, the later folder replaces the earlier one.
    for (const GivenOption& option : words.options) {
        if (option.name == "--help") {
            std::fputs(UsageLine, stdout);
            std::fputs(HelpBody, stdout);
            return Done;
        }
        if (option.name == "--version") {
            std::fputs(VersionText("quenmark-split").c_str(), stdout);
            return Done;
        }
        // The last branch takes whatever is left as --out. An option added to the list above needs
        // its own test before it, or its value would become the output folder.
        if (option.name == "--utf8")
            request.options.utf8 = true;
        else
            request.options.outFolder = QString::fromLocal8Bit(option.value);
    }
    for (const std::string& file : words.arguments)
        request.files.append(QString::fromLocal8Bit(file));
    // The options given so far hold for the dialog too: --utf8 alone asks for files and converts
    // their texts.
    if (request.files.isEmpty())
        return SplitWithDialog(argc, argv, request.options);
    QString out, err;
    const int status = SplitAll(request, out, err);
    // Both texts are collected over the whole run, so nothing is printed until the last file is
    // finished, and the results come before the errors.
    Print(stdout, out);
    Print(stderr, err);
    return status;
}
