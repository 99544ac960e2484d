#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::layout {

// The two small documents typesetting prints from: the score box above each type section
// ("DaTiTou.docx") and the placeholder of a question that is no longer in the bank ("error.docx").
// The program carries its own; a copy in the user's data folder, where a school may put its own
// version, is used instead. A copy that is not a readable document is passed over for the program's.
struct LayoutDocuments
{
    QByteArray sectionScoreBox;
    QByteArray missingQuestion;

    // The documents of the data folder, copying the program's own there where they are missing (when
    // copyMissing is set); an empty folder gives the program's own.
    static LayoutDocuments load(const QString& dataDir = {}, bool copyMissing = true);
    static LayoutDocuments builtIn();

    static inline const QString ScoreBoxFile = QStringLiteral("DaTiTou.docx");
    static inline const QString MissingQuestionFile = QStringLiteral("error.docx");
};

} // namespace korvo::layout
