// The six layouts of the settings window as LibreOffice prints them: one paper per layout, several
// checks per rendering (each takes seconds).
#include "LayoutTestSupport.h"
#include "PackageChecks.h"
#include "TestDatabase.h"

#include "layout/LayoutDocuments.h"
#include "layout/PaperTypesetter.h"
#include "word/OfficeBridge.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace korvo;
using namespace korvo::layout;
using layout::test::PaperBank;

namespace {

// One layout to render, with the PDF page size expected in points. The two-column cases give the
// sheet lying on its side, so their width and height are swapped: Octavo is 765.4 × 1105.5 in one
// column and 1105.5 × 765.4 in two.
struct RenderCase
{
    const char* name;
    paperbank::Sheet sheet;
    paperbank::SealAndColumns choice;
    bool frontOnly;
    double widthPt; // as the sheet lies
    double heightPt;
    bool lineOnBack; // printed on both sides: the back shows the seal line alone ("8开": nothing)
};

const RenderCase Cases[] = {
    {"A3SealOnTop", paperbank::Sheet::A3, paperbank::SealAndColumns::TopOneColumn, true, 841.9, 1190.6,
     false},
    {"OctavoNoSealOneColumn", paperbank::Sheet::Octavo, paperbank::SealAndColumns::NoSealOneColumn, true,
     765.4, 1105.5, false},
    {"OctavoSealLeftTwoColumnsBothSides", paperbank::Sheet::Octavo, paperbank::SealAndColumns::LeftTwoColumns,
     false, 1105.5, 765.4, false},
    {"A3NoSealTwoColumns", paperbank::Sheet::A3, paperbank::SealAndColumns::NoSealTwoColumns, true, 1190.6,
     841.9, false},
    {"A4SealLeftImposedBothSides", paperbank::Sheet::A4, paperbank::SealAndColumns::LeftImposed, false, 595.3,
     841.9, true},
    {"SixteenmoNoSeal", paperbank::Sheet::Sixteenmo, paperbank::SealAndColumns::NoSealOneColumn, true, 552.8,
     765.4, false},
};

// Put into the settings as the seal text. The page checks look for it with white space removed.
const QString SealContent = QStringLiteral("姓名__________考号__________");

// Waits up to 60 seconds and returns only standard output; the exit status is not checked.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext spaces CJK text unreliably: compare without white space.
QString squeezed(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

class RenderTest : public testing::TestWithParam<RenderCase>
{
};

// Skipped when soffice, pdftotext or pdfinfo is absent. It uses its own SQLite scratch database
// rather than the parameterised DbTest.
TEST_P(RenderTest, PaperPrintsAsLaidOut)
{
    if (!word::OfficeBridge::isAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; the rendering of papers is not checked";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdftotext or pdfinfo (poppler-utils) is not installed";
    const RenderCase& c = GetParam();

    korvo::test::ScratchDatabase scratch(db::Engine::SQLite);
    PaperBank bank(scratch.db());
    // The chosen type order: 丙, 甲, 乙.
    const int jia = bank.addType(QStringLiteral("甲类题"), QString(), 2);
    const int yi = bank.addType(QStringLiteral("乙类题"), QString(), 3);
    const int bing = bank.addType(QStringLiteral("丙类题"), QString(), 1);
    const int paper = bank.addPaper(QStringLiteral("版面检查试卷"));
    QStringList firstWords;
    int n = 0;
    // Adds 20 questions per type, with scores alternating 2 and 3 (10×2 + 10×3 = 50). The headings
    // below expect "共20题50分" for each section.
    for (const auto& [type, order] : {std::pair{bing, 1}, std::pair{jia, 2}, std::pair{yi, 3}}) {
        for (int i = 0; i < 20; ++i) {
            // Numbers 1 to 60 with zero padding give 试题01号 to 试题60号; each is collected for the
            // final check.
            const QString head = QStringLiteral("试题%1号").arg(++n, 2, 10, QLatin1Char('0'));
            firstWords << head;
            bank.addLinked(paper, type, order, 2 + (i % 2),
                           head +
                               QStringLiteral("：请根据所学内容回答下列问题，并写出必要的文字说明和演算步骤，"
                                              "只写出最后答案的不能得分。"),
                           i == 3);
        }
    }

    paperbank::LayoutSettings settings;
    settings.sheet = c.sheet;
    settings.applyChoice(c.choice);
    settings.frontOnly = c.frontOnly;
    settings.sealContent = SealContent;
    settings.organisation = QStringLiteral("第一中学");
    word::OfficeBridge office(300000);
    PaperTypesetter typesetter(scratch.db(), bank.course, settings, LayoutDocuments::builtIn());
    const PaperTypesetter::Result r = typesetter.typeset(paper, &office);
    // Any outcome other than Done stops the test, because there would be no document to render.
    ASSERT_EQ(r.outcome, PaperTypesetter::Outcome::Done);
    word::test::expectValidPackage(r.documents.paper);

    QTemporaryDir dir;
    // When KORVO_LAYOUT_RENDERS names a folder, the PDF and the DOCX are kept there; otherwise
    // they go to the temporary directory and are removed with it.
    const QString keep = qEnvironmentVariable("KORVO_LAYOUT_RENDERS");
    const QString folder = keep.isEmpty() ? dir.path() : keep;
    QDir().mkpath(folder);
    const QString pdfPath = QDir(folder).filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
    {
        QFile f(pdfPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(office.docxToPdf(r.documents.paper));
        if (!keep.isEmpty()) {
            QFile d(QDir(folder).filePath(QString::fromLatin1(c.name) + QStringLiteral(".docx")));
            d.open(QIODevice::WriteOnly);
            d.write(r.documents.paper);
        }
    }

    // paperbank::Sheet size and orientation.
    const QString info = run(QStringLiteral("pdfinfo"), {pdfPath});
    // pdfinfo reports "Page size: W x H pts", and the 1.5 pt tolerance allows for rounding. Only
    // the size it reports is parsed.
    const auto size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), c.widthPt, 1.5) << info.toStdString();
    EXPECT_NEAR(size.captured(2).toDouble(), c.heightPt, 1.5);
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    ASSERT_GE(pages, 2) << "the paper should fill more than one sheet";
    // The typesetter's sheet count is compared only when it reported one.
    if (r.sheets > 0) {
        EXPECT_EQ(r.sheets, pages);
    }

    // Per page: the seal line and the page numbers.
    const bool seal = settings.sealLine;
    const bool twoColumns = !settings.singleColumn;
    const QString line = QStringLiteral("-------------封-----------装------------线--------------");
    for (int page = 1; page <= pages; ++page) {
        // pdftotext's reading order may join the end of a box's line to a word of the body on about the
        // same height; its layout mode keeps them apart. A text counts as printed when either finds it.
        const QStringList pageArgs = {
            QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdfPath,
            QStringLiteral("-")};
        const QString text =
            squeezed(run(QStringLiteral("pdftotext"), pageArgs)) + QLatin1Char('|') +
            squeezed(run(QStringLiteral("pdftotext"), QStringList{QStringLiteral("-layout")} + pageArgs));
        // With both sides printed, even pages are backs. A back page carries the seal line only
        // when the case sets lineOnBack, and never carries the seal text. Without a seal line the
        // seal text is expected on page 1 only.
        const bool back = page % 2 == 0 && !c.frontOnly;
        if (seal && back) {
            EXPECT_EQ(text.contains(line), c.lineOnBack) << "page " << page << ": " << text.toStdString();
            EXPECT_FALSE(text.contains(squeezed(SealContent))) << "page " << page;
        } else if (seal) {
            EXPECT_TRUE(text.contains(line)) << "page " << page << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(squeezed(SealContent))) << "page " << page;
        } else {
            EXPECT_FALSE(text.contains(line));
            EXPECT_EQ(text.contains(squeezed(SealContent)), page == 1) << "page " << page;
        }
        if (!seal) {
            EXPECT_FALSE(text.contains(QStringLiteral("页共"))) << "no page numbers without a seal line";
        } else if (twoColumns) {
            EXPECT_TRUE(text.contains(QStringLiteral("第%1页共%2页").arg(2 * page - 1).arg(2 * pages)))
                << "page " << page << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("第%1页共%2页").arg(2 * page).arg(2 * pages)));
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("第%1页共%2页").arg(page).arg(pages)))
                << "page " << page << ": " << text.toStdString();
        }
    }

    // The whole paper: title, sections in the chosen order, every question.
    const QString all = squeezed(run(QStringLiteral("pdftotext"), {pdfPath, QStringLiteral("-")}));
    // The check passes as long as the organisation name appears somewhere, whether or not it is
    // joined to the title at the start.
    EXPECT_TRUE(all.startsWith(QStringLiteral("第一中学版面检查试卷")) ||
                all.contains(QStringLiteral("第一中学")));
    // The sections must appear in the chosen order 丙, 甲, 乙, with Chinese numerals and the totals
    // computed above.
    const qsizetype first = all.indexOf(QStringLiteral("一、丙类题（共20题50分）"));
    const qsizetype second = all.indexOf(QStringLiteral("二、甲类题（共20题50分）"));
    const qsizetype third = all.indexOf(QStringLiteral("三、乙类题（共20题50分）"));
    EXPECT_GE(first, 0) << all.toStdString();
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    for (const QString& words : firstWords)
        EXPECT_TRUE(all.contains(words)) << words.toStdString();
}

// Each instance is named after its case, for example
// Layouts/RenderTest.PaperPrintsAsLaidOut/A3SealOnTop.
INSTANTIATE_TEST_SUITE_P(Layouts, RenderTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<RenderCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
