#include "korvoctl/Commands.h"

#include "korvoctl/CommandLine.h"
#include "korvoctl/ConsoleDialogs.h"

#include "korvoctl/DatabaseFile.h"

#include "app/PasswordHasher.h"
#include "app/Provisioning.h"
#include "db/CourseStore.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "db/UserStore.h"
#include "exchange/DemoContent.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

namespace korvo::ctl {
int cmdImportWord(const QStringList& args, QTextStream& out, QTextStream& err); // ImportCommands.cpp
int cmdExportBank(const QStringList& args, QTextStream& out, QTextStream& err); // BankCommands.cpp
int cmdImportBank(const QStringList& args, QTextStream& out, QTextStream& err); // BankCommands.cpp
int cmdTypeset(const QStringList& args, QTextStream& out, QTextStream& err);    // TypesetCommands.cpp
int cmdBackup(const QStringList& args, QTextStream& out, QTextStream& err);     // BackupCommands.cpp
int cmdRestore(const QStringList& args, QTextStream& out, QTextStream& err);    // BackupCommands.cpp
int cmdSimulateExam(const QStringList& args, QTextStream& out, QTextStream& err); // SimulateExamCommands.cpp
int cmdExportWord(const QStringList& args, QTextStream& out, QTextStream& err); // ExportCommands.cpp
int cmdCompose(const QStringList& args, QTextStream& out, QTextStream& err);    // ComposeCommands.cpp
void addDemoComposition(db::Database& db, int courseId, QTextStream& out);      // ComposeCommands.cpp
int cmdCloseScripts(const QStringList& args, QTextStream& out, QTextStream& err); // GradingCommands.cpp
int cmdExportScores(const QStringList& args, QTextStream& out, QTextStream& err); // GradingCommands.cpp
namespace {

const char* const Usage =
    "usage: korvoctl COMMAND --db DB [--db-password PW] [options]\n"
    "  DB is sqlite:PATH or postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME[?sslmode=MODE]\n"
    "  (MODE require or verify-full asks for TLS); without a password in DB or --db-password the\n"
    "  database password is taken from PGPASSWORD\n"
    "commands:\n"
    "  init --db DB --admin-password PW      create the schema and the administrator 'admin' (account 0)\n"
    "  migrate --db DB                       bring an older schema up to date\n"
    "  add-course --db DB --name NAME        create a course with its default parameters; prints its number\n"
    "  add-user --db DB --account N --login NAME --name PERSON --password PW [--department N]\n"
    "           [--invigilate] [--grade] [--query-scores] [--course C:ST,STMULU,SJ,SJMULU]...\n"
    "  demo --db DB                          fill a demo course with catalogues, sample questions and "
    "users;\n"
    "                                        prints each user's password once\n"
    "  default-db                            print the embedded database the client uses by default\n"
    "  import-word --db DB --course C --catalogue M [--variant params|corrected|plain]\n"
    "           [--max-stored-mb N] FILE  import questions; N MB at most are stored (default: the\n"
    "                                        setting software/KorvoDb/Import/MaxStoredMB, else 512)\n"
    "  export-word --db DB --course C --catalogue M FILE.docx   write a catalogue subtree's questions\n"
    "  export-bank --db DB --course C --catalogue M FILE.bck     export a catalogue subtree with its "
    "questions\n"
    "  import-bank --db DB --course C [--account N] FILE.bck    import an exported bank as new catalogues\n"
    "                                        (N gets the rights on them; default 0, the administrator)\n"
    "  compose --db DB --course C --strategy S --catalogue M --name NAME --total T [--seed N] [--exact]\n"
    "           [--time-limit SEC]  compose a paper by strategy S into paper catalogue M and save it;\n"
    "                                        prints its number, total, question count and deviation D0;\n"
    "                                        --exact solves the strategy exactly (CBC, SEC default 5)\n"
    "  typeset --db DB --course C --paper P --out DIR [--settings FILE]   typeset a paper into\n"
    "                                        DIR/paper.docx, answers.docx and review.docx (layout: Tkpb.ini)\n"
    "  close-scripts --db DB                 total and close every script whose grading deadline has\n"
    "                                        passed; prints how many it closed\n"
    "  export-scores --db DB --exam E [--pass-mark N] FILE.xlsx  write an exam's score list (N: 60)\n"
    "  backup --db DB FILE                   a consistent copy of the whole database while clients work:\n"
    "                                        an SQLite file, or a pg_dump custom archive for PostgreSQL\n"
    "  restore --db DB FILE                  a backup into a new SQLite file or an empty PostgreSQL database\n"
    "  simulate-exam --db DB --course C --paper P --candidates N --seconds S [--log FILE] [--keep]\n"
    "                                        rehearse an exam of a published paper with N simulated candidates\n"
    "        [--offline K --offline-dir DIR [--hand-in-twice]]\n"
    "                                        K of them download it, answer offline under DIR and hand in\n"
    "A password given as '-' is read from the next line of standard input (the database password\n"
    "first). Status: 0 done, 1 refused (the line says why), 2 bad arguments or database.\n";

struct UsageError
{
    QString text;
};

// The operation refuses with its message (status 1).
struct Refusal
{
    QString text;
};

// Options of one command: "--name value" pairs and bare "--flag"s, each at most once unless repeatable.
class Options
{
public:
    Options(const QStringList& args, const QStringList& valueNames, const QStringList& flagNames,
            const QStringList& repeatable = {})
    {
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (!a.startsWith(QLatin1String("--")))
                throw UsageError{QStringLiteral("unexpected argument '%1'").arg(a)};
            const QString name = a.mid(2);
            if (flagNames.contains(name)) {
                m_flags << name;
            } else if (valueNames.contains(name) || repeatable.contains(name)) {
                if (i + 1 >= args.size())
                    throw UsageError{QStringLiteral("%1 needs a value").arg(a)};
                if (!repeatable.contains(name) && m_values.contains(name))
                    throw UsageError{QStringLiteral("%1 given twice").arg(a)};
                m_values.insert(name, args[++i]);
            } else {
                throw UsageError{QStringLiteral("unknown option '%1'").arg(a)};
            }
        }
    }
    QString required(const QString& name) const
    {
        if (!m_values.contains(name) || m_values.value(name).isEmpty())
            throw UsageError{QStringLiteral("--%1 is required").arg(name)};
        return m_values.value(name);
    }
    QString value(const QString& name, const QString& fallback = {}) const
    {
        return m_values.value(name, fallback);
    }
    QStringList values(const QString& name) const
    {
        QStringList v = m_values.values(name);
        std::reverse(v.begin(), v.end());
        return v;
    }
    bool flag(const QString& name) const { return m_flags.contains(name); }
    int integer(const QString& name, std::optional<int> fallback = std::nullopt) const
    {
        if (!m_values.contains(name)) {
            if (fallback)
                return *fallback;
            throw UsageError{QStringLiteral("--%1 is required").arg(name)};
        }
        bool ok = false;
        const int v = m_values.value(name).toInt(&ok);
        if (!ok)
            throw UsageError{QStringLiteral("--%1 must be a whole number").arg(name)};
        return v;
    }

private:
    QMultiHash<QString, QString> m_values;
    QStringList m_flags;
};

std::unique_ptr<db::Database> openDatabase(const QString& text, bool mayCreate)
{
    const db::DbUrl url = databaseUrl(text);
    if (url.engine == db::Engine::SQLite && !mayCreate && !QFileInfo::exists(url.path))
        throw db::DbError(QStringLiteral("database file %1 does not exist").arg(url.path));
    return std::make_unique<db::Database>(url, QStringLiteral("korvoctl"));
}

void requireCurrentSchema(db::Database& db)
{
    const auto state = db::Schema::state(db);
    if (state != db::Schema::State::Current)
        throw db::DbError(db::Schema::refusalMessage(state));
}

db::CourseRights parseRights(const QString& rightsText, int* courseId)
{
    const int colon = rightsText.indexOf(QLatin1Char(':'));
    bool ok = false;
    *courseId = rightsText.left(colon).toInt(&ok);
    if (colon < 0 || !ok)
        throw UsageError{QStringLiteral("--course must be C:ST,STMULU,SJ,SJMULU (for example 3:1,0,1,0)")};
    const QStringList parts = rightsText.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    db::CourseRights r;
    bool* fields[] = {&r.updateSt, &r.updateStMulu, &r.updateSj, &r.updateSjMulu};
    const QStringList names = {QStringLiteral("ST"), QStringLiteral("STMULU"), QStringLiteral("SJ"),
                               QStringLiteral("SJMULU")};
    const bool numeric = parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](const QString& p) {
                             return p == QLatin1String("0") || p == QLatin1String("1");
                         });
    for (int i = 0; i < parts.size(); ++i) {
        if (numeric) {
            *fields[i] = parts[i] == QLatin1String("1");
        } else {
            const int n = names.indexOf(parts[i].toUpper());
            if (n < 0)
                throw UsageError{QStringLiteral("unknown course right '%1'").arg(parts[i])};
            *fields[n] = true;
        }
    }
    return r;
}

