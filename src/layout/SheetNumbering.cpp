/*
 * Adds the "第X页 共Y页" numbers of two-column sheets, where each sheet holds two pages. markedCopy
 * puts a numbered bookmark on every flow paragraph of a clone. layOut has LibreOffice export that
 * copy to PDF with the bookmarks as named destinations, then reads each paragraph's sheet from
 * pdfinfo. place anchors two number boxes per sheet at the first paragraph on that sheet in the
 * real paper; indices match because both walk the paragraphs with flowParagraphs in the same
 * order. Without a layout, placeFields writes footer fields that compute the numbers from PAGE and
 * NUMPAGES.
 */
#include "layout/SheetNumbering.h"

#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"
#include "word/OfficeBridge.h"
#include "word/OoxmlNames.h"
#include "word/WmlFormat.h"
#include "word/WordError.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace korvo::layout {

namespace {

using word::DocxPackage;

// Bookmark names are this prefix plus the paragraph index; the pattern in layOut spells out the
// same text.
const char* const MarkPrefix = "kvsheet";
// Bookmark ids start here: paragraph i gets id 900000 + i.
constexpr int MarkIdBase = 900000;
constexpr double NumberFontSize = 9;

// LibreOffice's PDF export with bookmarks written as named destinations: each carries its page.
const QString PdfWithDestinations = QStringLiteral(
    "pdf:writer_pdf_Export:{\"ExportBookmarksToPDFDestination\":{\"type\":\"boolean\",\"value\":\"true\"}}");

bool isStoryInside(const char* name)
{
    // Text boxes, drawings and embedded objects hold paragraphs of their own, not of the page flow.
    return !std::strcmp(name, "w:txbxContent") || !std::strcmp(name, "mc:AlternateContent") ||
           !std::strcmp(name, "w:drawing") || !std::strcmp(name, "w:pict") || !std::strcmp(name, "w:object");
}

// The paragraphs of the page flow in document order: those of the body and of its tables.
QList<pugi::xml_node> flowParagraphs(pugi::xml_node body)
{
    // An explicit stack replaces recursion; children are pushed last-first, so popping yields
    // document order.
    QList<pugi::xml_node> out;
    std::vector<pugi::xml_node> stack;
    for (pugi::xml_node c = body.last_child(); c; c = c.previous_sibling())
        stack.push_back(c);
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        // Skipping a story skips its whole subtree, so a paragraph in a text box inside a table
        // cell is never counted.
        if (n.type() != pugi::node_element || isStoryInside(n.name()))
            continue;
        if (!std::strcmp(n.name(), "w:p")) {
            out.append(n);
            continue; // runs hold no flow paragraphs, only stories of their own
        }
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
            stack.push_back(c);
    }
    return out;
}

void runText(pugi::xml_node p, const QString& text, const word::RunFormat& format)
{
    word::WmlFormat::appendText(p, text, format);
}

void fieldChar(pugi::xml_node p, const char* type)
{
    // One run per field character: begin, separate or end.
    p.append_child("w:r").append_child("w:fldChar").append_attribute("w:fldCharType") = type;
}

void instruction(pugi::xml_node p, const QString& text)
{
    pugi::xml_node t = p.append_child("w:r").append_child("w:instrText");
    t.append_attribute("xml:space") = "preserve";
    // preserve keeps the spaces that surround the field code.
    t.text().set(text.toUtf8().constData());
}

// { = { INNER } TAIL }: a formula over a page field.
void formulaOver(pugi::xml_node p, const QString& inner, const QString& tail, const word::RunFormat& format)
{
    // Builds {= {INNER} TAIL}: with PAGE and "*2-1", page 3 shows 5; each "1" is the shown result
    // until the fields are updated.
    fieldChar(p, "begin");
    instruction(p, QStringLiteral(" = "));
    fieldChar(p, "begin");
    instruction(p, QLatin1Char(' ') + inner + QLatin1Char(' '));
    fieldChar(p, "separate");
    runText(p, QStringLiteral("1"), format);
    fieldChar(p, "end");
    instruction(p, QLatin1Char(' ') + tail + QLatin1Char(' '));
    fieldChar(p, "separate");
    runText(p, QStringLiteral("1"), format);
    fieldChar(p, "end");
}

} // namespace

