// korvoctl import-word: the question bank's import of prepared documents, from the command line.
#include "korvoctl/CommandLine.h"
#include "korvoctl/Commands.h"
#include "korvoctl/ConsoleDialogs.h"

#include "app/Settings.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "exchange/WordImport.h"

#include <QFileInfo>
#include <QHash>
#include <optional>

namespace korvo::ctl {

namespace {

// storedSizeLimit is in bytes, whether it comes from --max-stored-mb or from the settings.
struct ImportArguments
{
    QString db;
    int course = 0;
    int catalogue = 0;
    exchange::ImportVariant variant = exchange::ImportVariant::Parameters;
    qint64 storedSizeLimit = 0;
    QString file;
};

// Requires db, course and catalogue; variant defaults to "params", and any value other than
// params, corrected or plain is refused. --max-stored-mb is converted from megabytes by shifting
// left 20 bits, so 5 becomes 5242880 bytes. The single document argument must name an existing
// regular file, so a directory is refused here.
ImportArguments parseImportArguments(const QStringList& args)
{
    const NamedArguments parsed =
        parseNamedArguments(args,
                            {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("catalogue"),
                             QStringLiteral("variant"), QStringLiteral("max-stored-mb")},
                            {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("catalogue")},
                            QStringLiteral("name exactly one document to import"));
    const QHash<QString, QString>& values = parsed.values;

    ImportArguments a;
    a.db = values.value(QStringLiteral("db"));
    a.course = wholeNumber(QStringLiteral("course"), values.value(QStringLiteral("course")), 1);
    a.catalogue = wholeNumber(QStringLiteral("catalogue"), values.value(QStringLiteral("catalogue")), 1);
    const QString variant = values.value(QStringLiteral("variant"), QStringLiteral("params"));
    if (variant == QLatin1String("params"))
        a.variant = exchange::ImportVariant::Parameters;
    else if (variant == QLatin1String("corrected"))
        a.variant = exchange::ImportVariant::Corrected;
    else if (variant == QLatin1String("plain"))
        a.variant = exchange::ImportVariant::Plain;
    else
        throw CommandUsageError{QStringLiteral("--variant must be params, corrected or plain")};
    // The limit of the settings unless the command names its own.
    a.storedSizeLimit = values.contains(QStringLiteral("max-stored-mb"))
                            ? qint64(wholeNumber(QStringLiteral("max-stored-mb"),
                                                 values.value(QStringLiteral("max-stored-mb")), 1))
                                  << 20
                            : app::Settings().importLimit();
    a.file = parsed.file;
    if (!QFileInfo(a.file).isFile())
        throw CommandUsageError{QStringLiteral("no such file '%1'").arg(a.file)};
    return a;
}

// First checks that the catalogue exists in the course's question catalogue table, then routes
// every import dialog to out through the console. An invalid catalogue throws a usage error. A
// failed leaf check or parameter table check returns Stopped after the import has said its
// message.
int importWord(const ImportArguments& a, QTextStream& out, QTextStream& err)
{
    const auto opened = openCourseDatabase(a.db, a.course, QStringLiteral("korvoctl-import"));
    db::Database& db = *opened;
    if (db.scalar(QStringLiteral("SELECT count(*) FROM ") + db::courseTable(db::CourseTable::Mulu, a.course) +
                      QStringLiteral(" WHERE MULU_ID = ?"),
                  {a.catalogue})
            .toInt() == 0)
        throw CommandUsageError{
            QStringLiteral("catalogue %1 does not exist in course %2").arg(a.catalogue).arg(a.course)};

    // The scope is declared after the console, so it is destroyed first and restores the previous
    // service while the console still exists; swapping the two declarations would leave the dead
    // console installed for a moment.
    ConsoleDialogs console(out);
    DialogScope scope(&console);
    exchange::WordImport import(db, a.course, a.variant);
    import.setStoredSizeLimit(a.storedSizeLimit);
    // The leaf check runs before the parameter table check, and if it fails the parameter tables
    // are never checked.
    if (!import.checkLeafCatalogue(a.catalogue) || !import.checkParameterTables())
        return Stopped;
    const exchange::WordImport::Outcome outcome = import.importFile(a.catalogue, a.file);
    // The count is reported even for an import that stopped early; the exit code then turns on
    // completed alone.
    err << "imported " << outcome.questionIds.size() << " questions\n";
    return outcome.completed ? Success : Stopped;
}

} // namespace

// Parsing runs inside the callable, so a missing file or a bad variant reaches runCommand as a
// usage error.
int cmdImportWord(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("import-word"), err,
                      [&] { return importWord(parseImportArguments(args), out, err); });
}

} // namespace korvo::ctl
