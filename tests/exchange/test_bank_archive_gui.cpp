// The question-bank window's "试题导出" and "试题导入": their checks, messages and file dialogs, the
// export of what the tree shows, and the window closing after an import.
#include "TestDatabase.h"

#include "app/PasswordHasher.h"
#include "app/SessionState.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "exchange/BankArchiveExport.h"
#include "exchange/BankArchiveTexts.h"
#include "exchange/gui/BankArchiveActions.h"
#include "questionbank/CourseParameterNames.h"
#include "questionbank/SubtreeStatistics.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/QuestionBankHost.h"
#include "ui/ScriptedDialogs.h"
#include "ui/gui/CatalogueTreeItem.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace korvo;
using namespace korvo::exchange;
namespace Texts = korvo::exchange::BankArchiveTexts;

namespace {

// Stands in for the question-bank window. The actions get the session, the database, a plain
// widget as their window, and a tree and selection that each case sets up itself. Every method the
// import and export do not use answers with an empty or fixed value.
class FakeHost : public questionbank::QuestionBankHost
{
public:
    FakeHost(app::SessionState& s, db::Database& d) : m_session(s), m_db(d) {}

    app::SessionState& session() override { return m_session; }
    db::Database& database() override { return m_db; }
    QWidget* window() override { return &m_window; }
    db::TMyRec* selectedCatalogue() override { return selected; }
    // Counts each request and answers with `unlocks`, so a case can play a locked root whose
    // password was not given and then check how many of its clicks reached the unlock step.
    bool unlockSelectedCatalogue() override
    {
        ++unlockAsked;
        return unlocks;
    }
    QList<int> selectedQuestionIds() const override { return {}; }
    QTreeWidget* questionList() override { return &m_list; }
    QTreeWidget* catalogueTree() override { return &tree; }
    word::DocumentView* documentView() override { return nullptr; }
    QProgressBar* progressBar() override { return &m_progress; }
    const questionbank::CourseParameterNames& parameterNames() const override { return m_names; }
    bool reloadParameterNames() override { return true; }
    void showSelectedCatalogue() override {}
    void refreshQuestionRow(int) override {}
    void clearDocumentView() override {}
    questionbank::SubtreeStatistics selectedSubtreeStatistics() override { return {}; }
    int editMode() const override { return 0; }
    void setEditMode(int) override {}
    bool batchChange() const override { return false; }
    void setBatchChange(bool) override {}
    bool isEntryEnabled(const QString&) const override { return true; }

    // A case shows the window before an import and reads it back afterwards, which is how it sees
    // whether the import closed the window.
    bool windowVisible() const { return m_window.isVisible(); }
    void showWindow() { m_window.show(); }

