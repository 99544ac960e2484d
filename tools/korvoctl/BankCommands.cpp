// korvoctl export-bank / import-bank: question-bank archives from the command line.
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

struct BankUsageError
{
    QString text;
};

struct BankArguments
{
    QString db;
    int course = 0;
    int catalogue = 0;
    int account = 0;
    QString file;
};

int wholeNumber(const QString& name, const QString& value, int minimum)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || v < minimum)
        throw BankUsageError{minimum > 0
                                 ? QStringLiteral("--%1 must be a positive whole number").arg(name)
                                 : QStringLiteral("--%1 must be a whole number of 0 or more").arg(name)};
    return v;
}

// "--name value" options and exactly one file name.
BankArguments parseArguments(const QStringList& args, const QStringList& names, const QStringList& required)
{
    QHash<QString, QString> values;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            files << a;
            continue;
        }
        const QString name = a.mid(2);
        if (!names.contains(name))
            throw BankUsageError{QStringLiteral("unknown option '%1'").arg(a)};
        if (i + 1 >= args.size())
            throw BankUsageError{QStringLiteral("%1 needs a value").arg(a)};
        if (values.contains(name))
            throw BankUsageError{QStringLiteral("%1 given twice").arg(a)};
        values.insert(name, args[++i]);
    }
    for (const QString& r : required)
        if (values.value(r).isEmpty())
            throw BankUsageError{QStringLiteral("--%1 is required").arg(r)};
    if (files.size() != 1 || files.first().isEmpty())
        throw BankUsageError{QStringLiteral("name exactly one archive file")};

    BankArguments a;
    a.db = values.value(QStringLiteral("db"));
    a.course = wholeNumber(QStringLiteral("course"), values.value(QStringLiteral("course")), 1);
    if (values.contains(QStringLiteral("catalogue")))
        a.catalogue = wholeNumber(QStringLiteral("catalogue"), values.value(QStringLiteral("catalogue")), 1);
    if (values.contains(QStringLiteral("account")))
        a.account = wholeNumber(QStringLiteral("account"), values.value(QStringLiteral("account")), 0);
    a.file = files.first();
    return a;
}

// Opens the database and checks the schema and the course; anything missing is a usage error.
std::unique_ptr<db::Database> openCourse(const BankArguments& a, const QString& connection)
{
    const auto url = db::DbUrl::parse(a.db);
    if (!url)
        throw BankUsageError{
            QStringLiteral("--db must be sqlite:PATH or postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME")};
    if (url->engine == db::Engine::SQLite && !QFileInfo::exists(url->path))
        throw BankUsageError{QStringLiteral("database file %1 does not exist").arg(url->path)};
    auto db = std::make_unique<db::Database>(*url, connection);
    const auto state = db::Schema::state(*db);
    if (state != db::Schema::State::Current)
        throw db::DbError(db::Schema::refusalMessage(state));
    if (db->scalar(QStringLiteral("SELECT count(*) FROM COURSE WHERE COURSE_ID = ?"), {a.course}).toInt() ==
        0)
        throw BankUsageError{QStringLiteral("course %1 does not exist").arg(a.course)};
    return db;
}

int exportBank(const BankArguments& a, QTextStream& out, QTextStream& err)
{
    auto db = openCourse(a, QStringLiteral("korvoctl-export-bank"));
    exchange::BankArchiveExport exporter(*db, a.course);
    const QList<int> ids = exporter.subtree(a.catalogue);
    if (ids.isEmpty())
        throw BankUsageError{
            QStringLiteral("catalogue %1 does not exist in course %2").arg(a.catalogue).arg(a.course)};
    const exchange::BankArchiveExport::Outcome outcome = exporter.exportCatalogues(ids, a.file);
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
        throw BankUsageError{QStringLiteral("no such file '%1'").arg(a.file)};
    auto db = openCourse(a, QStringLiteral("korvoctl-import-bank"));
    if (a.account != 0 &&
        db->scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST WHERE SAccount = ?"), {a.account})
                .toInt() == 0)
        throw BankUsageError{QStringLiteral("account %1 does not exist").arg(a.account)};
    exchange::BankArchiveImport importer(*db, a.course, a.account);
    const exchange::BankArchiveImport::Outcome outcome = importer.importFile(a.file);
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
    try {
        const BankArguments a = parseArguments(
            args, {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("catalogue")},
            {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("catalogue")});
        return exportBank(a, out, err);
    } catch (const BankUsageError& e) {
        err << "korvoctl export-bank: " << e.text << '\n';
    } catch (const db::DbError& e) {
        err << "korvoctl export-bank: " << QString::fromStdString(e.what()).section(QLatin1Char('\n'), 0, 0)
            << '\n';
    }
    return Failure;
}

int cmdImportBank(const QStringList& args, QTextStream& out, QTextStream& err)
{
    try {
        const BankArguments a =
            parseArguments(args, {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("account")},
                           {QStringLiteral("db"), QStringLiteral("course")});
        return importBank(a, out, err);
    } catch (const BankUsageError& e) {
        err << "korvoctl import-bank: " << e.text << '\n';
    } catch (const db::DbError& e) {
        err << "korvoctl import-bank: " << QString::fromStdString(e.what()).section(QLatin1Char('\n'), 0, 0)
            << '\n';
    }
    return Failure;
}

} // namespace korvo::ctl
