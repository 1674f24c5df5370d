/*
 * Reads a history file once, line by line, finds the kind of each line and appends it to the
 * output of that kind. HistoryReader decides where a line goes, SplitOutputs owns the files and
 * keeps the first error, and SplitHistoryFile joins the two. The outputs are QSaveFile objects, so
 * an existing file is replaced only by commit, which must come after the whole input was read
 * without an error.
 */
#include "split/HistorySplit.h"

#include "history/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <optional>

namespace {

constexpr const char* LineEnd = "\r\n";

QString OutputPath(const QString& input, const SplitOptions& options, SplitKind kind)
{
    const QFileInfo info(input);
    const QString folder = options.outFolder.isEmpty() ? info.absolutePath() : options.outFolder;
    const QString suffix = IsCsvKind(kind) ? QStringLiteral("csv") : QStringLiteral("txt");
    const QString kindName = QString::fromLatin1(KindName(kind).data(), static_cast<qsizetype>(KindName(kind).size()));
    // The whole file name is kept, extension included, so press.Log and press.OLD in one folder do
    // not share outputs.
    return QDir(folder).filePath(info.fileName() + '.' + kindName + '.' + suffix);
}

// The output files of one input, each opened when its first record comes.
class SplitOutputs {
public:
    SplitOutputs(const QString& input, const SplitOptions& options) : input_(input), options_(options) {}

