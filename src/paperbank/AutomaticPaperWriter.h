#pragma once

#include "paperbank/AutomaticComposition.h"
#include "paperbank/PaperQuestion.h"
#include "paperbank/PaperStore.h"

#include <QList>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// Writes what automatic composition drew: a new paper, or the drawn questions added to a paper. Each
// link carries the score typed for its type, not the bank's; the bank's usage counts stay as they are.
class AutomaticPaperWriter
{
public:
    AutomaticPaperWriter(db::Database& db, int courseId);

    // The drawn questions as a paper takes them, in the order given, each with the score of its type's
    // row. Questions no longer in the bank are left out.
    QList<PaperQuestion> questionsFor(const QList<int>& drawn, const QList<AutomaticTypeRow>& rows);

    // "组新试卷": the paper record and its links in one transaction.
    PaperStore::Result createPaper(const PaperStore::NewPaper& paper, const QList<PaperQuestion>& questions);

    // "组题到当前试卷": appends the links to the paper's own, in one transaction that first locks the
    // paper, and raises its total, count and time by the questions added (StandOrNot stays true only
    // when every added question is of type 1 to 3). Refused for a hand-entered or published paper, and
    // for a question the paper already holds.
    PaperStore::Result addToPaper(int paperId, const QList<PaperQuestion>& questions);

    static inline const QString NewPaperFailedText = QStringLiteral("自动组卷成功，写入试卷失败！");
    static inline const QString LinksFailedText =
        QStringLiteral("修改试题使用次数失败！该试题可能已经不存在。");
    static inline const QString NewPaperDoneText = QStringLiteral("自动组卷成功！");
    static inline const QString AddedDoneText = QStringLiteral("组卷成功！");
    static inline const QString HandEnteredText = QStringLiteral("手工录入的试卷不能组题！");

private:
    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::paperbank