QString SheetNumbering::pageText(int page, int pages)
{
    // pageText(3, 8) gives "第3页 共8页".
    return QStringLiteral("第%1页 共%2页").arg(page).arg(pages);
}

QByteArray SheetNumbering::markedCopy(DocxPackage& paper)
{
    // The bookmarks go on a clone, so the paper itself never carries them.
    DocxPackage copy = paper.clone();
    const QList<pugi::xml_node> paragraphs = flowParagraphs(copy.body());
    for (int i = 0; i < paragraphs.size(); ++i) {
        pugi::xml_node p = paragraphs.at(i);
        pugi::xml_node pPr = p.child("w:pPr");
        // bookmarkStart goes after pPr, which must stay a paragraph's first child; bookmarkEnd
        // follows at once, marking a point rather than a span.
        pugi::xml_node start =
            pPr ? p.insert_child_after("w:bookmarkStart", pPr) : p.prepend_child("w:bookmarkStart");
        start.append_attribute("w:id") = MarkIdBase + i;
        start.append_attribute("w:name") =
            (QLatin1String(MarkPrefix) + QString::number(i)).toUtf8().constData();
        p.insert_child_after("w:bookmarkEnd", start).append_attribute("w:id") = MarkIdBase + i;
    }
    return copy.toBytes();
}

std::optional<SheetNumbering::Layout> SheetNumbering::layOut(const QByteArray& markedDocx,
                                                             const word::OfficeBridge& office, QString* error)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // Both programs are needed; without either nothing is converted and the caller gets nullopt.
    if (pdfinfo.isEmpty() || !word::OfficeBridge::isAvailable()) {
        if (error)
            *error = QStringLiteral("LibreOffice or pdfinfo is not installed");
        return std::nullopt;
    }
    try {
        const QByteArray pdf = office.convert(markedDocx, QStringLiteral("docx"), PdfWithDestinations);
        Layout layout;
        // One PDF page is one sheet, which place numbers as two pages.
        layout.sheets = word::OfficeBridge::pdfPageCount(pdf);

        // pdfinfo reads from a file, so the PDF is written into a temporary directory that is
        // removed along with work.
        QTemporaryDir work;
        QFile file(work.filePath(QStringLiteral("paper.pdf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            throw word::WordError(word::WordError::Code::Io, file.errorString());
        file.close();
        QProcess p;
        p.start(pdfinfo, {QStringLiteral("-dests"), file.fileName()});
        // A pdfinfo run that hangs past 60 s or fails becomes an OfficeFailed error, caught below.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            p.kill();
            throw word::WordError(word::WordError::Code::OfficeFailed,
                                  QStringLiteral("pdfinfo -dests failed"));
        }
        // "   3 [ XYZ   72  770 null      ] "kvsheet12""
        static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s.*\"[^\"]*kvsheet(\\d+)\"\\s*$"),
                                             QRegularExpression::MultilineOption);
        auto it = line.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
        while (it.hasNext()) {
            const auto m = it.next();
            // Key is the paragraph index from the bookmark name, value the page from the line
            // start; the sample line maps paragraph 12 to sheet 3.
            layout.sheetOf.insert(m.captured(2).toInt(), m.captured(1).toInt());
        }
        // A missing page count or an export with no destinations counts as failure, not as a
        // layout that numbers nothing.
        if (layout.sheets < 1 || layout.sheetOf.isEmpty())
            throw word::WordError(word::WordError::Code::OfficeFailed,
                                  QStringLiteral("no page destinations"));
        return layout;
    } catch (const word::WordError& e) {
        if (error)
            *error = e.detail();
        return std::nullopt;
    }
}

