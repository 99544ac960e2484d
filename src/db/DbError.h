#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

namespace korvo::db {

// A failed statement or connection. Carries the driver's text for diagnostics; windows show their own
// fixed message instead of this text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& what, const QSqlError& error = {})
        : std::runtime_error((error.text().trimmed().isEmpty() ? what : what + QStringLiteral(": ") + error.text().trimmed()).toStdString()),
          m_error(error)
    {
    }
    const QSqlError& sqlError() const { return m_error; }

private:
    QSqlError m_error;
};

} // namespace korvo::db