int cmdInit(const QStringList& args, QTextStream& out)
{
    Options o(args, {QStringLiteral("db"), QStringLiteral("admin-password")}, {});
    const QString password = readSecret(o.required(QStringLiteral("admin-password")));
    if (password.isEmpty())
        throw UsageError{QStringLiteral("the administrator password must not be empty")};
    if (!makePrivateDatabaseFile(o.required(QStringLiteral("db"))))
        throw UsageError{QStringLiteral("the database file cannot be made readable by its owner only")};
    auto db = openDatabase(o.required(QStringLiteral("db")), true);
    app::Provisioning::init(*db, password);
    out << "initialised " << db->url().displayText() << "; log in as 'admin'\n";
    return Success;
}

int cmdMigrate(const QStringList& args, QTextStream& out)
{
    Options o(args, {QStringLiteral("db")}, {});
    auto db = openDatabase(o.required(QStringLiteral("db")), false);
    // Indexing the texts of a large bank takes as long as it takes; another client's lock still ends it.
    const db::CommandTimeout noLimit(*db, 0);
    const int steps = db::Schema::migrate(*db);
    out << (steps == 0 ? "schema is current\n" : QStringLiteral("ran %1 migration steps\n").arg(steps));
    return Success;
}

int cmdAddCourse(const QStringList& args, QTextStream& out)
{
    Options o(args, {QStringLiteral("db"), QStringLiteral("name")}, {});
    const QString name = o.required(QStringLiteral("name"));
    auto db = openDatabase(o.required(QStringLiteral("db")), false);
    requireCurrentSchema(*db);
    out << db::CourseStore(*db).addCourse(name) << '\n';
    return Success;
}