void SheetNumbering::place(DocxPackage& paper, const Layout& layout, const PaperGeometry& g)
{
    // This must list paragraphs exactly as markedCopy did, so that bookmark index i names the same
    // paragraph here.
    const QList<pugi::xml_node> paragraphs = flowParagraphs(paper.body());
    // Per sheet the first paragraph that begins on it, one of the body's own where there is one
    // (a box anchored in a table cell may be held inside the cell).
    QMap<int, int> anchorOf;
    QMap<int, int> cellAnchorOf;
    for (auto it = layout.sheetOf.constBegin(); it != layout.sheetOf.constEnd(); ++it) {
        // Indices beyond the paragraph list are skipped.
        if (it.key() < 0 || it.key() >= paragraphs.size())
            continue;
        QMap<int, int>& target =
            !std::strcmp(paragraphs.at(it.key()).parent().name(), "w:body") ? anchorOf : cellAnchorOf;
        // Each map keeps the lowest paragraph index per sheet.
        if (!target.contains(it.value()) || target.value(it.value()) > it.key())
            target.insert(it.value(), it.key());
    }
    word::TextBoxSpec box;
    box.width = g.columnWidth;
    box.height = 16;
    box.top = g.pageNumberTop;
    box.alignment = word::Alignment::Center;
    box.font.pointSize = NumberFontSize;
    // Two pages per sheet: with 3 sheets, sheet 2 gets "第3页 共6页" in the left column and "第4页 共6页"
    // in the right.
    const int pages = 2 * layout.sheets;
    for (int sheet = 1; sheet <= layout.sheets; ++sheet) {
        // A body anchor wins, a cell anchor is the fallback; a sheet with neither gets no numbers.
        const int index = anchorOf.value(sheet, cellAnchorOf.value(sheet, -1));
        if (index < 0)
            continue;
        for (int half = 0; half < 2; ++half) {
            // Each box is one column wide at that column's left edge, so its centred number sits
            // under that column at pageNumberTop.
            box.left = g.columnLeft[half];
            box.paragraphs = {pageText(2 * sheet - 1 + half, pages)};
            word::DocumentBuilder::addTextBox(paper, paragraphs.at(index), box);
        }
    }
}

void SheetNumbering::placeFields(DocxPackage& paper, const PaperGeometry& g)
{
    // Each footer computes both numbers of its sheet from PAGE, with NUMPAGES doubled for the
    // total.
    word::DocumentBuilder b(paper);
    const QList<word::HeaderFooterSpec::Kind> kinds =
        g.separateEvenPages ? QList{word::HeaderFooterSpec::Kind::Default, word::HeaderFooterSpec::Kind::Even}
                            : QList{word::HeaderFooterSpec::Kind::Default};
    word::RunFormat format;
    format.pointSize = NumberFontSize;
    for (word::HeaderFooterSpec::Kind kind : kinds) {
        // The footer is set to an empty spec first; its part is then found through the final
        // section's footer reference.
        b.setFooter(kind, word::HeaderFooterSpec());
        // The footer just made is the one the last section's reference of this kind names.
        const char* kindName = kind == word::HeaderFooterSpec::Kind::Even ? "even" : "default";
        // Only the body's own closing sectPr is read.
        pugi::xml_node sect = paper.body().child("w:sectPr");
        pugi::xml_node ref = sect.find_child_by_attribute("w:footerReference", "w:type", kindName);
        const QString part =
            paper.targetPart(paper.mainPartName(), QString::fromUtf8(ref.attribute("r:id").value()));
        // Both numbers are appended to the new footer's first paragraph.
        pugi::xml_node p = paper.xml(part).document_element().child("w:p");
        for (int half = 0; half < 2; ++half) {
            // 78 spaces separate the second number from the first on the same line; unlike place,
            // its position comes from spacing, not from the column geometry.
            if (half == 1)
                runText(p, QString(78, QLatin1Char(' ')), format);
            runText(p, QStringLiteral("第"), format);
            // Page p shows 2p-1 on the left and 2p on the right: on page 2 of 3, "第3页 共6页" and
            // "第4页 共6页".
            formulaOver(p, QStringLiteral("PAGE"), half == 0 ? QStringLiteral("*2-1") : QStringLiteral("*2"),
                        format);
            runText(p, QStringLiteral("页 共"), format);
            formulaOver(p, QStringLiteral("NUMPAGES"), QStringLiteral("*2"), format);
            runText(p, QStringLiteral("页"), format);
        }
    }
}

} // namespace korvo::layout
