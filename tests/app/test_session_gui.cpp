/*
 * GUI tests of the user login window, the launcher (TBJBDC_Form) and the course window
 * (TSelectCourseForm), run as a database-parameterised suite over a database provisioned with an
 * administrator, two courses and one user. Bank windows come from WindowFactory makers replaced by
 * leavingBank, so opening a bank returns at once with a chosen exit mode. Nested modal windows are
 * driven with onNextModal callbacks. The fixture resets the factory singleton on both ends, so
 * replaced makers never reach another test. Two FirstStart tests create the embedded database from
 * scratch, one through the scripted dialogs and one through real Qt dialogs.
 */
#include "ModalDriver.h"
#include "TestDatabase.h"

#include "app/DataModule1.h"
#include "app/EmbeddedDatabaseSetup.h"
#include "app/PasswordHasher.h"
#include "app/Provisioning.h"
#include "app/Settings.h"
#include "app/SettingsLoader.h"
#include "app/gui/TBJBDC_Form.h"
#include "app/gui/TSelectCourseForm.h"
#include "app/gui/TUserLoginForm.h"
#include "app/gui/WindowFactory.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/UserStore.h"
#include "ui/ScriptedDialogs.h"
#include "ui/gui/QtDialogs.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace korvo;
using app::ExitMode;

namespace {

// A bank window that leaves at once the way the user chose.
app::WindowFactory::Maker leavingBank(int exitMode, int* opened)
{
    // The zero-delay timer fires only once the dialog's event loop runs, so the caller sees a
    // dialog that is shown and then rejected; the session is captured by reference and must
    // outlive the dialog.
    return [exitMode, opened](app::SessionState& s, QWidget*) {
        ++*opened;
        auto dialog = std::make_unique<QDialog>();
        QTimer::singleShot(0, dialog.get(), [d = dialog.get(), &s, exitMode] {
            s.ExitMode = exitMode;
            d->reject();
        });
        return dialog;
    };
}

class SessionGuiTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Minimal cost keeps every hash in these tests fast.
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        // The administrator password here is the one the change-user test types for account 0.
        app::Provisioning::init(db(), QStringLiteral("admin-pw"));
        db::CourseStore courses(db());
        courseA = courses.addCourse(QStringLiteral("电工基础"));
        courseB = courses.addCourse(QStringLiteral("继电保护"));
        db::UserRow u;
        u.account = 1001;
        u.accountName = QStringLiteral("wang");
        u.name = QStringLiteral("王");
        u.passwordHash = app::PasswordHasher::hash(QStringLiteral("pw"));
        u.department = 1;
        db::UserStore users(db());
        users.addDepartment(QStringLiteral("车间"), 0);
        u.department = 2;
        users.addUser(u);
        // User 1001 gets rights on courseB only, so its launcher lists that single course.
        users.setCourseRights(1001, courseB, {true, false, false, false});
        ASSERT_TRUE(app::TDataModule1::instance().connect(scratch().url()));
        // The login window refuses every login while the session is not connected.
        session.Connected = true;
        // Starts from default makers even if an earlier test replaced them.
        app::WindowFactory::instance() = app::WindowFactory();
    }
    void TearDown() override
    {
        app::WindowFactory::instance() = app::WindowFactory();
        app::TDataModule1::instance().disconnect();
        DbTest::TearDown();
    }

    // Returns null when no such button exists.
    static QPushButton* button(QWidget* w, const char* name)
    {
        return w->findChild<QPushButton*>(QLatin1String(name));
    }

    void typeLogin(app::TUserLoginForm& form, const QString& user, const QString& password)
    {
        form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(user);
        form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(password);
    }

    ui::ScriptedDialogs dialogs;
    app::SessionState session;
    int courseA = 0, courseB = 0;
};

TEST_P(SessionGuiTest, FailedLoginsSayWhyAndKeepTheWindow)
{
    app::TUserLoginForm form(session, {});
    form.show();
    typeLogin(form, QStringLiteral("wang"), QStringLiteral("bad"));
    button(&form, "BitBtn1")->click();
    typeLogin(form, QStringLiteral("nobody"), QStringLiteral("pw"));
    button(&form, "BitBtn1")->click();
    // With the session disconnected even the right password fails, with the server message.
    session.Connected = false;
    typeLogin(form, QStringLiteral("wang"), QStringLiteral("pw"));
    button(&form, "BitBtn1")->click();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{
                  QStringLiteral("登录密码错误！"), QStringLiteral("找不到该用户！"),
                  QStringLiteral(
                      "数据库服务器登录错误！,请按“设置”按钮进行正确设置，并且确定数据库服务器已经启动。")}));
    EXPECT_TRUE(form.isVisible());
}