int cmdAddUser(const QStringList& args, QTextStream& out)
{
    Options o(args,
              {QStringLiteral("db"), QStringLiteral("account"), QStringLiteral("login"),
               QStringLiteral("name"), QStringLiteral("password"), QStringLiteral("department")},
              {QStringLiteral("invigilate"), QStringLiteral("grade"), QStringLiteral("query-scores")},
              {QStringLiteral("course")});
    db::UserRow user;
    user.account = o.integer(QStringLiteral("account"));
    user.accountName = o.required(QStringLiteral("login"));
    user.name = o.required(QStringLiteral("name"));
    if (const db::UserProblem p = db::UserStore::valueProblem(user); p != db::UserProblem::None)
        throw UsageError{db::UserStore::describe(p, user)};
    const QString password = readSecret(o.required(QStringLiteral("password")));
    if (password.isEmpty())
        throw UsageError{QStringLiteral("the password must not be empty")};
    user.department = o.integer(QStringLiteral("department"), 1);
    user.invigilate = o.flag(QStringLiteral("invigilate"));
    user.grade = o.flag(QStringLiteral("grade"));
    user.queryScores = o.flag(QStringLiteral("query-scores"));
    QList<QPair<int, db::CourseRights>> rights;
    for (const QString& rightsText : o.values(QStringLiteral("course"))) {
        int course = 0;
        const db::CourseRights r = parseRights(rightsText, &course);
        rights.append({course, r});
    }
    user.passwordHash = app::PasswordHasher::hash(password);

    auto db = openDatabase(o.required(QStringLiteral("db")), false);
    requireCurrentSchema(*db);
    db::UserStore users(*db);
    // Checked in the transaction that adds the user, so that no other client adds a clashing one between.
    db::Transaction tx(*db);
    if (const db::UserProblem p = users.clash(user); p != db::UserProblem::None)
        throw Refusal{db::UserStore::describe(p, user)};
    if (!users.departmentExists(user.department))
        throw db::DbError(QStringLiteral("department %1 does not exist").arg(user.department));
    for (const auto& [course, r] : rights)
        if (db->scalar(QStringLiteral("SELECT count(*) FROM COURSE WHERE COURSE_ID = ?"), {course}).toInt() ==
            0)
            throw db::DbError(QStringLiteral("course %1 does not exist").arg(course));
    users.addUser(user);
    for (const auto& [course, r] : rights)
        users.setCourseRights(user.account, course, r);
    tx.commit();
    out << "added user " << user.account << '\n';
    return Success;
}

