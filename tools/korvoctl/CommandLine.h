#pragma once

#include "db/Database.h"

#include <QHash>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>

// What the korvoctl commands that work on one course share: their arguments, opening the course's
// database and turning failures into the one error line.
namespace korvo::ctl {

// A wrong or missing argument; its text becomes the error line.
struct CommandUsageError
{
    QString text;
};

struct NamedArguments
{
    QHash<QString, QString> values; // "--name value", each name at most once
    QString file;                   // the one argument without "--"
};

// Reads "--name value" options out of names (those in required must be there) and exactly one file
// argument; wrongFileCount is the error text when there is not exactly one.
NamedArguments parseNamedArguments(const QStringList& args, const QStringList& names, const QStringList& required,
                                   const QString& wrongFileCount);

// Where a password given as "-" is read from: the next line of standard input, or of in when set.
void setSecretInput(QTextStream* in);
// given itself, or for "-" the next line of the secret input.
QString readSecret(const QString& given);

// The database password given apart from the URL (--db-password), for the commands of this run.
void setDatabasePassword(std::optional<QString> password);
// The database named by text (sqlite:PATH or postgresql://…), with the password of --db-password, or
// of PGPASSWORD, when the URL holds none. Throws CommandUsageError.
db::DbUrl databaseUrl(const QString& text);

// value as a whole number of at least minimum (0 or 1).
int wholeNumber(const QString& name, const QString& value, int minimum);

// Opens the database named by dbText, refuses a schema that is not current and a course that is not there.
std::unique_ptr<db::Database> openCourseDatabase(const QString& dbText, int courseId, const QString& connectionName);

// Runs a command body, turning usage and database errors into one "korvoctl COMMAND: …" line on err.
int runCommand(const QString& command, QTextStream& err, const std::function<int()>& body);

} // namespace korvo::ctl
