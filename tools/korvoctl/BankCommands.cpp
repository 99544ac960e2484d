// korvoctl export-bank / import-bank: question-bank archives from the command line.
#include "korvoctl/CommandLine.h"
#include "korvoctl/Commands.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "exchange/BankArchiveExport.h"
#include "exchange/BankArchiveImport.h"

#include <QFileInfo>
#include <QHash>

namespace korvo::ctl {

namespace {

struct BankArguments
{
    QString db;
    int course = 0;
    int catalogue = 0;
    int account = 0;
    QString file;
};

// "--name value" options and exactly one archive file.
BankArguments parseBankArguments(const QStringList& args, const QStringList& names,
                                 const QStringList& required)
{
    const NamedArguments parsed =
        parseNamedArguments(args, names, required, QStringLiteral("name exactly one archive file"));
    const QHash<QString, QString>& values = parsed.values;

    BankArguments a;
    a.db = values.value(QStringLiteral("db"));
    a.course = wholeNumber(QStringLiteral("course"), values.value(QStringLiteral("course")), 1);
    if (values.contains(QStringLiteral("catalogue")))
        a.catalogue = wholeNumber(QStringLiteral("catalogue"), values.value(QStringLiteral("catalogue")), 1);
    if (values.contains(QStringLiteral("account")))
        a.account = wholeNumber(QStringLiteral("account"), values.value(QStringLiteral("account")), 0);
    a.file = parsed.file;
    return a;
}

int exportBank(const BankArguments& a, QTextStream& out, QTextStream& err)
{
    auto db = openCourseDatabase(a.db, a.course, QStringLiteral("korvoctl-export-bank"));
    exchange::BankArchiveExport exporter(*db, a.course);
    const QList<int> ids = exporter.subtree(a.catalogue);
    if (ids.isEmpty())
        throw CommandUsageError{
            QStringLiteral("catalogue %1 does not exist in course %2").arg(a.catalogue).arg(a.course)};
    const exchange::BankArchiveExport::Outcome outcome = exporter.exportCatalogues(ids, a.file);
    if (!outcome.archiveError.isEmpty())
        out << outcome.archiveError << '\n';
    out << outcome.message << '\n';
    if (outcome.result != exchange::BankArchiveExport::Result::Done) {
        err << "korvoctl export-bank: " << outcome.detail << '\n';
        return Stopped;
    }
    err << "exported " << outcome.catalogues << " catalogues and " << outcome.questions << " questions\n";
    return Success;
}

int importBank(const BankArguments& a, QTextStream& out, QTextStream& err)
{
    if (!QFileInfo(a.file).isFile())
        throw CommandUsageError{QStringLiteral("no such file '%1'").arg(a.file)};
    auto db = openCourseDatabase(a.db, a.course, QStringLiteral("korvoctl-import-bank"));
    if (a.account != 0 &&
        db->scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST WHERE SAccount = ?"), {a.account})
                .toInt() == 0)
        throw CommandUsageError{QStringLiteral("account %1 does not exist").arg(a.account)};
    exchange::BankArchiveImport importer(*db, a.course, a.account);
    const exchange::BankArchiveImport::Outcome outcome = importer.importFile(a.file);
    if (!outcome.archiveError.isEmpty())
        out << outcome.archiveError << '\n';
    if (!outcome.message.isEmpty())
        out << outcome.message << '\n';
    if (outcome.result != exchange::BankArchiveImport::Result::Done) {
        err << "korvoctl import-bank: " << outcome.detail << '\n';
        return Stopped;
    }
    QStringList ids;
    for (int id : outcome.catalogueIds)
        ids << QString::number(id);
    err << "imported " << outcome.catalogueIds.size() << " catalogues (" << ids.join(QStringLiteral(", "))
        << ") and " << outcome.questions << " questions\n";
    return Success;
}

} // namespace

int cmdExportBank(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("export-bank"), err, [&] {
        const BankArguments a = parseBankArguments(
            args, {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("catalogue")},
            {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("catalogue")});
        return exportBank(a, out, err);
    });
}

int cmdImportBank(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("import-bank"), err, [&] {
        const BankArguments a = parseBankArguments(
            args, {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("account")},
            {QStringLiteral("db"), QStringLiteral("course")});
        return importBank(a, out, err);
    });
}

} // namespace korvo::ctl
