/*
 * Drives the administration windows through their widgets against a scratch database seeded with
 * the Organisation. Each test logs in as a fixture account, opens a form, finds children by object
 * name, triggers actions and clicks buttons. ScriptedDialogs records the messages shown and
 * supplies answers, and onNextModal scripts the next modal dialog of a given class. Outcomes are
 * checked both in the widgets and by querying the tables the forms write.
 */
#include "AdminTestSupport.h"
#include "ModalDriver.h"
#include "TestDatabase.h"

#include "admin/gui/AdminHooks.h"
#include "admin/gui/TAppendUserForm.h"
#include "admin/gui/TFindUserForm.h"
#include "admin/gui/TRightForm.h"
#include "admin/gui/TSetCourseForm.h"
#include "admin/gui/TTiKuQuanxianForm.h"
#include "app/DataModule1.h"
#include "app/PasswordHasher.h"
#include "app/SessionState.h"
#include "ui/ScriptedDialogs.h"
#include "ui/gui/CatalogueTreeView.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace korvo;
using admin::TRightForm;
using ui::CatalogueTreeView;

namespace {

class AdminGuiTest : public test::DbTest
{
protected:
    // The application's data module connects to the same scratch database the fixture filled, so
    // the forms see those rows; every test starts logged in as super user 5.
    void SetUp() override
    {
        DbTest::SetUp();
        org = std::make_unique<test::Organisation>(db());
        ASSERT_TRUE(app::TDataModule1::instance().connect(scratch().url()));
        logIn(5);
    }
    void TearDown() override
    {
        // The exam statistics hook is global, so it is cleared to keep one test's callback out of
        // the next.
        admin::AdminHooks::installed().examStatistics = {};
        app::TDataModule1::instance().disconnect();
        DbTest::TearDown();
    }

    void logIn(int account)
    {
        session = {};
        session.UserAccount = account;
        // Matches the fixture: accounts 0 and 5 are the super users and 60 is the manager.
        session.IsRootDep = account == 0 || account == 5;
        session.CanManageDep = account == 60;
        session.ExitMode = app::ExitNone;
    }

    std::unique_ptr<TRightForm> open()
    {
        auto form = std::make_unique<TRightForm>(session);
        // A form that refused to open is not shown but is still returned, so tests can inspect it.
        if (form->isOpened())
            form->show();
        // Lets queued events run before the test looks at the widgets.
        QCoreApplication::processEvents();
        return form;
    }

