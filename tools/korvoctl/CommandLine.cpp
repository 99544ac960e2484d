#include "korvoctl/CommandLine.h"

#include "korvoctl/Commands.h"

#include "db/Schema.h"

#include <QFileInfo>

namespace korvo::ctl {
namespace {

QTextStream* secretInput = nullptr;
std::optional<QString> databasePassword;

} // namespace

void setSecretInput(QTextStream* in)
{
    secretInput = in;
}

QString readSecret(const QString& given)
{
    if (given != QLatin1String("-"))
        return given;
    if (secretInput)
        return secretInput->readLine();
    // One stream for the whole run: a second one would miss what the first read ahead.
    static QTextStream in(stdin);
    return in.readLine();
}

void setDatabasePassword(std::optional<QString> password)
{
    databasePassword = std::move(password);
}

db::DbUrl databaseUrl(const QString& text)
{
    auto url = db::DbUrl::parse(text);
    if (!url)
        throw CommandUsageError{QStringLiteral(
            "--db must be sqlite:PATH or postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME[?sslmode=MODE]")};
    if (url->engine != db::Engine::PostgreSQL)
        return *url;
    if (databasePassword) {
        if (!url->password.isEmpty())
            throw CommandUsageError{
                QStringLiteral("the database password is given both in --db and --db-password")};
        url->password = *databasePassword;
    } else if (url->password.isEmpty()) {
        url->password = qEnvironmentVariable("PGPASSWORD");
    }
    return *url;
}

NamedArguments parseNamedArguments(const QStringList& args, const QStringList& names, const QStringList& required,
                                   const QString& wrongFileCount)
{
    NamedArguments parsed;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            files << a;
            continue;
        }
        const QString name = a.mid(2);
        if (!names.contains(name))
            throw CommandUsageError{QStringLiteral("unknown option '%1'").arg(a)};
        if (i + 1 >= args.size())
            throw CommandUsageError{QStringLiteral("%1 needs a value").arg(a)};
        if (parsed.values.contains(name))
            throw CommandUsageError{QStringLiteral("%1 given twice").arg(a)};
        parsed.values.insert(name, args[++i]);
    }
    for (const QString& r : required)
        if (parsed.values.value(r).isEmpty())
            throw CommandUsageError{QStringLiteral("--%1 is required").arg(r)};
    if (files.size() != 1 || files.first().isEmpty())
        throw CommandUsageError{wrongFileCount};
    parsed.file = files.first();
    return parsed;
}

int wholeNumber(const QString& name, const QString& value, int minimum)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || v < minimum)
        throw CommandUsageError{minimum > 0 ? QStringLiteral("--%1 must be a positive whole number").arg(name)
                                            : QStringLiteral("--%1 must be a whole number of 0 or more").arg(name)};
    return v;
}

std::unique_ptr<db::Database> openCourseDatabase(const QString& dbText, int courseId, const QString& connectionName)
{
    const db::DbUrl url = databaseUrl(dbText);
    if (url.engine == db::Engine::SQLite && !QFileInfo::exists(url.path))
        throw CommandUsageError{QStringLiteral("database file %1 does not exist").arg(url.path)};
    auto db = std::make_unique<db::Database>(url, connectionName);
    const auto state = db::Schema::state(*db);
    if (state != db::Schema::State::Current)
        throw db::DbError(db::Schema::refusalMessage(state));
    if (db->scalar(QStringLiteral("SELECT count(*) FROM COURSE WHERE COURSE_ID = ?"), {courseId}).toInt() == 0)
        throw CommandUsageError{QStringLiteral("course %1 does not exist").arg(courseId)};
    return db;
}

int runCommand(const QString& command, QTextStream& err, const std::function<int()>& body)
{
    try {
        return body();
    } catch (const CommandUsageError& e) {
        err << "korvoctl " << command << ": " << e.text << '\n';
    } catch (const db::DbError& e) {
        err << "korvoctl " << command << ": " << QString::fromStdString(e.what()).section(QLatin1Char('\n'), 0, 0)
            << '\n';
    }
    return Failure;
}

} // namespace korvo::ctl
