// korvoctl export-word: the questions of a catalogue subtree written into one Word document, as the
// question bank's output writes them, numbered through the document.
#include "korvoctl/CommandLine.h"
#include "korvoctl/Commands.h"

#include "db/Database.h"
#include "exchange/BankArchiveExport.h"
#include "exchange/OutputFile.h"
#include "exchange/QuestionOutput.h"
#include "word/WordError.h"

namespace korvo::ctl {

namespace {

// Takes db, course and catalogue, all three required, plus exactly one output document path. It
// builds the catalogue subtree's questions into one document and writes it to that path. A
// WordError, an empty result or a failed write each say the window's text on out, give details on
// err, and return Stopped.
int exportWord(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QStringList names = {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("catalogue")};
    const NamedArguments parsed =
        parseNamedArguments(args, names, names, QStringLiteral("name exactly one document to write"));
    const int course =
        wholeNumber(QStringLiteral("course"), parsed.values.value(QStringLiteral("course")), 1);
    const int catalogue =
        wholeNumber(QStringLiteral("catalogue"), parsed.values.value(QStringLiteral("catalogue")), 1);

    auto db = openCourseDatabase(parsed.values.value(QStringLiteral("db")), course,
                                 QStringLiteral("korvoctl-export-word"));
    // An empty subtree is taken to mean the catalogue does not exist in this course.
    const QList<int> subtree = exchange::BankArchiveExport(*db, course).subtree(catalogue);
    if (subtree.isEmpty())
        throw CommandUsageError{
            QStringLiteral("catalogue %1 does not exist in course %2").arg(catalogue).arg(course)};

    // The document is kept optional so that a build producing nothing can be told apart from one
    // that throws.
    std::optional<word::DocxPackage> doc;
    QByteArray bytes;
    try {
        // The window's first output: each question followed by "答案：" and its answer.
        doc = exchange::QuestionOutput(*db, course).build(subtree, exchange::OutputLayout::Plain, true);
        // toBytes runs inside the try, so a WordError raised while serialising is reported in the
        // same way as one raised while building.
        if (doc)
            bytes = doc->toBytes();
    } catch (const word::WordError& e) {
        out << e.message() << '\n';
        err << "korvoctl export-word: " << e.detail() << '\n';
        return Stopped;
    }
    if (!doc) {
        out << exchange::QuestionOutput::NothingToWriteText << '\n';
        return Stopped;
    }
    // write returns a failure text, or nothing when the file was written.
    if (const std::optional<QString> failure = exchange::OutputFile::write(parsed.file, bytes)) {
        out << exchange::OutputFile::FailedText << '\n';
        err << "korvoctl export-word: " << *failure << '\n';
        return Stopped;
    }
    // The confirmation goes to err, so out receives nothing when the command succeeds.
    err << "wrote " << parsed.file << '\n';
    return Success;
}

} // namespace

int cmdExportWord(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("export-word"), err, [&] { return exportWord(args, out, err); });
}

} // namespace korvo::ctl
