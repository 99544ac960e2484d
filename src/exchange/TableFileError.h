#pragma once

#include <QString>
#include <stdexcept>

namespace korvo::exchange {

// A table file that cannot be written, or read back: truncated, damaged, beyond the reader's limits,
// or not a table file at all. what() says exactly what went wrong, for logs and the command line;
// windows show their own message.
class TableFileError : public std::runtime_error
{
public:
    explicit TableFileError(const QString& what) : std::runtime_error(what.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

} // namespace korvo::exchange
