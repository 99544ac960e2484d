#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::exams {

// The two scratch files of an exam window: the question document and the answer document, named like
// every temporary document ("WK_" + a unique part + ".DOC") in the session's private temporary folder.
// They hold the candidate's answer, so they are written readable by their owner only.
class ExamScratchFiles
{
public:
    static inline const QString Prefix = QStringLiteral("WK_");

    // Two fresh names in dir; invalid() when no file can be made there.
    static ExamScratchFiles make(const QString& dir);

    bool isValid() const { return !questionFile.isEmpty() && !answerFile.isEmpty(); }
    // Replaces the answer file with an empty document (for a question never answered, and for
    // "不答此题空缺答案"). False when the file cannot be written.
    bool resetAnswerFile() const;
    // Deletes both files.
    void remove() const;

    // Writes bytes to path, owner-only; false on failure.
    static bool writePrivate(const QString& path, const QByteArray& bytes);
    // An empty word-processor document.
    static QByteArray emptyDocument();

    QString questionFile;
    QString answerFile;
};

} // namespace korvo::exams
