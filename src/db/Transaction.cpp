#include "db/Transaction.h"

#include <QSqlError>

namespace korvo::db {

Transaction::Transaction(Database& db) : m_db(db)
{
    QSqlDatabase h = m_db.handle();
    if (!h.transaction())
        throw DbError(QStringLiteral("cannot begin a transaction"), h.lastError());
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.handle().rollback();
}

void Transaction::commit()
{
    QSqlDatabase h = m_db.handle();
    if (!h.commit()) {
        const QSqlError error = h.lastError();
        h.rollback();
        m_open = false;
        throw DbError(QStringLiteral("commit failed"), error);
    }
    m_open = false;
}

} // namespace korvo::db
