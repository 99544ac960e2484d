// korvoctl typeset: a paper typeset into its paper, answer paper and review paper, as the paper bank's
// "排版打印" does, written to a folder.
#include "korvoctl/CommandLine.h"
#include "korvoctl/Commands.h"

#include "db/Database.h"
#include "layout/LayoutDocuments.h"
#include "layout/PaperTypesetter.h"
#include "paperbank/LayoutSettingsFile.h"
#include "word/OfficeBridge.h"
#include "word/WordError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvo::ctl {

namespace {

// Parsed options for one typeset run; settings holds either the given path or the default settings
// file path.
struct TypesetArguments
{
    QString db;
    int course = 0;
    int paper = 0;
    QString out;
    QString settings;
};

// Of the five options only settings is optional; parseOptions receives the allowed names and then
// the required ones.
TypesetArguments parseTypesetArguments(const QStringList& args)
{
    const QHash<QString, QString> values = parseOptions(
        args,
        {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("paper"), QStringLiteral("out"),
         QStringLiteral("settings")},
        {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("paper"), QStringLiteral("out")});
    TypesetArguments a;
    a.db = values.value(QStringLiteral("db"));
    a.course = wholeNumber(QStringLiteral("course"), values.value(QStringLiteral("course")), 1);
    a.paper = wholeNumber(QStringLiteral("paper"), values.value(QStringLiteral("paper")), 1);
    a.out = values.value(QStringLiteral("out"));
    a.settings = values.value(QStringLiteral("settings"), paperbank::LayoutSettingsFile::defaultFilePath());
    // Only a settings path given explicitly must exist; the default path is not checked here.
    if (values.contains(QStringLiteral("settings")) && !QFileInfo(a.settings).isFile())
        throw CommandUsageError{QStringLiteral("no such settings file '%1'").arg(a.settings)};
    // The output folder is created while parsing, before any database is opened, so a run that
    // fails later can still leave an empty folder behind.
    if (!QDir().mkpath(a.out) || !QFileInfo(a.out).isWritable())
        throw CommandUsageError{QStringLiteral("cannot write into '%1'").arg(a.out)};
    return a;
}

// Throws when the file cannot be opened or when fewer bytes are written than given, quoting the
// device's error text.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw CommandUsageError{QStringLiteral("cannot write %1: %2").arg(path, f.errorString())};
}

// Opens the course, reads the layout settings, typesets the paper, then writes the three documents
// into the output folder and prints their paths.
int typeset(const TypesetArguments& a, QTextStream& out, QTextStream& err)
{
    const auto opened = openCourseDatabase(a.db, a.course, QStringLiteral("korvoctl-typeset"));
    const paperbank::LayoutSettings settings = paperbank::LayoutSettingsFile(a.settings).read();
    // The score box and placeholder documents of the user's data folder, as the program prints them.
    const layout::LayoutDocuments documents = layout::LayoutDocuments::load(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), false);
    layout::PaperTypesetter typesetter(*opened, a.course, settings, documents);
    // The Office bridge is handed over only when it reports itself available; otherwise the
    // typesetter gets nullptr.
    const word::OfficeBridge office;
    const layout::PaperTypesetter::Result r =
        typesetter.typeset(a.paper, word::OfficeBridge::isAvailable() ? &office : nullptr);
    switch (r.outcome) {
    case layout::PaperTypesetter::Outcome::PaperMissing:
        throw CommandUsageError{
            QStringLiteral("paper %1 does not exist in course %2").arg(a.paper).arg(a.course)};
    // A hand-entered paper returns Stopped before any file is written.
    case layout::PaperTypesetter::Outcome::HandEntered:
        err << "korvoctl typeset: paper " << a.paper
            << " was typed in by hand; its documents are edited, not typeset\n";
        return Stopped;
    case layout::PaperTypesetter::Outcome::Done:
        break;
    }
    const QDir dir(a.out);
    // Files are written in order, so a failure on a later one leaves the earlier ones in place.
    writeFile(dir.filePath(QStringLiteral("paper.docx")), r.documents.paper);
    writeFile(dir.filePath(QStringLiteral("answers.docx")), r.documents.answers);
    writeFile(dir.filePath(QStringLiteral("review.docx")), r.documents.review);
    // Problems are reported after the files are written and do not change the exit code.
    for (const QString& problem : r.problems)
        err << "korvoctl typeset: " << problem << '\n';
    out << dir.filePath(QStringLiteral("paper.docx")) << '\n'
        << dir.filePath(QStringLiteral("answers.docx")) << '\n'
        << dir.filePath(QStringLiteral("review.docx")) << '\n';
    return Success;
}

} // namespace

int cmdTypeset(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("typeset"), err,
                      [&] { return typeset(parseTypesetArguments(args), out, err); });
}

} // namespace korvo::ctl
