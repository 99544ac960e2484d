/*
 * Keeps the single database connection in a function-local singleton created on first use; callers
 * reach it through instance().connection().
 */
#include "app/DataModule1.h"

namespace korvo::app {

TDataModule1& TDataModule1::instance()
{
    static TDataModule1 module;
    return module;
}

bool TDataModule1::connect(const db::DbUrl& url, QString* error)
{
    // The old connection is closed before the new one is made, so two Database objects never hold
    // ConnectionName at once; after a failure none is open.
    disconnect();
    try {
        m_connection = std::make_unique<db::Database>(url, ConnectionName);
        return true;
    } catch (const db::DbError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

void TDataModule1::disconnect()
{
    m_connection.reset();
}

db::Database& TDataModule1::connection()
{
    if (!m_connection)
        throw db::DbError(QStringLiteral("not connected"));
    return *m_connection;
}

} // namespace korvo::app