    static QTreeWidget* tree(QWidget& w, const char* name = "UserTreeView")
    {
        return w.findChild<QTreeWidget*>(QLatin1String(name));
    }
    static void chooseDepartment(TRightForm& f, int department)
    {
        // A failed ASSERT here returns only from this helper, not from the calling test.
        QTreeWidgetItem* item = CatalogueTreeView::findItem(tree(f), department);
        ASSERT_TRUE(item);
        tree(f)->setCurrentItem(item);
    }
    static QStringList gridAccounts(TRightForm& f)
    {
        // Column 0 of the user grid holds the account number as text.
        QStringList out;
        QTreeWidget* grid = tree(f, "DBGrid1");
        for (int i = 0; i < grid->topLevelItemCount(); ++i)
            out << grid->topLevelItem(i)->text(0);
        return out;
    }
    static void trigger(TRightForm& f, const char* name)
    {
        QAction* a = f.entry(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
    }
    static void type(QWidget* w, const char* name, const QString& text)
    {
        auto* edit = w->findChild<QLineEdit*>(QLatin1String(name));
        ASSERT_TRUE(edit) << name;
        edit->setText(text);
    }
    static void press(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_TRUE(b) << name;
        b->click();
    }

    ui::ScriptedDialogs dialogs;
    app::SessionState session;
    std::unique_ptr<test::Organisation> org;
};

TEST_P(AdminGuiTest, ASuperUserListsDepartmentsAndAddsAUserThroughTheDialog)
{
    auto f = open();
    ASSERT_TRUE(f->isOpened());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("权限管理"));
    EXPECT_EQ(tree(*f)->headerItem()->text(0), QStringLiteral("  按部门管理用户"));
    // The super users' department first, then the organisation.
    EXPECT_EQ(CatalogueTreeView::record(tree(*f)->topLevelItem(0))->MuluId, 1);
    // On opening, the grid lists the members of the super users' department.
    EXPECT_EQ(gridAccounts(*f), (QStringList{"0", "5"}));
    chooseDepartment(*f, org->a1a);
    EXPECT_EQ(gridAccounts(*f), (QStringList{"100", "120", "150"}));
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("StatusLabel"))->text(),
              QStringLiteral("当前统计记录数:3"));
    QTreeWidget* grid = tree(*f, "DBGrid1");
    EXPECT_EQ(grid->headerItem()->text(3), QStringLiteral("部门用户管理权"));
    EXPECT_EQ(grid->topLevelItem(0)->text(3), QStringLiteral("否"));
    // No column of the grid may be a password column.
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_NE(grid->headerItem()->text(c), QStringLiteral("密码"));

    // Two different passwords: told, the dialog stays; then corrected and saved.
    bool sawMismatch = false;
    // The script runs when the next TAppendUserForm becomes modal; sawMismatch records whether the
    // first press left it open with the mismatch message before the corrected second press.
    test::onNextModal(
        [&](QWidget* w) {
            type(w, "SAccountEdit", QStringLiteral("300"));
            type(w, "AccountNameEdit", QStringLiteral("zhao"));
            type(w, "SNameEdit", QStringLiteral("赵六"));
            type(w, "PasswordEdit", QStringLiteral("secret-1"));
            type(w, "RepeatPasswordEdit", QStringLiteral("secret-2"));
            EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("ChengjiCaxunCheckBox"))->isChecked());
            EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("ZonggongButton"))->isVisibleTo(w));
            press(w, "BitBtn1");
            sawMismatch = dialogs.lastText() == QStringLiteral("两个密码应该相同！") && w->isVisible();
            type(w, "RepeatPasswordEdit", QStringLiteral("secret-1"));
            QTreeWidget* courses = w->findChild<QTreeWidget*>(QStringLiteral("CourseListView"));
            // Ticking the first course is what produces the TKUSERRIGHT row checked below.
            courses->topLevelItem(0)->setCheckState(0, Qt::Checked);
            press(w, "BitBtn1");
        },
        "korvo::admin::TAppendUserForm");
    // The scripted dialog runs and closes inside this trigger, so the lines after it see the saved
    // user.
    trigger(*f, "N10");
    EXPECT_TRUE(sawMismatch);
    EXPECT_EQ(gridAccounts(*f), (QStringList{"100", "120", "150", "300"}));
    EXPECT_EQ(f->selectedUser()->account, 300);
    const QString stored =
        db().scalar(QStringLiteral("SELECT SPws FROM STUDENTLIST WHERE SAccount = 300")).toString();
    // The stored value is a hash, so it is checked with verify rather than compared with the
    // password.
    EXPECT_TRUE(app::PasswordHasher::verify(stored, QStringLiteral("secret-1")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CourseID FROM TKUSERRIGHT WHERE UserID = 300")).toInt(),
              org->course);

    // Modifying shows no stored password; empty boxes keep it.
    test::onNextModal(
        [&](QWidget* w) {
            EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))->text().isEmpty());
            EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("AccountNameEdit"))->isReadOnly());
            type(w, "SNameEdit", QStringLiteral("赵六六"));
            press(w, "BitBtn1");
        },
        "korvo::admin::TAppendUserForm");
    // Edits the user just added, who is still selected.
    trigger(*f, "ModityCanshuButton");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SName FROM STUDENTLIST WHERE SAccount = 300")).toString(),
              QStringLiteral("赵六六"));
    // The hash is unchanged because both password boxes were left empty.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SPws FROM STUDENTLIST WHERE SAccount = 300")).toString(),
              stored);

    // Saving into a department with sub-departments is refused before the dialog opens.
    chooseDepartment(*f, org->a);
    // a has the sub-departments a1 and a2.
    trigger(*f, "N10");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前部门有子部门，不能增加用户！"));
    // a has no users of its own, so no user is selected.
    trigger(*f, "ModityCanshuButton");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有选定要修改的用户。"));

    // Deleting a user asks first.
    chooseDepartment(*f, org->b);
    // The Yes answer is queued before the trigger, so the confirmation is accepted and 200, the
    // first user of b, is deleted, leaving 250.
    dialogs.answer(ui::Answer::Yes);
    trigger(*f, "N11");
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("所选中的用户将被删除!是否继续?"));
    EXPECT_EQ(gridAccounts(*f), (QStringList{"250"}));
}