    bool write(SplitKind kind, std::string_view line)
    {
        QSaveFile* file = open(kind);
        if (!file)
            return false;
        // Broken lines go out byte for byte even with utf8 set: they need not be valid text, and
        // decoding could change them.
        if (kind != SplitKind::Broken && options_.utf8)
            return append(*file, FromAnsi(line).toUtf8());
        return append(*file, QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    }

    // Replaces the outputs; the first error, if any, with the file's name.
    QString commit()
    {
        // A failed commit does not stop the loop: the remaining outputs are still replaced, and
        // only the first problem is kept.
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (files_[i] && !files_[i]->commit() && error_.isEmpty())
                error_ = Problem(*files_[i]);
        return error_;
    }

    const QString& error() const { return error_; }

    std::vector<SplitOutput> outputs(const SplitResult& counts) const
    {
        std::vector<SplitOutput> written;
        for (SplitKind kind : AllSplitKinds)
            if (const auto& file = files_[static_cast<std::size_t>(kind)])
                written.push_back({kind, file->fileName(), counts.count(kind)});
        return written;
    }

private:
    static QString Problem(const QSaveFile& file)
    {
        return QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
    }

    // The slot stays filled after a failed open, so a file in it is not proof that it can be
    // written; error_ decides that.
    QSaveFile* open(SplitKind kind)
    {
        std::unique_ptr<QSaveFile>& file = files_[static_cast<std::size_t>(kind)];
        if (file)
            return error_.isEmpty() ? file.get() : nullptr;
        file = std::make_unique<QSaveFile>(OutputPath(input_, options_, kind));
        if (!file->open(QIODevice::WriteOnly)) {
            error_ = Problem(*file);
            return nullptr;
        }
        // The column names go in at creation only, which keeps them on the first line, and they
        // are not counted as a record.
        if (IsCsvKind(kind))
            append(*file, QByteArrayView(CsvHeader(kind).data(), static_cast<qsizetype>(CsvHeader(kind).size())));
        return file.get();
    }

    bool append(QSaveFile& file, QByteArrayView line)
    {
        // The file is opened without text translation, so the two bytes of the line end are
        // written as they are, whatever ending the input line had.
        if (file.write(line.data(), line.size()) == line.size() && file.write(LineEnd, 2) == 2)
            return true;
        if (error_.isEmpty())
            error_ = Problem(file);
        return false;
    }

    QString input_;
    SplitOptions options_;
    // Indexed by the value of SplitKind, which therefore has to run from 0 without gaps; a null
    // entry is a kind that has not occurred.
    std::array<std::unique_ptr<QSaveFile>, AllSplitKinds.size()> files_;
    QString error_;
};

std::string_view WithoutLineEnd(const QByteArray& line)
{
    std::string_view text(line.constData(), static_cast<std::size_t>(line.size()));
    // Strips every trailing CR and LF, so "abc\r\r\n" gives "abc", and a last line without an
    // ending is left as it is. The result points into the byte array, which must stay alive while
    // it is used.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Reads the input line by line and hands every record, with the
// continuation lines its count claims, to its output.
class HistoryReader {
public:
    HistoryReader(QFile& input, SplitOutputs& outputs, SplitResult& result)
        : input_(input), outputs_(outputs), result_(result)
    {
    }

    bool run()
    {
        while (!input_.atEnd()) {
            const QByteArray line = input_.readLine();
            ++result_.lines;
            if (!take(WithoutLineEnd(line)))
                return false;
        }
        return true;
    }

private:
    bool take(std::string_view line)
    {
        // Claimed lines are not parsed, even if they look like records: after a count of 2 the
        // next two lines follow their record and add nothing to the record counts.
        if (continuationLeft_ > 0) {
            --continuationLeft_;
            return outputs_.write(continuationKind_, line);
        }
        const std::optional<HistoryRecord> record = ParseHistoryLine(line);
        const SplitKind kind = record ? KindOf(*record) : SplitKind::Broken;
        ++result_.records[static_cast<std::size_t>(kind)];
        // Without a record there is no count to take over. A record of a CSV kind has a count of 0
        // here, because KindOf sends received records with continuation lines to Events.
        if (record && kind != SplitKind::Broken) {
            continuationLeft_ = record->continuationCount;
            continuationKind_ = kind;
        }
        if (record && IsCsvKind(kind))
            return outputs_.write(kind, CsvRow(*record));
        return outputs_.write(kind, line);
    }

    QFile& input_;
    SplitOutputs& outputs_;
    SplitResult& result_;
    int continuationLeft_ = 0;
    SplitKind continuationKind_ = SplitKind::Events;
};

}  // namespace

SplitResult SplitHistoryFile(const QString& input, const SplitOptions& options)
{
    SplitResult result;
    result.input = input;
    QFile file(input);
    // A folder is tested for separately, so that the message can name the reason itself.
    if (QFileInfo(input).isDir() || !file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot read %1: %2")
                           .arg(input, QFileInfo(input).isDir() ? QStringLiteral("it is a folder") : file.errorString());
        return result;
    }
    SplitOutputs outputs(input, options);
    if (!HistoryReader(file, outputs, result).run()) {
        result.error = outputs.error();
        return result;  // the unfinished outputs are dropped, the old ones stay
    }
    // HistoryReader reports failed writes only, so a read error has to be looked for here, before
    // commit could replace good outputs with shortened ones.
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("cannot read %1: %2").arg(input, file.errorString());
        return result;
    }
    result.error = outputs.commit();
    result.outputs = outputs.outputs(result);
    return result;
}

QString DescribeSplit(const SplitResult& result)
{
    if (!result.error.isEmpty())
        return result.error;
    QString text = QStringLiteral("%1: %2 lines\n").arg(result.input).arg(result.lines);
    for (const SplitOutput& output : result.outputs) {
        const std::string_view name = KindName(output.kind);
        text += QStringLiteral("  %1: %2 records (%3)\n")
                    .arg(output.path)
                    .arg(output.records)
                    .arg(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    // This happens only for an input without lines, since even an empty line goes to the broken
    // file.
    if (result.outputs.empty())
        text += QStringLiteral("  no records\n");
    if (const std::size_t broken = result.count(SplitKind::Broken))
        text += QStringLiteral("  %1 broken lines, kept unchanged in the broken file\n").arg(broken);
    return text;
}
