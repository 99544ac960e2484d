// korvoctl import-word: the question bank's import of prepared documents, from the command line.
#include "korvoctl/Commands.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "exchange/WordImport.h"
#include "ui/DialogService.h"

#include <QFileInfo>
#include <QHash>
#include <optional>

namespace korvo::ctl {

namespace {

struct ImportUsageError
{
    QString text;
};

// Says every message of the import as one line of text, the way the window would show it in a box.
// Questions are answered in the negative and nothing is chosen: the command never waits for a person.
class ConsoleDialogs final : public ui::DialogService
{
public:
    explicit ConsoleDialogs(QTextStream& out) : m_out(out) {}

    void message(const QString&, const QString& text, ui::Icon) override
    {
        m_out << text << '\n';
        m_out.flush();
    }
    ui::Answer ask(const QString&, const QString& text, ui::Buttons buttons, ui::Icon) override
    {
        m_out << text << '\n';
        return buttons == ui::Buttons::Ok
                   ? ui::Answer::Ok
                   : (buttons == ui::Buttons::OkCancel ? ui::Answer::Cancel : ui::Answer::No);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }

private:
    QTextStream& m_out;
};

// Installs a service for one scope and puts the previous one back.
class DialogScope
{
public:
    explicit DialogScope(ui::DialogService* service) : m_previous(&ui::DialogService::instance())
    {
        ui::DialogService::install(service);
    }
    ~DialogScope() { ui::DialogService::install(m_previous); }

private:
    ui::DialogService* m_previous;
};

struct ImportArguments
{
    QString db;
    int course = 0;
    int catalogue = 0;
    exchange::ImportVariant variant = exchange::ImportVariant::Parameters;
    QString file;
};

int wholeNumber(const QString& name, const QString& value)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || v <= 0)
        throw ImportUsageError{QStringLiteral("--%1 must be a positive whole number").arg(name)};
    return v;
}

ImportArguments parseArguments(const QStringList& args)
{
    static const QStringList names = {QStringLiteral("db"), QStringLiteral("course"),
                                      QStringLiteral("catalogue"), QStringLiteral("variant")};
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
            throw ImportUsageError{QStringLiteral("unknown option '%1'").arg(a)};
        if (i + 1 >= args.size())
            throw ImportUsageError{QStringLiteral("%1 needs a value").arg(a)};
        if (values.contains(name))
            throw ImportUsageError{QStringLiteral("%1 given twice").arg(a)};
        values.insert(name, args[++i]);
    }
    for (const QString& required :
         {QStringLiteral("db"), QStringLiteral("course"), QStringLiteral("catalogue")})
        if (values.value(required).isEmpty())
            throw ImportUsageError{QStringLiteral("--%1 is required").arg(required)};
    if (files.size() != 1)
        throw ImportUsageError{QStringLiteral("name exactly one document to import")};

    ImportArguments a;
    a.db = values.value(QStringLiteral("db"));
    a.course = wholeNumber(QStringLiteral("course"), values.value(QStringLiteral("course")));
    a.catalogue = wholeNumber(QStringLiteral("catalogue"), values.value(QStringLiteral("catalogue")));
    const QString variant = values.value(QStringLiteral("variant"), QStringLiteral("params"));
    if (variant == QLatin1String("params"))
        a.variant = exchange::ImportVariant::Parameters;
    else if (variant == QLatin1String("corrected"))
        a.variant = exchange::ImportVariant::Corrected;
    else if (variant == QLatin1String("plain"))
        a.variant = exchange::ImportVariant::Plain;
    else
        throw ImportUsageError{QStringLiteral("--variant must be params, corrected or plain")};
    a.file = files.first();
    if (!QFileInfo(a.file).isFile())
        throw ImportUsageError{QStringLiteral("no such file '%1'").arg(a.file)};
    return a;
}

int importWord(const ImportArguments& a, QTextStream& out, QTextStream& err)
{
    const auto url = db::DbUrl::parse(a.db);
    if (!url)
        throw ImportUsageError{
            QStringLiteral("--db must be sqlite:PATH or postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME")};
    if (url->engine == db::Engine::SQLite && !QFileInfo::exists(url->path))
        throw ImportUsageError{QStringLiteral("database file %1 does not exist").arg(url->path)};
    db::Database db(*url, QStringLiteral("korvoctl-import"));
    const auto state = db::Schema::state(db);
    if (state != db::Schema::State::Current)
        throw db::DbError(db::Schema::refusalMessage(state));
    if (db.scalar(QStringLiteral("SELECT count(*) FROM COURSE WHERE COURSE_ID = ?"), {a.course}).toInt() == 0)
        throw ImportUsageError{QStringLiteral("course %1 does not exist").arg(a.course)};
    if (db.scalar(QStringLiteral("SELECT count(*) FROM ") + db::courseTable(db::CourseTable::Mulu, a.course) +
                      QStringLiteral(" WHERE MULU_ID = ?"),
                  {a.catalogue})
            .toInt() == 0)
        throw ImportUsageError{
            QStringLiteral("catalogue %1 does not exist in course %2").arg(a.catalogue).arg(a.course)};

    ConsoleDialogs console(out);
    DialogScope scope(&console);
    exchange::WordImport import(db, a.course, a.variant);
    if (!import.checkLeafCatalogue(a.catalogue) || !import.checkParameterTables())
        return Stopped;
    const exchange::WordImport::Outcome outcome = import.importFile(a.catalogue, a.file);
    err << "imported " << outcome.questionIds.size() << " questions\n";
    return outcome.completed ? Success : Stopped;
}

} // namespace

int cmdImportWord(const QStringList& args, QTextStream& out, QTextStream& err)
{
    try {
        return importWord(parseArguments(args), out, err);
    } catch (const ImportUsageError& e) {
        err << "korvoctl import-word: " << e.text << '\n';
    } catch (const db::DbError& e) {
        err << "korvoctl import-word: " << QString::fromStdString(e.what()).section(QLatin1Char('\n'), 0, 0)
            << '\n';
    }
    return Failure;
}

} // namespace korvo::ctl