    // Null means no catalogue is chosen. Otherwise it points at the record held by a tree item, so
    // changing that record's rights changes what the action sees.
    db::TMyRec* selected = nullptr;
    bool unlocks = true;
    int unlockAsked = 0;
    // Public so the fixture can hang catalogue items in it; the export writes what this tree
    // shows.
    QTreeWidget tree;

private:
    app::SessionState& m_session;
    db::Database& m_db;
    QWidget m_window;
    QTreeWidget m_list;
    QProgressBar m_progress;
    questionbank::CourseParameterNames m_names;
};

class BankArchiveActionsTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        // The schema needs the database that DbTest::SetUp opens, so this order is fixed.
        DbTest::SetUp();
        initSchema();
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        ASSERT_TRUE(programDir.isValid());
        // The trailing slash matters because paths are built by plain concatenation, as in
        // ProgramDir + BackupFolder further down.
        session.ProgramDir = programDir.path() + QLatin1Char('/');
        session.UserAccount = 3001;
        // The course is chosen before the host is built, and the host keeps a reference to this
        // same session.
        session.selectCourse(db::CourseStore(db()).addCourse(QStringLiteral("电工")));
        host = std::make_unique<FakeHost>(session, db());
    }

    // A catalogue row and its tree item (nullptr parent: top level); shown false leaves it out of the tree.
    QTreeWidgetItem* addCatalogue(const QString& name, QTreeWidgetItem* parent, int parentId,
                                  bool shown = true)
    {
        // Every call inserts a row, so even a hidden catalogue exists in the database. Only shown
        // ones get a tree item, and that record's rights exist only in memory.
        db::TMyRec rec;
        rec.Name = name;
        rec.ParentId = parentId;
        // The new row starts with CHILD false and an empty password. Its generated MULU_ID becomes
        // the record id and `lastId`.
        rec.MuluId =
            int(db().insert(QStringLiteral("INSERT INTO ") + session.MuluTable +
                                QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')"),
                            {name, parentId, false}, QStringLiteral("MULU_ID")));
        // A parent id of 0 means top level, so there is no parent row whose CHILD flag has to be
        // set.
        if (parentId)
            db().exec(QStringLiteral("UPDATE ") + session.MuluTable +
                          QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                      {true, parentId});
        rec.CanView = rec.CanModify = true;
        lastId = rec.MuluId;
        // Hidden: the row stays in the table but nothing in the tree refers to it, so an export of
        // what the tree shows cannot reach it.
        if (!shown)
            return nullptr;
        auto* item = new ui::CatalogueTreeItem(rec);
        if (parent)
            parent->addChild(item);
        else
            host->tree.addTopLevelItem(item);
        return item;
    }

    db::TMyRec* recordOf(QTreeWidgetItem* item) { return ui::CatalogueTreeItem::recordOf(item); }

    // Keeps only the texts of message dialogs, in the order they were shown, and drops file
    // dialogs. Cases can then compare just what the user was told.
    QStringList messages() const
    {
        QStringList out;
        for (const auto& s : dialogs.shown())
            if (s.kind == QLatin1String("message"))
                out << s.text;
        return out;
    }

    QTemporaryDir programDir;
    app::SessionState session;
    std::unique_ptr<FakeHost> host;
    ui::ScriptedDialogs dialogs;
    int lastId = 0;
};

TEST_P(BankArchiveActionsTest, ExportChecksTheSelectionThenWritesWhatTheTreeShows)
{
    QTreeWidgetItem* top = addCatalogue(QStringLiteral("电工基础"), nullptr, 0);
    const int topId = lastId;
    addCatalogue(QStringLiteral("第一章"), top, topId);
    addCatalogue(QStringLiteral("保密章节"), top, topId, false); // the user may not view it

    // Four clicks reach four different stops. The first has no selection, the second fails to
    // unlock, the third lacks the right, and the fourth gets the save dialog. The unlock failure
    // adds no message, so two texts are expected. unlockAsked is 3 because only the first click
    // stops before unlocking, which shows the unlock comes before the rights check.
    BankArchiveActions::N_dcClick(*host);
    host->selected = recordOf(top);
    host->unlocks = false; // a locked root whose password was not given
    BankArchiveActions::N_dcClick(*host);
    host->unlocks = true;
    recordOf(top)->CanModify = false;
    BankArchiveActions::N_dcClick(*host);
    recordOf(top)->CanModify = true;
    BankArchiveActions::N_dcClick(*host); // the save dialog is cancelled
    EXPECT_EQ(messages(), (QStringList{Texts::NoExportCatalogue, Texts::NoExportRight}));
    EXPECT_EQ(host->unlockAsked, 3);
    EXPECT_EQ(dialogs.shown().last().kind, QStringLiteral("file"));
    EXPECT_EQ(dialogs.shown().last().title, Texts::FileDialogTitle);
    // The backup folder under the program folder already exists after the cancelled save.
    EXPECT_TRUE(QDir(session.ProgramDir + Texts::BackupFolder).exists());

    dialogs.clear();
    // The chosen name has no extension; the export adds ".bck" to it.
    const QString chosen = programDir.filePath(QStringLiteral("电工"));
    dialogs.answerFile(chosen);
    BankArchiveActions::N_dcClick(*host);
    EXPECT_EQ(messages(), QStringList{Texts::ExportSucceeded});
    ASSERT_TRUE(QFile::exists(chosen + QStringLiteral(".bck")));

    // The archive holds the two catalogues shown; the one the user cannot see stayed behind.
    dialogs.clear();
    dialogs.answerFile(chosen + QStringLiteral(".bck"));
    host->showWindow();
    BankArchiveActions::N_drClick(*host);
    EXPECT_EQ(messages(), QStringList{Texts::ImportSucceeded});
    EXPECT_FALSE(host->windowVisible());
    // Import adds rows and does not replace them. The 3 rows made above plus the 2 shown
    // catalogues read back give 5. The hidden name appears once, which is only its original row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") + session.MuluTable).toInt(), 5);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") + session.MuluTable +
                              QStringLiteral(" WHERE MULU_NAME = ?"),
                          {QStringLiteral("保密章节")})
                  .toInt(),
              1);
}