TEST_P(SessionGuiTest, LauncherIsGatedByTheUsersFlagsAndExitEndsTheProgram)
{
    app::TUserLoginForm form(session, {});
    form.show();
    typeLogin(form, QStringLiteral("wang"), QStringLiteral("pw"));
    bool checked = false;
    // onNextModal runs the callback when the launcher's modal loop starts, because the click below
    // blocks until the launcher closes.
    test::onNextModal([&](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("TBJBDC_Form"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("登录名：王"));
        EXPECT_EQ(button(w, "BitBtn8")->text(), QStringLiteral("修改密码"));
        // User 1001 has none of the invigilate, grade or score flags, so these buttons are off.
        EXPECT_FALSE(button(w, "BitBtn5")->isEnabled());
        EXPECT_FALSE(button(w, "BitBtn6")->isEnabled());
        EXPECT_FALSE(button(w, "BitBtn3")->isEnabled());
        EXPECT_TRUE(button(w, "BitBtn1")->isEnabled());
        auto* launcher = static_cast<app::TBJBDC_Form*>(w);
        ASSERT_EQ(launcher->courses().size(), 1);
        EXPECT_EQ(launcher->courses().first().courseId, courseB);
        checked = true;
        // The exit button closes the launcher and sets ExitProgram, which hides the login window
        // too.
        button(w, "BitBtn9")->click();
    });
    button(&form, "BitBtn1")->click();
    EXPECT_TRUE(checked);
    EXPECT_EQ(session.ExitMode, app::ExitProgram);
    EXPECT_FALSE(form.isVisible());
}

TEST_P(SessionGuiTest, AdministratorSeesEveryCourseAndSystemManagement)
{
    // Account 0 with the root department is the administrator.
    session.UserAccount = 0;
    session.IsRootDep = true;
    session.CanInvigilate = session.CanGrade = session.CanQueryScores = true;
    app::TBJBDC_Form launcher(session);
    EXPECT_EQ(button(&launcher, "BitBtn8")->text(), QStringLiteral("系统管理"));
    EXPECT_TRUE(button(&launcher, "BitBtn5")->isEnabled());
    ASSERT_EQ(launcher.courses().size(), 2);
    EXPECT_EQ(launcher.courses()[0].courseId, courseA);
    // The administrator gets both update rights on every course.
    EXPECT_TRUE(launcher.courses()[0].updateSt && launcher.courses()[0].updateSj);
}

TEST_P(SessionGuiTest, CourseWindowOpensWithTheFirstCourseChosenAndRefusesEnterWithoutOne)
{
    session.UserAccount = 0;
    int opened = 0;
    // The bank closes with ExitChangeCourse, so the course window stays open afterwards.
    app::WindowFactory::instance().questionBank = leavingBank(app::ExitChangeCourse, &opened);
    // Account 0 lists every course, courseA first.
    app::TSelectCourseForm form(session, app::CourseChoice::coursesFor(db(), 0),
                                app::TSelectCourseForm::Bank::Question);
    form.show();
    QTreeWidget* list = form.courseList();
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first(), list->topLevelItem(0));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    button(&form, "BitBtn1")->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(session.CurCourseID, courseA);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();

    // Without a selected row Enter refuses and opens no bank.
    list->clearSelection();
    button(&form, "BitBtn1")->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择您要操作的课程！"));
    EXPECT_EQ(opened, 1);

    // A user without courses gets an empty list and the same message.
    app::TSelectCourseForm none(session, {}, app::TSelectCourseForm::Bank::Question);
    none.show();
    dialogs.clear();
    button(&none, "BitBtn1")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请选择您要操作的课程！")});
}

TEST_P(SessionGuiTest, CourseWindowColumnsAreWideEnoughForTheirHeaders)
{
    app::TSelectCourseForm form(session, app::CourseChoice::coursesFor(db(), 0),
                                app::TSelectCourseForm::Bank::Question);
    form.show();
    QTreeWidget* list = form.courseList();
    const QStringList headers = {QStringLiteral("课程号"),     QStringLiteral("课程列表"),
                                 QStringLiteral("试题修改权"), QStringLiteral("只有试题增加权限"),
                                 QStringLiteral("试卷读写权"), QStringLiteral("只有试卷增加权限")};
    ASSERT_EQ(list->columnCount(), headers.size());
    // Width is measured with the header's own font, which can differ from the list's.
    const QFontMetrics metrics(list->header()->font());
    for (int i = 0; i < headers.size(); ++i) {
        EXPECT_EQ(list->headerItem()->text(i), headers[i]);
        EXPECT_GT(list->columnWidth(i), metrics.horizontalAdvance(headers[i])) << headers[i].toStdString();
    }
    EXPECT_GE(list->columnWidth(0), 55);
    EXPECT_GE(list->columnWidth(1), 500);
}

