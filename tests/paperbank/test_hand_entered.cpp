/*
 * Checks that EditedPaper saves hand-entered and typeset papers through PaperStore, and that
 * HandEnteredPageLayout builds a blank document with the configured page. docx() and textOf() let
 * documents be built from text and compared by their plain text. The fixture makes one paper
 * folder and one paper type. storedPaper() saves a hand-entered paper with all three documents and
 * non-default values, and backdate() marks a row so a later save can be seen to refresh it. The
 * layout suite is parameterised on INI text and compares the declared page against expected
 * centimetres in twips.
 */
#include "PaperBankFixture.h"
#include "TestDatabase.h"

#include "paperbank/EditedPaper.h"
#include "paperbank/HandEnteredPageLayout.h"
#include "paperbank/LayoutSettingsFile.h"
#include "paperbank/PaperStore.h"
#include "paperbank/ShortcutLists.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace korvo;
using paperbank::EditedPaper;
using paperbank::PaperStore;

namespace {

// Builds a .docx in memory holding only the given text, for use as a paper document.
QByteArray docx(const QString& text)
{
    word::DocxPackage package = word::DocxPackage::createEmpty();
    word::DocumentBuilder(package).typeText(text);
    return package.toBytes();
}

// Reads a package back to its trimmed plain text, so documents compare by their words rather than
// by bytes.
QString textOf(const QByteArray& bytes)
{
    word::DocxPackage package = word::DocxPackage::fromBytes(bytes);
    return word::DocumentText::plainText(package).trimmed();
}

class HandEnteredPaperTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        bank = std::make_unique<test::PaperBank>(db());
        folder = bank->addFolder(QStringLiteral("期末"));
        type = bank->addType(QStringLiteral("期末考试"));
    }
    // Gives a new PaperStore for the fixture's database and course each time it is called.
    PaperStore store() { return PaperStore(db(), bank->course); }
    // A stored hand-entered paper with its three documents and values.
    int storedPaper()
    {
        EditedPaper paper =
            EditedPaper::newHandEntered(folder, QStringLiteral("手工卷"), type, docx(QStringLiteral("空白")));
        paper.setDocument(EditedPaper::Content, docx(QStringLiteral("试卷正文")));
        paper.setDocument(EditedPaper::Answers, docx(QStringLiteral("答案正文")));
        paper.setDocument(EditedPaper::Combined, docx(QStringLiteral("复习正文")));
        // The values are name, total, question count, total time and type id, as the edit test
        // reads them back. 120.5, 25 and 100 differ from the defaults 100, 0 and 90.
        paper.setValues({QStringLiteral("手工卷"), 120.5, 25, 100, type});
        PaperStore s = store();
        EXPECT_EQ(paper.save(s), PaperStore::Outcome::Done);
        return paper.paperId();
    }
    // Sets an old fixed modify time and Changed = true on the paper row, so a later save can be
    // seen to refresh the time and clear the flag.
    void backdate(int paper)
    {
        db().exec(QStringLiteral("UPDATE ") + bank->papers +
                      QStringLiteral(" SET Modifytime = ?, Changed = ? WHERE SJ_ID = ?"),
                  {QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), true, paper});
    }

    std::unique_ptr<test::PaperBank> bank;
    int folder = 0, type = 0;
};

