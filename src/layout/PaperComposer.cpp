/*
 * Composes three documents from a TypesetInput: the printable paper, the answer sheet and a review
 * document that shows each question followed by its answer. Each starts from an empty package, and
 * a DocumentBuilder types titles and section headings and inserts each question's stored document
 * after its number. The constructor parses the score-box and placeholder documents once. Question
 * documents are parsed on demand and cached per question and part for the composer's lifetime.
 * Parse failures are collected in m_problems instead of stopping the composition. Each result
 * finishes by removing double paragraph marks.
 */
#include "layout/PaperComposer.h"

#include "layout/SectionHeading.h"
#include "word/DocumentBuilder.h"
#include "word/ElementOrder.h"
#include "word/ParagraphMarkCleaner.h"
#include "word/WordError.h"

#include <cstring>

namespace korvo::layout {

namespace {

using word::Alignment;
using word::DocumentBuilder;
using word::DocxPackage;
using word::HeaderFooterSpec;
using word::ParagraphFormat;
using word::RunFormat;

// The score box has a column per section; more than this many sections continue in a further box.
constexpr int SectionsPerScoreBox = 25;

RunFormat font(const QString& name, double size, bool bold = false)
{
    RunFormat f;
    f.fontName = name;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

const QString Song = QStringLiteral("宋体");
const QString Hei = QStringLiteral("黑体");

ParagraphFormat plainParagraph()
{
    ParagraphFormat p;
    p.alignment = Alignment::Justify;
    p.spaceBefore = 0;
    p.spaceAfter = 0;
    p.lineSpacing = word::LineSpacing::single();
    return p;
}

// Ends the current paragraph and starts one with only the given formatting: nothing of an inserted
// question's last paragraph (its list numbering, indents, style) carries over to what follows.
void newParagraph(DocumentBuilder& b, const ParagraphFormat& format = plainParagraph())
{
    b.typeParagraph();
    pugi::xml_node p = b.currentParagraph();
    // Only w:sectPr survives, because it holds the section's page setup. Every other property,
    // such as numbering, indents or style, is dropped before the new format is applied.
    if (pugi::xml_node pPr = p.child("w:pPr")) {
        for (pugi::xml_node c = pPr.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (std::strcmp(c.name(), "w:sectPr") != 0)
                pPr.remove_child(c);
            c = next;
        }
    }
    b.setParagraphFormat(format);
}

// A section's score box and heading stay on the page of its first question.
void keepWithNext(const QList<pugi::xml_node>& units)
{
    for (pugi::xml_node u : units) {
        // A paragraph unit is marked directly; any other unit, such as a table, has every
        // paragraph inside it marked.
        if (!std::strcmp(u.name(), "w:p")) {
            word::ElementOrder::child(word::ElementOrder::properties(u, "w:pPr"), "w:keepNext");
            continue;
        }
        for (pugi::xpath_node p : u.select_nodes(".//w:p"))
            word::ElementOrder::child(word::ElementOrder::properties(p.node(), "w:pPr"), "w:keepNext");
    }
}

std::unique_ptr<DocxPackage> parse(const QByteArray& bytes)
{
    return std::make_unique<DocxPackage>(DocxPackage::fromBytes(bytes));
}

} // namespace

PaperComposer::PaperComposer(const paperbank::LayoutSettings& settings, LayoutDocuments documents)
    : m_settings(settings.effective()), m_geometry(PaperGeometry::of(settings)),
      m_documents(std::move(documents))
{
    // Supplied bytes that do not parse are replaced by the built-in document. If the built-in one
    // fails as well, the WordError leaves the constructor.
    const LayoutDocuments own = LayoutDocuments::builtIn();
    try {
        m_scoreBox = parse(m_documents.sectionScoreBox);
    } catch (const word::WordError&) {
        m_scoreBox = parse(own.sectionScoreBox);
    }
    try {
        m_placeholder = parse(m_documents.missingQuestion);
    } catch (const word::WordError&) {
        m_placeholder = parse(own.missingQuestion);
    }
}

PaperComposer::~PaperComposer() = default;

word::DocxPackage* PaperComposer::document(const TypesetQuestion& q, Part part)
{
    // This dereferences the optional; insertPart calls it only when the bytes are present and
    // non-empty.
    const QByteArray& bytes = *(part == Part::Question ? q.question : q.answer);
    // The key doubles the id and adds one for the answer, so both parts of a question get distinct
    // keys. For example, question 7 maps to 14 for its question and 15 for its answer.
    const quint64 key = quint64(q.questionId) * 2 + (part == Part::Answer ? 1 : 0);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        std::shared_ptr<DocxPackage> doc;
        try {
            doc = std::make_shared<DocxPackage>(DocxPackage::fromBytes(bytes));
        } catch (const word::WordError& e) {
            m_problems << (part == Part::Question ? QStringLiteral("第%1号试题的题目文档无法读取：%2")
                                                  : QStringLiteral("第%1号试题的答案文档无法读取：%2"))
                              .arg(q.questionId)
                              .arg(e.detail());
        }
        // A failed parse is cached as null, so the problem is recorded once and later lookups fall
        // straight to the placeholder.
        it = m_cache.insert(key, doc);
    }
    return it->get();
}

QList<pugi::xml_node> PaperComposer::insertPart(DocumentBuilder& b, const TypesetQuestion& q, Part part)
{
    const std::optional<QByteArray>& bytes = part == Part::Question ? q.question : q.answer;
    DocxPackage* doc = nullptr;
    // There are three cases: no record gives the placeholder, empty bytes insert nothing, and
    // unreadable bytes give the placeholder.
    if (!bytes) {
        doc = m_placeholder.get(); // the question's record is gone
    } else if (!bytes->isEmpty()) {
        doc = document(q, part);
        if (!doc)
            doc = m_placeholder.get(); // stored, but not a document this program can read
    }
    QList<pugi::xml_node> units;
    if (doc)
        units = b.insertDocument(*doc);
    // When nothing was inserted, the current paragraph stands in, so callers that format the
    // returned units still have one.
    if (units.isEmpty())
        units.append(b.currentParagraph());
    return units;
}

QList<pugi::xml_node> PaperComposer::typeQuestion(DocumentBuilder& b, int number, const TypesetQuestion& q,
                                                  Part part)
{
    b.setRunFormat(font(Song, 12));
    // The number shares a paragraph with the start of the inserted document.
    b.typeText(QString::number(number) + QStringLiteral(". "));
    return insertPart(b, q, part);
}

void PaperComposer::typeTitle(DocumentBuilder& b, const QString& text)
{
    ParagraphFormat title;
    title.alignment = Alignment::Center;
    title.spaceBefore = 0;
    title.spaceAfter = 12;
    b.setParagraphFormat(title);
    b.setRunFormat(font(Hei, 17));
    b.typeText(text);
    // Starting a clean paragraph keeps the title's centring and spacing from carrying into the
    // following text.
    newParagraph(b);
}

void PaperComposer::typeHeading(DocumentBuilder& b, int sectionNumber, const TypesetSection& s,
                                bool perScoreForm)
{
    // A common score is passed only for the paper; the answer and review headings never get one.
    const std::optional<double> common = perScoreForm ? s.commonScore() : std::nullopt;
    b.setRunFormat(font(Song, 12, true));
    b.typeText(SectionHeading::text(sectionNumber, s.typeName, s.script, int(s.questions.size()), s.total(),
                                    common));
    // keepNext on the heading keeps it on the page of the first question that follows.
    keepWithNext({b.currentParagraph()});
    newParagraph(b);
}

void PaperComposer::typeScoreBox(DocumentBuilder& b, int sections)
{
    // One box of up to 25 sections; a paper with more sections continues in further boxes, the last
    // of which carries the total.
    int first = 1;
    do {
        // For example, with 30 sections the first box has count 25, is not last and has 26
        // columns. The second box has count 5, is last and has 1+5+2=8 columns. With 0 sections a
        // single box with only the label, total and review columns is made.
        const int count = std::min(SectionsPerScoreBox, sections - first + 1);
        const bool last = first + count > sections;
        word::TableSpec shape;
        shape.rows = 3;
        shape.columns = 1 + count + (last ? 2 : 0);
        shape.borderWidth = 0.5;
        shape.tableAlignment = Alignment::Center;
        shape.cellFont = font(Song, 10.5);
        shape.cellParagraph.alignment = Alignment::Center;
        shape.cellParagraph.spaceBefore = 4;
        shape.cellParagraph.spaceAfter = 4;
        pugi::xml_node table = b.addTable(shape);
        DocumentBuilder::setCellText(table, 0, 0, QStringLiteral("题 号"));
        DocumentBuilder::setCellText(table, 1, 0, QStringLiteral("得 分"));
        DocumentBuilder::setCellText(table, 2, 0, QStringLiteral("阅 卷"));
        for (int i = 0; i < count; ++i)
            DocumentBuilder::setCellText(table, 0, 1 + i, SectionHeading::numeral(first + i));
        if (last) {
            DocumentBuilder::setCellText(table, 0, 1 + count, QStringLiteral("总 分"));
            DocumentBuilder::setCellText(table, 0, 2 + count, QStringLiteral("审核分"));
        }
        first += count;
        // A paragraph goes between boxes so that adjacent tables do not merge.
        if (first <= sections)
            newParagraph(b);
    } while (first <= sections);
}

void PaperComposer::setUpPages(DocumentBuilder& b)
{
    const PaperGeometry& g = m_geometry;
    b.setPageSetup(g.pageSetup);
    if (g.mirrorMargins)
        b.setMirrorMargins(true);
    // Headers are set only when there is a seal box. The even-page header may be left without a
    // text box when there is no even seal box.
    if (g.sealBox) {
        HeaderFooterSpec odd;
        odd.textBoxes.append(*g.sealBox);
        b.setHeader(HeaderFooterSpec::Kind::Default, odd);
        if (g.separateEvenPages) {
            HeaderFooterSpec even;
            if (g.evenSealBox)
                even.textBoxes.append(*g.evenSealBox);
            b.setHeader(HeaderFooterSpec::Kind::Even, even);
        }
    }
    // The same page-number footer is used on even pages when they are set up separately.
    if (g.pageNumbers == PaperGeometry::PageNumbers::Footer) {
        HeaderFooterSpec footer;
        footer.text(QStringLiteral("第"))
            .pageNumber()
            .text(QStringLiteral("页 共"))
            .pageCount()
            .text(QStringLiteral("页"));
        b.setFooter(HeaderFooterSpec::Kind::Default, footer);
        if (g.separateEvenPages)
            b.setFooter(HeaderFooterSpec::Kind::Even, footer);
    }
}

word::DocxPackage PaperComposer::paper(const TypesetInput& input)
{
    DocxPackage doc = DocxPackage::createEmpty();
    DocumentBuilder b(doc);
    setUpPages(b);

    // A blank organisation name adds no title line; a present one is typed trimmed.
    if (!m_settings.organisation.trimmed().isEmpty())
        typeTitle(b, m_settings.organisation.trimmed());
    typeTitle(b, input.paperName);
    if (m_geometry.sealDetailsInText) {
        ParagraphFormat centred = plainParagraph();
        centred.alignment = Alignment::Center;
        b.setParagraphFormat(centred);
        b.setRunFormat(font(Song, 12));
        b.typeText(m_settings.sealContentForPrinting());
        newParagraph(b);
    }
    if (m_settings.scoreBox)
        typeScoreBox(b, int(input.sections.size()));

    int sectionNumber = 0;
    for (const TypesetSection& section : input.sections) {
        ++sectionNumber;
        if (m_settings.scoreBox) {
            // Two tables in a row would join into one: a paragraph stays between them.
            if (!std::strcmp(b.currentParagraph().previous_sibling().name(), "w:tbl"))
                newParagraph(b);
            keepWithNext(b.insertDocument(*m_scoreBox));
        }
        typeHeading(b, sectionNumber, section, true);
        // When questions in a section carry different scores, each question shows its own score in
        // parentheses. Questions whose record is gone are skipped.
        const bool differing = !section.commonScore();
        int number = 0;
        for (const TypesetQuestion& q : section.questions) {
            const QList<pugi::xml_node> units = typeQuestion(b, ++number, q, Part::Question);
            // Fill-in-the-blank questions get one-and-a-half line spacing on all their inserted
            // paragraphs, leaving room to write.
            if (section.isFillInTheBlanks()) {
                ParagraphFormat spacing;
                spacing.lineSpacing = word::LineSpacing::oneAndHalf();
                DocumentBuilder::applyParagraphFormat(units, spacing);
            }
            if (differing && q.question) {
                b.setRunFormat(font(Song, 12));
                b.typeText(QStringLiteral("(") + SectionHeading::number(q.score) + QStringLiteral("分)"));
            }
            newParagraph(b);
        }
    }
    // Removes the empty paragraph pairs left where newParagraph follows an inserted document.
    word::ParagraphMarkCleaner::removeDoubleParagraphMarks(doc);
    return doc;
}

word::DocxPackage PaperComposer::answers(const TypesetInput& input)
{
    DocxPackage doc = DocxPackage::createEmpty();
    DocumentBuilder b(doc);
    // The answer sheet calls neither setUpPages nor typeScoreBox, so it keeps the empty package's
    // page setup.
    typeTitle(b, input.paperName + AnswersSuffix);
    int sectionNumber = 0;
    for (const TypesetSection& section : input.sections) {
        typeHeading(b, ++sectionNumber, section, false);
        int number = 0;
        for (const TypesetQuestion& q : section.questions) {
            typeQuestion(b, ++number, q, Part::Answer);
            newParagraph(b);
        }
    }
    word::ParagraphMarkCleaner::removeDoubleParagraphMarks(doc);
    return doc;
}

word::DocxPackage PaperComposer::review(const TypesetInput& input)
{
    DocxPackage doc = DocxPackage::createEmpty();
    DocumentBuilder b(doc);
    typeTitle(b, input.paperName + ReviewSuffix);
    int sectionNumber = 0;
    for (const TypesetSection& section : input.sections) {
        typeHeading(b, ++sectionNumber, section, false);
        int number = 0;
        for (const TypesetQuestion& q : section.questions) {
            typeQuestion(b, ++number, q, Part::Question);
            newParagraph(b);
            // The lead text starts its own paragraph, and the answer's document follows it in that
            // same paragraph.
            b.setRunFormat(font(Song, 12));
            b.typeText(AnswerLead);
            insertPart(b, q, Part::Answer);
            newParagraph(b);
        }
    }
    word::ParagraphMarkCleaner::removeDoubleParagraphMarks(doc);
    return doc;
}

} // namespace korvo::layout