TEST_P(SessionGuiTest, ChangingCourseReturnsToTheCourseWindowWithTheCourseSelected)
{
    session.UserAccount = 0;
    int opened = 0;
    app::WindowFactory::instance().questionBank = leavingBank(app::ExitChangeCourse, &opened);
    app::TSelectCourseForm form(session, app::CourseChoice::coursesFor(db(), 0),
                                app::TSelectCourseForm::Bank::Question);
    form.show();
    QTreeWidget* list = form.courseList();
    // Selecting the second row makes courseB the course sent to the bank.
    list->setCurrentItem(list->topLevelItem(1));
    button(&form, "BitBtn1")->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(session.CurCourseID, courseB);
    EXPECT_EQ(session.OpenBank, 0);
    ASSERT_EQ(list->selectedItems().size(), 1);
    // Column 0 holds the course id, so the returning window has reselected courseB.
    EXPECT_EQ(list->selectedItems().first()->text(0), QString::number(courseB));
}

TEST_P(SessionGuiTest, ChangingUserClosesCourseWindowAndLauncher)
{
    app::TUserLoginForm form(session, {});
    form.show();
    // Account 0 logs in by number with the provisioned password.
    typeLogin(form, QStringLiteral("0"), QStringLiteral("admin-pw"));
    int opened = 0;
    app::WindowFactory::instance().questionBank = leavingBank(app::ExitChangeUser, &opened);
    test::onNextModal([&](QWidget* launcher) {
        // Registered before clicking, since the launcher's click blocks inside the course window's
        // modal loop; that window's Enter then opens the bank, which leaves with ExitChangeUser.
        test::onNextModal([&](QWidget* courses) { button(courses, "BitBtn1")->click(); });
        button(launcher, "BitBtn1")->click();
    });
    button(&form, "BitBtn1")->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(session.ExitMode, app::ExitChangeUser);
    // ExitChangeUser closes the course window and the launcher and returns to the login window.
    EXPECT_TRUE(form.isVisible()) << "back at the login window";
}

TEST_P(SessionGuiTest, PaperBankNeedsTheCourseParameters)
{
    session.UserAccount = 0;
    // Empties courseA's Tx table, and courseA is the row chosen by default.
    db().exec(QStringLiteral("DELETE FROM ") + db::courseTable(db::CourseTable::Tx, courseA));
    int opened = 0;
    app::WindowFactory::instance().paperBank = leavingBank(app::ExitChangeCourse, &opened);
    app::TSelectCourseForm form(session, app::CourseChoice::coursesFor(db(), 0),
                                app::TSelectCourseForm::Bank::Paper);
    form.show();
    button(&form, "BitBtn1")->click();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("没有设置题型参数")));
}

TEST_P(SessionGuiTest, PasswordChangeNeedsTheSameTextTwice)
{
    session.UserAccount = 1001;
    session.UserName = QStringLiteral("王");
    app::TBJBDC_Form launcher(session);
    // Queued answers are consumed in order, one per input box.
    dialogs.answerInput(QStringLiteral("new1"));
    dialogs.answerInput(QStringLiteral("new2"));
    button(&launcher, "BitBtn8")->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("输入的密码不一致！"));
    // An empty password is refused at once, with its own reason; the stored one stays.
    dialogs.clear();
    // A single empty answer is enough: the first prompt already refuses it.
    dialogs.answerInput(QString());
    button(&launcher, "BitBtn8")->click();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("请输入新密码"), QStringLiteral("密码不能为空！")}));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("提醒！"));
    // The stored hash still verifies the old password.
    EXPECT_TRUE(app::PasswordHasher::verify(
        db().scalar(QStringLiteral("SELECT SPws FROM STUDENTLIST WHERE SAccount = 1001")).toString(),
        QStringLiteral("pw")));
    dialogs.answerInput(QStringLiteral("new1"));
    dialogs.answerInput(QStringLiteral("new1"));
    button(&launcher, "BitBtn8")->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("修改密码成功！"));
    const QString stored =
        db().scalar(QStringLiteral("SELECT SPws FROM STUDENTLIST WHERE SAccount = 1001")).toString();
    EXPECT_TRUE(app::PasswordHasher::verify(stored, QStringLiteral("new1")));
}

