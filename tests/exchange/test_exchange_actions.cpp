// The question-bank window's import and output entries: their checks and messages, the import through
// the file dialog, and the written documents handed to the desktop.
#include "ExchangeTestSupport.h"

#include "app/SessionState.h"
#include "exchange/ImportTexts.h"
#include "exchange/QuestionOutput.h"
#include "exchange/WordImport.h"
#include "exchange/gui/DocumentDelivery.h"
#include "exchange/gui/ExchangeActions.h"
#include "questionbank/CourseParameterNames.h"
#include "questionbank/SubtreeStatistics.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/QuestionBankHost.h"

#include <QProgressBar>
#include <QTreeWidget>
#include <QWidget>

using namespace korvo;
using namespace korvo::exchange;
using namespace korvo::exchange::test;
namespace T = korvo::exchange::ImportTexts;

namespace {

// Plays the question-bank window. `selected` switches the catalogue on and off, and `rec` holds
// its id and rights. The window is `win`, null unless a case supplies one. reloadParameterNames
// loads the names for the session's current course, and showSelectedCatalogue counts how often the
// list was redrawn.
class FakeHost : public questionbank::QuestionBankHost
{
public:
    FakeHost(app::SessionState& s, db::Database& d) : m_session(s), m_db(d) {}

    app::SessionState& session() override { return m_session; }
    db::Database& database() override { return m_db; }
    QWidget* window() override { return win; }
    db::TMyRec* selectedCatalogue() override { return selected ? &rec : nullptr; }
    bool unlockSelectedCatalogue() override { return true; }
    QList<int> selectedQuestionIds() const override { return {}; }
    QTreeWidget* questionList() override { return &m_list; }
    QTreeWidget* catalogueTree() override { return &tree; }
    word::DocumentView* documentView() override { return nullptr; }
    QProgressBar* progressBar() override { return &m_progress; }
    const questionbank::CourseParameterNames& parameterNames() const override { return m_names; }
    bool reloadParameterNames() override
    {
        m_names = questionbank::CourseParameterNames::load(m_db, m_session.CurCourseID);
        return m_names.complete();
    }
    void showSelectedCatalogue() override { ++listings; }
    void refreshQuestionRow(int) override {}
    void clearDocumentView() override {}
    questionbank::SubtreeStatistics selectedSubtreeStatistics() override { return {}; }
    int editMode() const override { return 0; }
    void setEditMode(int) override {}
    bool batchChange() const override { return false; }
    void setBatchChange(bool) override {}
    bool isEntryEnabled(const QString&) const override { return true; }

    bool selected = true;
    QWidget* win = nullptr;
    db::TMyRec rec;
    QTreeWidget tree;
    int listings = 0;

private:
    app::SessionState& m_session;
    db::Database& m_db;
    QTreeWidget m_list;
    QProgressBar m_progress;
    questionbank::CourseParameterNames m_names;
};

class ExchangeActionsTest : public ExchangeDbTest
{
protected:
    void SetUp() override
    {
        ExchangeDbTest::SetUp();
        // The course is selected before the host is built, and the host keeps a reference to this
        // session.
        session.selectCourse(course);
        host = std::make_unique<FakeHost>(session, db());
        host->rec.MuluId = catalogue;
        host->rec.CanView = host->rec.CanModify = true;
        // The desktop opener is replaced: it records each local path handed to it and answers with
        // openerWorks. Nothing is really opened, and false sends the action on to the save dialog.
        DocumentDelivery::setOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return openerWorks;
        });
    }
    void TearDown() override
    {
        // The opener is reset before the recorded copies are deleted, so no later case sees this
        // fixture's lambda.
        DocumentDelivery::setOpener({});
        for (const QString& f : opened)
            QFile::remove(f);
        ExchangeDbTest::TearDown();
    }

    app::SessionState session;
    std::unique_ptr<FakeHost> host;
    QStringList opened;
    bool openerWorks = true;
};

TEST_P(ExchangeActionsTest, ImportChecksTheCatalogueThenAsksForTheFile)
{
    host->selected = false;
    ExchangeActions::N31Click(*host);
    host->selected = true;
    host->rec.CanModify = false;
    ExchangeActions::Word1Click(*host);
    host->rec.CanModify = true;
    // Three import entries reach three different stops: no catalogue, no modify right, and finally
    // the file dialog. So 3 dialogs in all and no redraw of the list.
    ExchangeActions::N46Click(*host); // the file dialog is cancelled
    EXPECT_EQ(messages(dialogs), (QStringList{T::NoCatalogue, T::NoModifyRight}));
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.shown().last().kind, QStringLiteral("file"));
    EXPECT_EQ(dialogs.shown().last().title, T::FileDialogTitle);
    EXPECT_EQ(host->listings, 0);

    dialogs.clear();
    dialogs.answerFile(importFixture(QStringLiteral("params.docx")));
    ExchangeActions::N31Click(*host);
    // The document's answer count is reported as wrong, yet 6 questions are stored and the list is
    // redrawn once.
    EXPECT_EQ(messages(dialogs), QStringList{T::AnswerCountWrong});
    EXPECT_EQ(stored().size(), 6);
    EXPECT_EQ(host->listings, 1); // the list shows the new questions
}

