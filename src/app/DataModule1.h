#pragma once

#include "db/Database.h"

#include <memory>

namespace korvo::app {

// Owns the program's one shared database connection (opened by the login window from the settings).
class TDataModule1
{
public:
    static TDataModule1& instance();

    // Closes any open connection and opens url; on failure returns false with the driver's text in error.
    bool connect(const db::DbUrl& url, QString* error = nullptr);
    void disconnect();
    bool isConnected() const { return m_connection && m_connection->isOpen(); }
    // The open connection; throws DbError when there is none.
    db::Database& connection();

    static inline const QString ConnectionName = QStringLiteral("ADOConnection1");

private:
    std::unique_ptr<db::Database> m_connection;
};

} // namespace korvo::app