TEST_P(AdminGuiTest, AManagerWorksInHisBranchOnly)
{
    logIn(60);
    auto f = open();
    ASSERT_TRUE(f->isOpened());
    // The manager's window opens on a1, the department he manages.
    EXPECT_EQ(f->selectedDepartment(), org->a1);
    // These entries are disabled for a manager; N13 and N15 are the exam statistics and backup
    // entries used in later tests.
    for (const char* name : {"N4", "RootDepButton", "N7", "N13", "N15"})
        EXPECT_FALSE(f->entry(QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(CatalogueTreeView::findItem(tree(*f), org->a1)->isExpanded());
    EXPECT_FALSE(CatalogueTreeView::findItem(tree(*f), 1)); // no super users here

    // b lies outside a1, so editing and deleting are refused with a warning and both users stay.
    chooseDepartment(*f, org->b);
    trigger(*f, "ModityCanshuButton");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有该部门的操作权限！"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("提醒！"));
    trigger(*f, "N11");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有该部门的操作权限！"));
    EXPECT_EQ(gridAccounts(*f), (QStringList{"200", "250"}));

    // His managed department is gone: the window does not open.
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET DepManageID = 999 WHERE SAccount = 60"));
    dialogs.clear();
    TRightForm refused(session);
    EXPECT_FALSE(refused.isOpened());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("找不到授权的管理部门"));
    EXPECT_EQ(refused.exec(), int(QDialog::Rejected));
}

TEST_P(AdminGuiTest, FindByNameMovesOnFromTheSelectedUser)
{
    auto f = open();
    chooseDepartment(*f, org->a1a);
    // Choosing a1a selects its first user, 100.
    ASSERT_EQ(f->selectedUser()->account, 100);
    trigger(*f, "ToolButton1");
    auto* find = f->findChild<admin::TFindUserForm*>();
    ASSERT_TRUE(find && find->isVisible());
    EXPECT_TRUE(find->findChild<QRadioButton*>(QStringLiteral("ByNameRadio"))->isChecked());
    // The name search starts after the selected user 100, so 120 is skipped and 150 is found; the
    // find window hides after a hit.
    type(find, "Edit1", QStringLiteral("张"));
    press(find, "FindNextButton");
    EXPECT_EQ(f->selectedUser()->account, 150);
    EXPECT_FALSE(find->isVisible());
    trigger(*f, "ToolButton1");
    // Searching again continues from 150 into the next department, b, where 250 matches and 200
    // does not.
    press(find, "FindNextButton");
    EXPECT_EQ(f->selectedDepartment(), org->b);
    EXPECT_EQ(f->selectedUser()->account, 250);
    press(find, "FindNextButton");
    // Past the last match, the search reports that nothing was found.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有找到符合查找条件的用户"));

    find->findChild<QRadioButton*>(QStringLiteral("ByNumberRadio"))->setChecked(true);
    // "12a" is not a number, so the search by number is refused with a message.
    type(find, "Edit1", QStringLiteral("12a"));
    press(find, "FindNextButton");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入正确工号"));
    type(find, "Edit1", QStringLiteral("120"));
    press(find, "FindNextButton");
    EXPECT_EQ(f->selectedUser()->account, 120);
}

TEST_P(AdminGuiTest, ExamStatisticsComeFromTheInstalledWindow)
{
    auto f = open();
    trigger(*f, "N13");
    // With no hook installed, N13 only shows a message.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("此功能尚未安装，将在后续版本中提供。"));
    int opened = 0;
    // The hook receives the form's session, so it sees the logged-in account 5.
    admin::AdminHooks::installed().examStatistics = [&](app::SessionState& s, QWidget*) {
        EXPECT_EQ(s.UserAccount, 5);
        ++opened;
    };
    trigger(*f, "N13");
    EXPECT_EQ(opened, 1);
    // N9 ends the program through the session's ExitMode rather than closing only the window.
    trigger(*f, "N9");
    EXPECT_EQ(session.ExitMode, app::ExitProgram);
}

TEST_P(AdminGuiTest, FolderRightsDialogTicksAncestorsAndWritesTheTickedFolders)
{
    // chapter contains section, which contains deep; other is a second root.
    const int chapter = org->addCatalogue(QStringLiteral("第一章"));
    const int section = org->addCatalogue(QStringLiteral("第一节"), chapter);
    const int deep = org->addCatalogue(QStringLiteral("一、概念"), section);
    const int other = org->addCatalogue(QStringLiteral("第二章"));
    logIn(0);
    admin::TTiKuQuanxianForm form(session, org->course, 100, admin::TTiKuQuanxianForm::Mode::Save);
    form.show();
    QTreeWidget* t = tree(form, "TreeView1");
    t->expandAll();
    for (int id : {chapter, section, deep, other})
        EXPECT_FALSE(CatalogueTreeView::isChecked(CatalogueTreeView::findItem(t, id)));

    QTreeWidgetItem* deepItem = CatalogueTreeView::findItem(t, deep);
    // Ticking a folder ticks all its ancestors as well.
    deepItem->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(CatalogueTreeView::isChecked(CatalogueTreeView::findItem(t, chapter)));
    EXPECT_TRUE(CatalogueTreeView::isChecked(CatalogueTreeView::findItem(t, section)));
    t->setCurrentItem(deepItem);
    // CheckBox1 to CheckBox5 are the rights boxes for the current folder.
    auto box = [&](int n) { return form.findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(n)); };
    EXPECT_TRUE(box(1)->isChecked() && box(1)->isEnabled());
    box(3)->click(); // "删除"
    box(4)->click(); // "修改"
    EXPECT_FALSE(box(5)->isChecked());
    box(2)->click(); // "增加": all three, so full control too
    EXPECT_TRUE(box(5)->isChecked());
    box(1)->click(); // unticking "查看" unticks them all
    EXPECT_FALSE(box(2)->isChecked() || box(5)->isChecked());
    box(2)->click();
    press(&form, "BitBtn1");
    EXPECT_EQ(form.result(), int(QDialog::Accepted));

    QSqlQuery q = db().exec(QStringLiteral("SELECT mulu_id, Privilegeid FROM TkRight WHERE saccount = 100 "
                                           "ORDER BY mulu_id, Privilegeid"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
    // finish releases the query before later statements run on the same connection.
    q.finish();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("%1:5").arg(chapter), QStringLiteral("%1:5").arg(section),
                                 QStringLiteral("%1:2").arg(deep), QStringLiteral("%1:5").arg(deep)}));

    // Unticking the chapter unticks everything below it.
    admin::TTiKuQuanxianForm again(session, org->course, 100, admin::TTiKuQuanxianForm::Mode::Save);
    QTreeWidget* t2 = tree(again, "TreeView1");
    // A new form reloads the saved rights, so deep shows as ticked.
    EXPECT_TRUE(CatalogueTreeView::isChecked(CatalogueTreeView::findItem(t2, deep)));
    CatalogueTreeView::findItem(t2, chapter)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(CatalogueTreeView::isChecked(CatalogueTreeView::findItem(t2, deep)));
    // Passing the second chapter's rights on, and saving.
    t2->setCurrentItem(CatalogueTreeView::findItem(t2, other));
    CatalogueTreeView::findItem(t2, other)->setCheckState(0, Qt::Checked);
    again.findChild<QAction*>(QStringLiteral("N1"))->trigger();
    press(&again, "BitBtn1");
    // After unticking the chapter and passing the second chapter's rights on, user 100 is left
    // with a single row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM TkRight WHERE saccount = 100")).toInt(), 1);

    // Account 0 holds everything; nothing is written for it.
    admin::TTiKuQuanxianForm zero(session, org->course, 0, admin::TTiKuQuanxianForm::Mode::Save);
    QTreeWidget* t3 = tree(zero, "TreeView1");
    // Account 0 shows every folder ticked, and saving writes no rows for it.
    for (int id : {chapter, section, deep, other})
        EXPECT_TRUE(CatalogueTreeView::isChecked(CatalogueTreeView::findItem(t3, id)));
    CatalogueTreeView::findItem(t3, other)->setCheckState(0, Qt::Unchecked);
    press(&zero, "BitBtn1");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM TkRight WHERE saccount = 0")).toInt(), 0);
}