int cmdDemo(const QStringList& args, QTextStream& out)
{
    Options o(args, {QStringLiteral("db")}, {});
    auto db = openDatabase(o.required(QStringLiteral("db")), false);
    requireCurrentSchema(*db);
    const auto summary = app::Provisioning::demo(*db);
    exchange::DemoContent::Outcome samples;
    {
        ConsoleDialogs console(out);
        DialogScope scope(&console);
        samples = exchange::DemoContent::fill(*db, summary);
    }
    out << "demo course " << summary.courseId << " with " << samples.questions
        << " questions; users: " << summary.logins.join(QStringLiteral(", ")) << '\n';
    // Shown this once; the database keeps only their hashes.
    for (int i = 0; i < summary.logins.size(); ++i)
        out << "  " << summary.logins[i] << " password: " << summary.passwords[i] << '\n';
    addDemoComposition(*db, summary.courseId, out);
    return samples.complete ? Success : Stopped;
}

int cmdDefaultDb(QTextStream& out)
{
    out << "sqlite:" << QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        << "/KORVODB_TRAIN_WEB.sqlite\n";
    return Success;
}

} // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err, QTextStream* in)
{
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help")) {
        (args.isEmpty() ? err : out) << Usage;
        return args.isEmpty() ? Failure : Success;
    }
    const QString command = args.first();
    QStringList rest = args.mid(1);
    setSecretInput(in);
    setDatabasePassword(std::nullopt);
    try {
        // The database password is an option of every command that opens the database.
        if (const qsizetype at = rest.indexOf(QStringLiteral("--db-password")); at >= 0) {
            if (at + 1 >= rest.size())
                throw UsageError{QStringLiteral("--db-password needs a value")};
            setDatabasePassword(readSecret(rest.at(at + 1)));
            rest.remove(at, 2);
            if (rest.contains(QStringLiteral("--db-password")))
                throw UsageError{QStringLiteral("--db-password given twice")};
        }
        if (command == QLatin1String("init"))
            return cmdInit(rest, out);
        if (command == QLatin1String("migrate"))
            return cmdMigrate(rest, out);
        if (command == QLatin1String("add-course"))
            return cmdAddCourse(rest, out);
        if (command == QLatin1String("add-user"))
            return cmdAddUser(rest, out);
        if (command == QLatin1String("demo"))
            return cmdDemo(rest, out);
        if (command == QLatin1String("default-db"))
            return cmdDefaultDb(out);
        if (command == QLatin1String("import-word"))
            return cmdImportWord(rest, out, err);
        if (command == QLatin1String("typeset"))
            return cmdTypeset(rest, out, err);
        if (command == QLatin1String("export-bank"))
            return cmdExportBank(rest, out, err);
        if (command == QLatin1String("import-bank"))
            return cmdImportBank(rest, out, err);
        if (command == QLatin1String("backup"))
            return cmdBackup(rest, out, err);
        if (command == QLatin1String("restore"))
            return cmdRestore(rest, out, err);
        if (command == QLatin1String("simulate-exam"))
            return cmdSimulateExam(rest, out, err);
        if (command == QLatin1String("export-word"))
            return cmdExportWord(rest, out, err);
        if (command == QLatin1String("compose"))
            return cmdCompose(rest, out, err);
        if (command == QLatin1String("close-scripts"))
            return cmdCloseScripts(rest, out, err);
        if (command == QLatin1String("export-scores"))
            return cmdExportScores(rest, out, err);
        err << "korvoctl: unknown command '" << command << "'\n";
    } catch (const UsageError& e) {
        err << "korvoctl " << command << ": " << e.text << '\n';
    } catch (const CommandUsageError& e) {
        err << "korvoctl " << command << ": " << e.text << '\n';
    } catch (const Refusal& e) {
        err << "korvoctl " << command << ": " << e.text << '\n';
        return Stopped;
    } catch (const db::DbError& e) {
        err << "korvoctl " << command << ": "
            << QString::fromStdString(e.what()).section(QLatin1Char('\n'), 0, 0) << '\n';
    } catch (const std::exception& e) {
        err << "korvoctl " << command << ": " << e.what() << '\n';
    }
    return Failure;
}

} // namespace korvo::ctl