KORVO_DB_TEST_SUITE(SessionGuiTest);

// The first start on a computer without a database, through the login window.
TEST(FirstStart, LoginWindowCreatesTheEmbeddedDatabaseAndItsAdministratorLogsIn)
{
    // Has no fixture, so it resets the cost and factory itself and disconnects at the end.
    QTemporaryDir dir;
    app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
    app::WindowFactory::instance() = app::WindowFactory();
    ui::ScriptedDialogs dialogs;
    // Yes to the offer to create the database, then the administrator password twice.
    dialogs.answer(ui::Answer::Yes);
    dialogs.answerInput(QStringLiteral("first-pw"));
    dialogs.answerInput(QStringLiteral("first-pw"));
    // The ini file lives in its own config folder, apart from the data folder.
    app::Settings settings(dir.filePath(QStringLiteral("config/KorvoDb.ini")));
    app::SessionState session;
    session.ProgramDir = dir.path() + QStringLiteral("/data/");
    // The callback runs while the window is built: the assertion right after already expects a
    // connection.
    app::TUserLoginForm form(session, [&] {
        app::SettingsLoader loader(session, settings);
        // An empty detector result, so no real interface is used.
        loader.setAddressDetector([] { return app::LocalAddressList{}; });
        loader.run();
    });
    ASSERT_TRUE(session.Connected) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("data/KORVODB_TRAIN_WEB.sqlite"))));

    form.show();
    form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("admin"));
    form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("first-pw"));
    QString launcherTitle;
    int courses = 0;
    test::onNextModal([&](QWidget* launcher) {
        launcherTitle = launcher->windowTitle();
        courses = int(static_cast<app::TBJBDC_Form*>(launcher)->courses().size());
        launcher->findChild<QPushButton*>(QStringLiteral("BitBtn9"))->click();
    });
    form.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    EXPECT_EQ(launcherTitle, QStringLiteral("登录名：系统管理员"));
    // The freshly created database holds one course.
    EXPECT_EQ(courses, 1) << "the demo course";
    app::TDataModule1::instance().disconnect();
}

// With the program's own dialogs the administrator password is typed into masked edits.
TEST(FirstStart, ThePasswordIsAskedTwiceInMaskedEdits)
{
    QTemporaryDir dir;
    app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
    ui::QtDialogs qtDialogs;
    // Real Qt dialogs this time, so the masking of the input boxes can be seen.
    ui::DialogService::install(&qtDialogs);
    const QString path = dir.filePath(QStringLiteral("data/KORVODB_TRAIN_WEB.sqlite"));

    // Answers each dialog once as it comes up: "是" to the offer, the password to the two input boxes,
    // and closes the closing message. A dialog may take the place (and address) of the one before, so
    // each is marked as answered.
    QStringList prompts;
    QStringList messages;
    int masked = 0;
    QTimer answering;
    // Polls every 5 ms for the active modal widget, since the dialogs block inside their own event
    // loops.
    QObject::connect(&answering, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("answered").toBool())
            return;
        modal->setProperty("answered", true);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            // Falls back to the first button when no button reads "是".
            QAbstractButton* answer = box->buttons().first();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("是"))
                    answer = b;
            // Clicked from a later event, so the dialog closes after this slot has returned.
            QTimer::singleShot(0, answer, &QAbstractButton::click);
            return;
        }
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("Edit"));
        prompts << modal->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
        // Counts only input boxes in password mode; two are expected.
        masked += edit->echoMode() == QLineEdit::Password;
        edit->setText(QStringLiteral("masked-pw"));
        QTimer::singleShot(0, modal->findChild<QPushButton*>(QStringLiteral("OkButton")),
                           &QPushButton::click);
    });
    answering.start(5);
    const bool offered = app::EmbeddedDatabaseSetup(path).offer();
    answering.stop();
    // Removes the local dialogs before they go out of scope.
    ui::DialogService::install(nullptr);

    EXPECT_TRUE(offered);
    EXPECT_EQ(masked, 2);
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("请输入管理员(admin)的密码："),
                                    QStringLiteral("请再输入一遍管理员密码：")}));
    ASSERT_EQ(messages.size(), 2);
    // The first message is the notice that the file is missing, the second the one that the
    // database was created.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("没有找到数据库文件：")));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("数据库已建立："))) << messages[1].toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