TEST_P(AdminGuiTest, TheCourseWindowAddsConvertsAndDeletesCourses)
{
    admin::TSetCourseForm form(session);
    form.show();
    QTreeWidget* list = tree(form, "ListView1");
    // The fixture's two courses.
    EXPECT_EQ(list->topLevelItemCount(), 2);

    // An empty input answer, as when the dialog is cancelled, adds no course.
    dialogs.answerInput(std::nullopt);
    press(&form, "AddCourseButton");
    EXPECT_EQ(list->topLevelItemCount(), 2);
    dialogs.answerInput(QStringLiteral("继电保护"));
    press(&form, "AddCourseButton");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // The new course is in row 2 with its name in column 1; column 0 holds its id, read below.
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("继电保护"));

    // With no course selected, filling is refused with a message.
    press(&form, "FullTextButton");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择您要进行全文填充的课程！"));
    list->topLevelItem(0)->setSelected(true);
    press(&form, "FullTextButton");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("全文填充完成。"));

    const int mulu = org->addCatalogue(QStringLiteral("第一章"));
    // A DOCX question is stored in the first course's question table; the first conversion counts
    // it, and the second finds nothing left to convert.
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder(doc).typeText(QStringLiteral("旧题"));
    db().exec(QStringLiteral("INSERT INTO ") + org->stid +
                  QStringLiteral(" (MULU_ID, TX, ST_NR) VALUES (?, 1, ?)"),
              {mulu, doc.toBytes()});
    press(&form, "ConvertButton");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("格式转换完成：共转换 1 道试题。"));
    press(&form, "ConvertButton");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("格式转换完成：共转换 0 道试题。"));

    list->clearSelection();
    list->topLevelItem(2)->setSelected(true);
    const int added = list->topLevelItem(2)->text(0).toInt();
    press(&form, "DeleteCourseButton"); // "No" by default
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("删除课程后无法恢复，真的要删除该课程吗？"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("警告!"));
    EXPECT_EQ(list->topLevelItemCount(), 3);
    dialogs.answer(ui::Answer::Yes);
    press(&form, "DeleteCourseButton");
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // Deleting a course also drops its question table.
    EXPECT_FALSE(db().tableExists(db::courseTable(db::CourseTable::Stid, added)));
}

TEST_P(AdminGuiTest, TheBackupGoesToTheNamedFileWithProgress)
{
    // The QTemporaryDir removes the backup when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zel.sqlbak"));
    auto f = open();
    // The queued file name answers the save dialog that N15 opens.
    dialogs.answerFile(file);
    trigger(*f, "N15");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("备份完成：") + file);
    EXPECT_TRUE(QFile::exists(file));
    // A manager takes none.
    logIn(60);
    auto m = open();
    dialogs.answerFile(dir.filePath(QStringLiteral("other.sqlbak")));
    // N15Click is called directly because the manager's N15 entry is disabled and triggering it
    // would do nothing; no file is written.
    m->N15Click();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.sqlbak"))));
}

// Instantiates the parameterised tests of this suite through the project's macro.
KORVO_DB_TEST_SUITE(AdminGuiTest);

} // namespace
