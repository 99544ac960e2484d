/*
 * Gives a candidate's statements somewhere to run: OwnConnection owns a named Database that it
 * rebuilds on reopen, while SharedConnection borrows the data module's connection and asks the
 * module to connect again to the address read at construction.
 */
#include "exams/CandidateConnection.h"

#include "app/DataModule1.h"

namespace korvo::exams {

OwnConnection::OwnConnection(const db::DbUrl& url, const QString& connectionName)
    : m_url(url), m_name(connectionName), m_db(std::make_unique<db::Database>(url, connectionName))
{
}

db::Database& OwnConnection::database()
{
    if (!m_db)
        throw db::DbError(QStringLiteral("not connected"));
    return *m_db;
}

void OwnConnection::reopen()
{
    // Reset first, so the old and new Database never exist together under one name.
    m_db.reset();
    m_db = std::make_unique<db::Database>(m_url, m_name);
}

SharedConnection::SharedConnection() : m_url(app::TDataModule1::instance().connection().url()) {}

db::Database& SharedConnection::database()
{
    return app::TDataModule1::instance().connection();
}

void SharedConnection::reopen()
{
    QString error;
    if (!app::TDataModule1::instance().connect(m_url, &error))
        throw db::DbError(error);
}

} // namespace korvo::exams
