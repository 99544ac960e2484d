#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace korvo::paperbank {

// One row of the course's paper table (SJK<course>) without its documents, with the name of its type.
struct PaperRecord
{
    int id = 0;       // SJ_ID, "编号"
    int folderId = 0; // SJKMULU_ID
    QString name;     // SJ_NAME
    int typeId = 0;   // SJLEIBEI_ID, a paper type of LXSJShortCut_Lei
    QString typeName; // its LEINAME; empty when the type is gone
    double total = 0; // FENZHI
    int questionCount = 0;
    int totalTime = 0; // Zongtime, minutes
    bool changed = false;
    bool composed = true;  // AutoOrHand: made of bank questions (false: typed in by hand)
    bool standard = false; // StandOrNot: every question is of type 1, 2 or 3
    QDateTime modifyTime;

    // "★" for a hand-entered paper, "◆" for a standard composed paper, "▲" for any other.
    QString mark() const { return markOf(composed, standard); }
    static QString markOf(bool composed, bool standard);

    static inline const QString HandEnteredMark = QStringLiteral("★");
    static inline const QString StandardMark = QStringLiteral("◆");
    static inline const QString OtherMark = QStringLiteral("▲");
};

// How the paper and question lists show values.
namespace PaperTexts {
// A score as the lists show it: "100", "2.5".
QString number(double value);
// A date and time: "2024-05-06 07:08:09".
QString dateTime(const QDateTime& time);
// A date and time column as the engine returns it (a date-time or ISO text).
QDateTime toDateTime(const QVariant& value);
} // namespace PaperTexts

} // namespace korvo::paperbank