TEST_P(HandEnteredPaperTest, ANewPaperIsStoredWithTheDefaultValuesAndCannotBePublished)
{
    // Only the blank content and the answers are given; the combined document is never set.
    EditedPaper paper = EditedPaper::newHandEntered(folder, QStringLiteral("默认手工录入试卷名"), type,
                                                    docx(QStringLiteral("空白")));
    paper.setDocument(EditedPaper::Answers, docx(QStringLiteral("答案")));
    PaperStore s = store();
    ASSERT_EQ(paper.save(s), PaperStore::Outcome::Done);
    ASSERT_GT(paper.paperId(), 0);
    EXPECT_EQ(paper.kind(), EditedPaper::Kind::HandEntered);

    const std::optional<paperbank::PaperRecord> record = s.read(paper.paperId());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, QStringLiteral("默认手工录入试卷名"));
    EXPECT_EQ(record->folderId, folder);
    EXPECT_EQ(record->typeId, type);
    // Defaults for a new hand-entered paper: total 100, no questions, time 90, neither composed
    // nor standard, and marked ★.
    EXPECT_DOUBLE_EQ(record->total, 100);
    EXPECT_EQ(record->questionCount, 0);
    EXPECT_EQ(record->totalTime, 90);
    EXPECT_FALSE(record->composed);
    EXPECT_FALSE(record->standard);
    EXPECT_FALSE(record->changed);
    EXPECT_TRUE(record->modifyTime.isValid());
    EXPECT_EQ(record->mark(), QStringLiteral("★"));
    EXPECT_TRUE(s.questions(paper.paperId()).isEmpty());

    const std::optional<PaperStore::Documents> documents = s.documents(paper.paperId());
    ASSERT_TRUE(documents);
    EXPECT_EQ(textOf(documents->content), QStringLiteral("空白"));
    EXPECT_EQ(textOf(documents->answers), QStringLiteral("答案"));
    // The combined document holds the blank content because none was set.
    EXPECT_EQ(textOf(documents->combined), QStringLiteral("空白"));

    paperbank::ShortcutLists lists(db(), bank->course);
    // Both the formal and the practice list refuse a hand-entered paper with the HandEntered
    // outcome.
    EXPECT_EQ(lists.add(paperbank::ShortcutLists::List::Formal, paper.paperId()),
              paperbank::ShortcutLists::Outcome::HandEntered);
    EXPECT_EQ(lists.add(paperbank::ShortcutLists::List::Practice, paper.paperId()),
              paperbank::ShortcutLists::Outcome::HandEntered);

    // A second save updates the same paper.
    paper.setDocument(EditedPaper::Content, docx(QStringLiteral("第二次")));
    // The paper now has an id, so this save updates that row and the table still holds one paper.
    ASSERT_EQ(paper.save(s), PaperStore::Outcome::Done);
    EXPECT_EQ(bank->count(bank->papers), 1);
    EXPECT_EQ(textOf(s.documents(paper.paperId())->content), QStringLiteral("第二次"));
}

TEST_P(HandEnteredPaperTest, EditingAStoredPaperKeepsItsValuesAndDocumentsUnlessChanged)
{
    const int id = storedPaper();
    // Backdated first so that the save's refresh of the modify time and the Changed flag can be
    // seen.
    backdate(id);
    PaperStore s = store();
    std::optional<EditedPaper> paper = EditedPaper::read(s, id, EditedPaper::Kind::HandEntered);
    ASSERT_TRUE(paper);
    EXPECT_EQ(paper->values().name, QStringLiteral("手工卷"));
    EXPECT_DOUBLE_EQ(paper->values().total, 120.5);
    EXPECT_EQ(paper->values().questionCount, 25);
    EXPECT_EQ(paper->values().totalTime, 100);
    EXPECT_EQ(paper->values().typeId, type);
    // Kept to show that the untouched answers document is stored byte for byte as it was read.
    const QByteArray answers = paper->document(EditedPaper::Answers);

    // Only the content is replaced; the values and the other two documents stay as read.
    paper->setDocument(EditedPaper::Content, docx(QStringLiteral("改过的试卷")));
    ASSERT_EQ(paper->save(s), PaperStore::Outcome::Done);

    const paperbank::PaperRecord record = s.read(id).value();
    EXPECT_EQ(record.name, QStringLiteral("手工卷"));
    EXPECT_DOUBLE_EQ(record.total, 120.5);
    EXPECT_EQ(record.questionCount, 25);
    EXPECT_EQ(record.totalTime, 100);
    EXPECT_EQ(record.typeId, type);
    EXPECT_FALSE(record.changed);
    // A year past the backdated one shows the save set a new modify time.
    EXPECT_GT(record.modifyTime.date().year(), 2001);
    const PaperStore::Documents documents = s.documents(id).value();
    EXPECT_EQ(textOf(documents.content), QStringLiteral("改过的试卷"));
    EXPECT_EQ(documents.answers, answers);
    EXPECT_EQ(textOf(documents.combined), QStringLiteral("复习正文"));

    // New values are stored with the documents.
    paper->setValues({QStringLiteral("新名称"), 80, 10, 45, 0});
    ASSERT_EQ(paper->save(s), PaperStore::Outcome::Done);
    const paperbank::PaperRecord renamed = s.read(id).value();
    EXPECT_EQ(renamed.name, QStringLiteral("新名称"));
    EXPECT_DOUBLE_EQ(renamed.total, 80);
    EXPECT_EQ(renamed.questionCount, 10);
    EXPECT_EQ(renamed.totalTime, 45);
    EXPECT_EQ(renamed.typeId, 0);
}

