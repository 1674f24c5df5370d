// quenmark-split: separates history files by record kind. Started from the
// main window's toolbar without arguments, it asks for the files with a file
// dialog and shows what it wrote in a message; from a shell it takes the
// files as arguments and tells on standard output.
#include "split/HistorySplit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>
#include <memory>

namespace {

constexpr int Done = 0, Failed = 1, BadUsage = 2;

struct SplitRequest {
    QStringList files;
    SplitOptions options;
};

// Ends with the program's exit status, everything said on `out`/`err`.
int SplitAll(const SplitRequest& request, QString& out, QString& err)
{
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

int SplitWithDialog(int argc, char** argv, SplitOptions options)
{
    QApplication app(argc, argv);
    const QStringList files = QFileDialog::getOpenFileNames(
        nullptr, QStringLiteral("History files to separate"), QString(),
        QStringLiteral("History files (*.Log *.log *.OLD *.old);;All files (*)"));
    if (files.isEmpty())
        return Done;
    QString out, err;
    const int status = SplitAll({files, options}, out, err);
    if (status == Done)
        QMessageBox::information(nullptr, QStringLiteral("quenmark-split"), out);
    else
        QMessageBox::warning(nullptr, QStringLiteral("quenmark-split"), err + out);
    return status;
}

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

}  // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<QCoreApplication> parsing = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quenmark-split"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Separates Quenmark history files (.Log, .OLD) by record kind into files next to them:\n"
        "<file>.events.txt (system events), <file>.remarks.txt, <file>.dumps.txt (record lines),\n"
        "<file>.data.csv (CSV data records) and <file>.raw.csv (raw byte records) with the date and\n"
        "time first, <file>.broken.txt (lines that are no record, unchanged).\n"
        "Without files, asks for them with a file dialog."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Writes into <folder>."),
                                       QStringLiteral("folder"));
    const QCommandLineOption utf8Option(QStringLiteral("utf8"),
                                        QStringLiteral("Converts the texts from code page 932 to UTF-8."));
    parser.addOptions({outOption, utf8Option});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("History files."), QStringLiteral("[files...]"));
    if (!parser.parse(QCoreApplication::arguments())) {
        Print(stderr, QStringLiteral("quenmark-split: %1\n").arg(parser.errorText()));
        return BadUsage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Done);

    SplitRequest request{parser.positionalArguments(), {parser.value(outOption), parser.isSet(utf8Option)}};
    parsing.reset();
    if (request.files.isEmpty())
        return SplitWithDialog(argc, argv, request.options);
    QString out, err;
    const int status = SplitAll(request, out, err);
    Print(stdout, out);
    Print(stderr, err);
    return status;
}
