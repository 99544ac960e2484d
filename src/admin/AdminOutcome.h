#pragma once

#include <QString>

namespace korvo::admin {

// What an administrative change came to: done, refused by a rule (the window says why, titled "提醒！"),
// or failed in the database (titled "错误！"). Nothing was written unless it is done.
struct AdminOutcome
{
    enum class Kind
    {
        Done,
        Refused,
        Failed,
    };
    Kind kind = Kind::Done;
    QString message;
    int id = 0; // the row made, where there is one

    static AdminOutcome done(int id = 0) { return {Kind::Done, {}, id}; }
    static AdminOutcome refused(const QString& message) { return {Kind::Refused, message, 0}; }
    static AdminOutcome failed(const QString& message) { return {Kind::Failed, message, 0}; }
    bool isDone() const { return kind == Kind::Done; }
};

} // namespace korvo::admin