TEST_P(HandEnteredPaperTest, ATypesetResultWritesOnlyItsDocuments)
{
    // A composed paper with total 60, linked to one question, opened as a typeset result rather
    // than a hand entry.
    const int composed = bank->addPaper(folder, QStringLiteral("组卷"), true, 60, type);
    const int question = bank->addQuestion(bank->addCatalogue(QStringLiteral("题库")), {});
    bank->addLink(composed, question, 1);
    PaperStore s = store();
    std::optional<EditedPaper> paper = EditedPaper::read(s, composed, EditedPaper::Kind::TypesetResult);
    ASSERT_TRUE(paper);
    EXPECT_FALSE(paper->isHandEntry());
    paper->setDocument(EditedPaper::Content, docx(QStringLiteral("排版试卷")));
    paper->setDocument(EditedPaper::Answers, docx(QStringLiteral("排版答案")));
    paper->setDocument(EditedPaper::Combined, docx(QStringLiteral("排版复习")));
    // Values set by mistake are not written for a typeset result.
    paper->setValues({QStringLiteral("不应写入"), 1, 1, 1, 0});
    ASSERT_EQ(paper->save(s), PaperStore::Outcome::Done);

    // Name, total, type and composed flag stay as created, and the question link survives the
    // save.
    const paperbank::PaperRecord record = s.read(composed).value();
    EXPECT_EQ(record.name, QStringLiteral("组卷"));
    EXPECT_DOUBLE_EQ(record.total, 60);
    EXPECT_EQ(record.typeId, type);
    EXPECT_TRUE(record.composed);
    EXPECT_FALSE(record.changed);
    EXPECT_EQ(bank->linkIds(composed), QList<int>{question});
    const PaperStore::Documents documents = s.documents(composed).value();
    EXPECT_EQ(textOf(documents.content), QStringLiteral("排版试卷"));
    EXPECT_EQ(textOf(documents.answers), QStringLiteral("排版答案"));
    EXPECT_EQ(textOf(documents.combined), QStringLiteral("排版复习"));
}

TEST_P(HandEnteredPaperTest, SavesAreRefusedWhenTheFolderOrThePaperIsGoneAndLeaveNothingBehind)
{
    PaperStore s = store();
    // The folder got a sub-folder while the paper was typed in.
    EditedPaper intoParent =
        EditedPaper::newHandEntered(folder, QStringLiteral("甲"), type, docx(QStringLiteral("x")));
    // The sub-folder is added after the paper was started, so at save time the target folder is no
    // longer a leaf.
    bank->addFolder(QStringLiteral("子目录"), folder);
    EXPECT_EQ(intoParent.save(s), PaperStore::Outcome::HasSubFolders);
    // A refused save leaves the paper unsaved: it has no id and is still a new hand entry.
    EXPECT_EQ(intoParent.paperId(), 0);
    EXPECT_EQ(intoParent.kind(), EditedPaper::Kind::NewHandEntered);

    EditedPaper intoGone =
        EditedPaper::newHandEntered(folder + 1000, QStringLiteral("乙"), type, docx(QStringLiteral("x")));
    EXPECT_EQ(intoGone.save(s), PaperStore::Outcome::FolderMissing);
    EXPECT_EQ(bank->count(bank->papers), 0);

    const int leaf = bank->addFolder(QStringLiteral("叶"));
    EditedPaper stored =
        EditedPaper::newHandEntered(leaf, QStringLiteral("丙"), type, docx(QStringLiteral("x")));
    ASSERT_EQ(stored.save(s), PaperStore::Outcome::Done);
    std::optional<EditedPaper> reopened =
        EditedPaper::read(s, stored.paperId(), EditedPaper::Kind::HandEntered);
    ASSERT_TRUE(reopened);
    // The paper is deleted after it was reopened, so the reopened copy's save finds no row and
    // does not recreate it.
    ASSERT_EQ(s.deletePaper(stored.paperId()), PaperStore::Outcome::Done);
    EXPECT_EQ(reopened->save(s), PaperStore::Outcome::PaperMissing);
    EXPECT_EQ(bank->count(bank->papers), 0);
    EXPECT_FALSE(EditedPaper::read(s, stored.paperId(), EditedPaper::Kind::HandEntered));
}

KORVO_DB_TEST_SUITE(HandEnteredPaperTest);

// The page a new hand-entered paper starts on, from the layout settings file.
struct LayoutCase
{
    // INI text written to Tkpb.ini; nullptr writes no file at all.
    const char* ini;
    double width, height; // cm, as the page is seen
    bool landscape;
    int columns;
    // Expected margins in cm.
    double top, left, right;
};