TEST_P(BankArchiveActionsTest, ImportSaysWhyItStoppedAndKeepsTheWindowOpen)
{
    // A cancelled file dialog stops the import without any message.
    BankArchiveActions::N_drClick(*host); // cancelled
    EXPECT_TRUE(messages().isEmpty());

    const QString junk = programDir.filePath(QStringLiteral("junk.bck"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no archive at all");
    f.close();
    host->showWindow();
    dialogs.clear();
    dialogs.answerFile(junk);
    BankArchiveActions::N_drClick(*host);
    // The archive's own error comes first, as an error.
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Invalid archive type"), Texts::WrongFile}));
    // Three dialogs are shown: the file dialog, the archive's error titled as an error, and then
    // WrongFile.
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("错误！"));
    EXPECT_TRUE(host->windowVisible());
}

// An archive that breaks off while it is unpacked: its error, the import's failure, and the window
// closes as after a successful import.
TEST_P(BankArchiveActionsTest, FailedImportSaysTheArchiveErrorAndClosesTheWindow)
{
    QTreeWidgetItem* top = addCatalogue(QStringLiteral("电工基础"), nullptr, 0);
    host->selected = recordOf(top);
    const QString archive = programDir.filePath(QStringLiteral("bank.bck"));
    // The answer is queued before the export, so the save dialog returns this path. The name
    // already has an extension, so the file is written under it unchanged.
    dialogs.answerFile(archive);
    BankArchiveActions::N_dcClick(*host);
    ASSERT_EQ(messages(), QStringList{Texts::ExportSucceeded});

    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Cutting the last 10 bytes leaves the archive recognisable; the failure comes while reading
    // it, not from the type check seen for the junk file.
    ASSERT_TRUE(file.resize(file.size() - 10));
    file.close();
    dialogs.clear();
    dialogs.answerFile(archive);
    host->showWindow();
    BankArchiveActions::N_drClick(*host);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Cannot read archive"), Texts::ImportFailed}));
    EXPECT_FALSE(host->windowVisible());
    // Only the original row is left, so the broken archive added no catalogue.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") + session.MuluTable).toInt(), 1);
}

TEST(BankArchiveActionsInstall, FillsTheTwoEntries)
{
    questionbank::QuestionBankActions actions;
    // This installer fills only the two archive entries and leaves the Word import entry empty.
    installBankArchiveActions(actions);
    EXPECT_TRUE(bool(actions.exportBank));
    EXPECT_TRUE(bool(actions.importBank));
    EXPECT_FALSE(bool(actions.wordImport));
    // withExtension adds ".bck" only to a name without a suffix: "/a/b" becomes "/a/b.bck", while
    // "/a/b.zip" is kept as it is.
    EXPECT_EQ(BankArchiveActions::withExtension(QStringLiteral("/a/b")), QStringLiteral("/a/b.bck"));
    EXPECT_EQ(BankArchiveActions::withExtension(QStringLiteral("/a/b.zip")), QStringLiteral("/a/b.zip"));
}

// The TEST_P cases above run only once this suite is instantiated.
KORVO_DB_TEST_SUITE(BankArchiveActionsTest);

} // namespace
