#pragma once

#include "layout/LayoutDocuments.h"
#include "layout/PaperGeometry.h"
#include "layout/TypesetInput.h"
#include "paperbank/LayoutSettings.h"
#include "word/DocxPackage.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace korvo::word {
class DocumentBuilder;
}

namespace korvo::layout {

// Builds the three documents of a typeset paper from its questions: the paper itself (sheet, seal
// line, columns, title lines, score box, numbered type sections, question numbers and scores, page
// numbers of one-column sheets), the answer paper ("答案卷") and the review paper ("复习卷", every
// question followed by its answer). Nothing here touches the database or a word processor; the page
// numbers of two-column sheets are added afterwards (SheetNumbering).
class PaperComposer
{
public:
    PaperComposer(const paperbank::LayoutSettings& settings, LayoutDocuments documents);
    ~PaperComposer();

    word::DocxPackage paper(const TypesetInput& input);
    word::DocxPackage answers(const TypesetInput& input);
    word::DocxPackage review(const TypesetInput& input);

    const PaperGeometry& geometry() const { return m_geometry; }
    // Questions whose stored document could not be read (the placeholder was printed instead).
    const QStringList& problems() const { return m_problems; }

    static inline const QString AnswersSuffix = QStringLiteral("答案卷");
    static inline const QString ReviewSuffix = QStringLiteral("复习卷");
    static inline const QString AnswerLead = QStringLiteral("答案：");

private:
    enum class Part
    {
        Question,
        Answer
    };
    // A question's stored document, read once per composer; null when it cannot be read.
    word::DocxPackage* document(const TypesetQuestion& q, Part part);
    // Inserts the question's document (the placeholder when the record is gone or the document
    // unreadable, nothing when it is empty); returns the units it touched.
    QList<pugi::xml_node> insertPart(word::DocumentBuilder& b, const TypesetQuestion& q, Part part);
    // Types the question number and its document (the placeholder when the record is gone).
    QList<pugi::xml_node> typeQuestion(word::DocumentBuilder& b, int number, const TypesetQuestion& q,
                                       Part part);
    void typeTitle(word::DocumentBuilder& b, const QString& text);
    void typeHeading(word::DocumentBuilder& b, int sectionNumber, const TypesetSection& s, bool perScoreForm);
    void typeScoreBox(word::DocumentBuilder& b, int sections);
    void setUpPages(word::DocumentBuilder& b);

    paperbank::LayoutSettings m_settings;
    PaperGeometry m_geometry;
    LayoutDocuments m_documents;
    std::unique_ptr<word::DocxPackage> m_scoreBox;
    std::unique_ptr<word::DocxPackage> m_placeholder;
    QHash<quint64, std::shared_ptr<word::DocxPackage>> m_cache; // question id * 2 + part
    QStringList m_problems;
};

} // namespace korvo::layout