class HandEnteredPageLayoutTest : public testing::TestWithParam<LayoutCase>
{
};

// The page size and margins a blank document declares, read with a namespace-aware parser (twips).
struct DeclaredPage
{
    // Page values in twips. columns stays 1 when the document declares no column count.
    int w = 0, h = 0, top = 0, left = 0, right = 0, columns = 1;
    bool landscape = false;
};

// Scans word/document.xml for start elements in the WordprocessingML namespace. It takes size and
// orientation from pgSz, margins from pgMar, and the column count from cols when that element
// carries num. A later element of the same kind overwrites an earlier one.
DeclaredPage declaredPage(const QByteArray& docx)
{
    word::DocxPackage package = word::DocxPackage::fromBytes(docx);
    QXmlStreamReader xml(package.partData(QStringLiteral("word/document.xml")));
    const QString w = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    DeclaredPage page;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.namespaceUri() != w)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("pgSz")) {
            page.w = a.value(w, QStringLiteral("w")).toInt();
            page.h = a.value(w, QStringLiteral("h")).toInt();
            page.landscape = a.value(w, QStringLiteral("orient")) == QLatin1String("landscape");
        } else if (xml.name() == QLatin1String("pgMar")) {
            page.top = a.value(w, QStringLiteral("top")).toInt();
            page.left = a.value(w, QStringLiteral("left")).toInt();
            page.right = a.value(w, QStringLiteral("right")).toInt();
        } else if (xml.name() == QLatin1String("cols") && a.hasAttribute(w, QStringLiteral("num"))) {
            page.columns = a.value(w, QStringLiteral("num")).toInt();
        }
    }
    return page;
}

int twips(double cm)
{
    // Uses 1440 twips per inch and 2.54 cm per inch. For example, 21 cm gives 30240 / 2.54 ≈
    // 11905.5, which rounds to 11906.
    return qRound(cm * 1440 / 2.54);
}

TEST_P(HandEnteredPageLayoutTest, TheBlankDocumentHasTheSheetOfTheSettings)
{
    const LayoutCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tkpb.ini"));
    // The INI is written only when the case gives one, so the nullptr case reads a file that does
    // not exist.
    if (c.ini) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.ini);
    }
    const paperbank::HandEnteredPageLayout layout =
        paperbank::HandEnteredPageLayout::read(paperbank::LayoutSettingsFile(path));
    const DeclaredPage page = declaredPage(layout.blankDocument());
    // Two twips of slack absorb rounding of centimetre values on either side.
    EXPECT_NEAR(page.w, twips(c.width), 2);
    EXPECT_NEAR(page.h, twips(c.height), 2);
    EXPECT_EQ(page.landscape, c.landscape);
    EXPECT_EQ(page.columns, c.columns);
    EXPECT_NEAR(page.top, twips(c.top), 2);
    EXPECT_NEAR(page.left, twips(c.left), 2);
    EXPECT_NEAR(page.right, twips(c.right), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, HandEnteredPageLayoutTest,
    testing::Values(
        // No file: "8开", two columns, seal line on the left.
        LayoutCase{nullptr, 39, 27, true, 2, 2, 3.5, 3},
        // A damaged file gives the defaults as well.
        LayoutCase{"\x01\x02[PageSetup\nPage=\xff\xfe\n", 39, 27, true, 2, 2, 3.5, 3},
        LayoutCase{"[PageSetup]\nPage=A3\n[LanSetup]\nSingleLan=0\n", 42, 29.7, true, 2, 2, 3.5, 3},
        LayoutCase{"[PageSetup]\nPage=A3\n[LanSetup]\nSingleLan=1\n[FZSetup]\nSelected=1\nLocation=Top\n",
                   29.7, 42, false, 1, 3.5, 2.5, 2.5},
        LayoutCase{"[PageSetup]\nPage=8\xe5\xbc\x80\n[LanSetup]\nSingleLan=true\n[FZSetup]\nSelected=false\n",
                   27, 39, false, 1, 2, 2.5, 2.5},
        LayoutCase{"[PageSetup]\nPage=A4\n[LanSetup]\nSingleLan=1\n[FZSetup]\nSelected=1\nLocation=Left\n",
                   21, 29.7, false, 1, 2, 3.5, 1.7},
        LayoutCase{"[PageSetup]\nPage=16\xe5\xbc\x80\n[FZSetup]\nSelected=0\n", 19.5, 27, false, 1, 2, 2.5,
                   2.5}));

} // namespace