TEST_P(ExchangeActionsTest, OutputOpensTheDocumentOrSavesItWhereTheUserSays)
{
    // Nothing is opened and no dialog is shown while the catalogue has no questions.
    ExchangeActions::WORD3Click(*host); // no questions yet: no document, no message
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    WordImport(db(), course, ImportVariant::Parameters)
        .importFile(catalogue, importFixture(QStringLiteral("params.docx")));
    dialogs.clear();
    ExchangeActions::WORD3Click(*host);
    ASSERT_EQ(opened.size(), 1);
    word::DocxPackage doc = word::DocxPackage::fromFile(opened.first());
    // The first three paragraph texts of the opened document are compared as written.
    EXPECT_EQ(unitTexts(doc).mid(0, 3),
              (QStringList{QStringLiteral("$TEXT$BEGIN$"), QString(), QStringLiteral(" [11110]")}));

    ExchangeActions::N37Click(*host); // eight question types
    EXPECT_EQ(messages(dialogs), QStringList{QuestionOutput::TooFewTypesText});
    EXPECT_EQ(opened.size(), 1);

    host->rec.CanView = false;
    // Without the view right the entry ends with this message.
    ExchangeActions::N41Click(*host);
    EXPECT_EQ(messages(dialogs).last(), QStringLiteral("没有权限查看该目录！"));
    host->rec.CanView = true;

    // Nothing on the desktop opens it: the user saves it.
    openerWorks = false;
    QTemporaryDir dir;
    dialogs.answerFile(dir.filePath(QStringLiteral("questions")));
    // The name has no extension, so ".docx" is added to it.
    ExchangeActions::WORD2Click(*host);
    word::DocxPackage saved = word::DocxPackage::fromFile(dir.filePath(QStringLiteral("questions.docx")));
    EXPECT_TRUE(unitTexts(saved).contains(QStringLiteral("答案：√")));
}

TEST_P(ExchangeActionsTest, CatalogueOutputWritesTheTree)
{
    auto* top = new QTreeWidgetItem(&host->tree, {QStringLiteral("电工")});
    auto* chapter = new QTreeWidgetItem(top, {QStringLiteral("第一章")});
    new QTreeWidgetItem(chapter, {QStringLiteral("第一节")});
    new QTreeWidgetItem(&host->tree, {QStringLiteral("钳工")});
    // The tree is written top down with one tab per level of depth: "第一节" at depth 2 gets two
    // tabs. The file name begins with "Mu_".
    ExchangeActions::N35Click(*host);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened.first()).fileName().startsWith(QStringLiteral("Mu_")));
    word::DocxPackage doc = word::DocxPackage::fromFile(opened.first());
    EXPECT_EQ(unitTexts(doc), (QStringList{QStringLiteral("电工"), QStringLiteral("\t第一章"),
                                           QStringLiteral("\t\t第一节"), QStringLiteral("钳工")}));
}

// The copies handed to the desktop are private and go with the window they were made for; a document
// the user saves goes to a regular file only.
TEST_P(ExchangeActionsTest, OutputCopiesGoWithTheirWindow)
{
    WordImport(db(), course, ImportVariant::Parameters)
        .importFile(catalogue, importFixture(QStringLiteral("params.docx")));
    auto window = std::make_unique<QWidget>();
    host->win = window.get();
    ExchangeActions::WORD2Click(*host);
    ExchangeActions::N35Click(*host);
    ASSERT_EQ(opened.size(), 2);
    for (const QString& copy : opened) {
        EXPECT_TRUE(QFile::exists(copy));
        // The copies are readable by neither group nor others.
        EXPECT_EQ(QFile::permissions(copy) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
    // Destroying the window removes every copy made for it.
    window.reset();
    host->win = nullptr;
    for (const QString& copy : opened)
        EXPECT_FALSE(QFile::exists(copy));

    openerWorks = false;
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder.docx"));
    dialogs.clear();
    dialogs.answerFile(dir.filePath(QStringLiteral("folder.docx")));
    // The save target is a folder, so saving fails with a message and the folder stays a folder.
    ExchangeActions::WORD2Click(*host);
    EXPECT_EQ(messages(dialogs), QStringList{QStringLiteral("保存文档失败！")});
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.docx"))).isDir());
}

TEST(ExchangeActionsInstall, FillsTheWindowsEntries)
{
    questionbank::QuestionBankActions actions;
    // Eight entries are filled while exportBank stays empty; the archive entries come from the
    // other installer.
    installExchangeActions(actions);
    for (const auto* a : {&actions.wordImport, &actions.wordImportCorrected, &actions.wordImportPlain,
                          &actions.outputCatalogue, &actions.outputQuestions, &actions.outputWithParameters,
                          &actions.outputCorrected, &actions.outputCorrected2})
        EXPECT_TRUE(bool(*a));
    EXPECT_FALSE(bool(actions.exportBank));
}

// The TEST_P cases above run only once this suite is instantiated.
KORVO_DB_TEST_SUITE(ExchangeActionsTest);

} // namespace
