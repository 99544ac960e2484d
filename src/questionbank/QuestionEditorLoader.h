#pragma once

#include "questionbank/QuestionEditorRecord.h"

#include <QByteArray>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// Reads a stored question for a change: its parameters, answer key and media into the record the
// editing window keeps, and its two documents.
class QuestionEditorLoader
{
public:
    struct Loaded
    {
        QuestionEditorRecord record;
        QByteArray questionDocx;
        QByteArray answerDocx;
        int muluId = 0;
    };

    // Nothing when the question does not exist (any more). Throws DbError on a failed read.
    static std::optional<Loaded> load(db::Database& db, int courseId, int questionId);

    static inline const QString NotFoundText = QStringLiteral("读入该试题失败！该试题可能已经不存在。");
};

} // namespace korvo::questionbank
