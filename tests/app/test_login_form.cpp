/*
 * Drives TLoginForm through its named child widgets against a temporary directory that holds the
 * ini file and a freshly created SQLite database, and checks what the form shows, what it stores,
 * what it puts in the session and when it connects. SetUp builds the schema; storeSettings
 * optionally writes known values to the ini file, and open then builds the form from that file.
 * The fixed address detector and the short dial wait make runs independent of the machine.
 * Messages go to ScriptedDialogs, whose texts() the tests compare with the expected wording.
 * TearDown disconnects the TDataModule1 singleton because several tests leave it connected.
 */
#include "FakeDialer.h"

#include "app/DataModule1.h"
#include "app/Scrambler.h"
#include "app/SessionState.h"
#include "app/Settings.h"
#include "app/gui/TLoginForm.h"
#include "db/Schema.h"
#include "ui/ScriptedDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace korvo;
using namespace korvo::app;

namespace {

// A fixed detector result, so no test depends on the machine's real interfaces; the second address
// equals the session's LocalIP from SetUp, and the first is what a successful login takes as the
// detected address.
LocalAddressList twoAddresses()
{
    return {true, {QStringLiteral("192.168.1.20"), QStringLiteral("127.0.0.1")}, QStringLiteral("exam-pc")};
}

class LoginFormTest : public testing::Test
{
protected:
    // ProgramDir keeps a trailing slash because the ini and database paths are joined onto it; the
    // Database object lives only in this scope, so the schema exists on disk before any form
    // opens.
    void SetUp() override
    {
        session.ProgramDir = dir.path() + QStringLiteral("/");
        session.LocalIP = QStringLiteral("127.0.0.1");
        db::DbUrl url;
        url.path = dbPath();
        db::Database d(url, QStringLiteral("form-test-setup"));
        db::Schema::create(d);
    }
    // Tests that log in or connect directly leave the shared data module connected, which would
    // carry over into the next test.
    void TearDown() override { TDataModule1::instance().disconnect(); }

    QString iniPath() const { return dir.filePath(QStringLiteral("KorvoDb.ini")); }
    QString dbPath() const { return dir.filePath(QStringLiteral("exam.sqlite")); }

    void storeSettings()
    {
        ServerSettings v = Settings::defaults(session.ProgramDir, QStringLiteral("192.168.1.20"));
        v.server = QStringLiteral("sqlite:") + dbPath();
        v.login = QStringLiteral("stored-user");
        v.password = QStringLiteral("stored-pw");
        v.webServerIP = v.appServerIP = v.watchServerIP = QStringLiteral("10.1.1.1");
        settings.writeAll(v);
    }

    // Replacing the form lets a test reopen it and read back what the previous one stored; the
    // detector and dial wait are set before show so the first fill already uses them.
    TLoginForm& open()
    {
        form = std::make_unique<TLoginForm>(session, settings);
        form->editor().setAddressDetector(twoAddresses);
        form->editor().setDialWaitMs(200);
        form->show();
        return *form;
    }

    // EXPECT rather than ASSERT because an ASSERT cannot return a value; a missing widget fails
    // the test with its name and the caller gets null.
    template <typename W> W* find(const char* name)
    {
        W* w = form->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void click(const char* button) { find<QPushButton>(button)->click(); }

    // dir is declared before settings so the temporary directory exists when settings is
    // initialised from iniPath(), since members are built in declaration order.
    QTemporaryDir dir;
    SessionState session;
    Settings settings{iniPath()};
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<TLoginForm> form;
};

TEST_F(LoginFormTest, ShowsTheStoredSettingsInItsNamedControls)
{
    storeSettings();
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("数据库服务器登录"));
    EXPECT_EQ(find<QLineEdit>("Edit1")->text(), QStringLiteral("sqlite:") + dbPath());
    EXPECT_EQ(find<QLineEdit>("Edit2")->text(), QStringLiteral("stored-user"));
    EXPECT_EQ(find<QLineEdit>("Edit3")->text(), QStringLiteral("stored-pw"));
    EXPECT_EQ(find<QLineEdit>("Edit3")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QLineEdit>("Edit4")->text(), QStringLiteral("10.1.1.1"));
    EXPECT_EQ(find<QLabel>("Label4")->text(), QStringLiteral("网站IP地址："));
    EXPECT_EQ(find<QLabel>("Label5")->text(), QStringLiteral("监考端IP地址："));
    // The monitor address edit stays hidden even though it holds a value.
    EXPECT_FALSE(find<QLineEdit>("Edit5")->isVisible());
    EXPECT_EQ(find<QCheckBox>("CheckBox1")->text(), QStringLiteral("NT验证模式"));
    EXPECT_FALSE(find<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(find<QCheckBox>("TlsCheckBox")->text(), QStringLiteral("要求加密连接（TLS）"));
    EXPECT_FALSE(find<QCheckBox>("TlsCheckBox")->isChecked());
    EXPECT_EQ(find<QCheckBox>("CheckBox2")->text(), QStringLiteral("使用自动拨号连接网络"));
    EXPECT_FALSE(find<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_EQ(find<QCheckBox>("CheckBox3")->text(), QStringLiteral("使用自动检测IP"));
    EXPECT_TRUE(find<QCheckBox>("CheckBox3")->isChecked());
    EXPECT_EQ(find<QPushButton>("BitBtn1")->text(), QStringLiteral("确  定"));
    EXPECT_EQ(find<QPushButton>("BitBtn2")->text(), QStringLiteral("取   消"));

    // No remote access here: its status is the only line of the phone book.
    QListWidget* connList = find<QListWidget>("ConnList");
    ASSERT_EQ(connList->count(), 1);
    EXPECT_EQ(connList->item(0)->text(), QStringLiteral("远程访问不可用"));
    QListWidget* addresses = find<QListWidget>("ListBox1");
    ASSERT_EQ(addresses->count(), 2);
    // The selected row follows session.LocalIP, not the first detected address.
    EXPECT_EQ(addresses->currentItem()->text(), QStringLiteral("127.0.0.1")) << "the session's exam address";
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(LoginFormTest, OperatingSystemLoginDisablesTheLoginAndIsStoredWithTheTypedLogin)
{
    storeSettings();
    open();
    // Checking operating-system login disables the typed login, password and their labels.
    find<QCheckBox>("CheckBox1")->click();
    for (const char* name : {"Edit2", "Edit3", "Label2", "Label3"})
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;

    // A host:port server gives a network target, where OS login replaces the user with the OS
    // account name and drops the password.
    find<QLineEdit>("Edit1")->setText(QStringLiteral("dbserver:6543"));
    const auto url = form->editor().targetFor(form->input());
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->osLogin);
    EXPECT_EQ(url->user, ConnectionTarget::osUserName());
    EXPECT_TRUE(url->password.isEmpty());

    // Back to the local database so accepting can actually connect.
    find<QLineEdit>("Edit1")->setText(QStringLiteral("sqlite:") + dbPath());
    click("BitBtn1");
    EXPECT_EQ(form->result(), QDialog::Accepted) << dialogs.texts().join(u'|').toStdString();
    const ServerSettings stored = settings.read(Settings::defaults(session.ProgramDir, {}));
    EXPECT_TRUE(stored.ntLogin);
    // The disabled login and password are still written unchanged alongside the ntLogin flag.
    EXPECT_EQ(stored.login, QStringLiteral("stored-user"));
    EXPECT_EQ(stored.password, QStringLiteral("stored-pw"));
    EXPECT_TRUE(session.IsNTLogin);

    find<QCheckBox>("CheckBox1")->click();
    EXPECT_TRUE(find<QLineEdit>("Edit2")->isEnabled());
}

TEST_F(LoginFormTest, RequiredTlsIsShownStoredAndAskedOfTheServer)
{
    storeSettings();
    open();
    // The TLS box turns into sslMode "require" on the built target.
    find<QCheckBox>("TlsCheckBox")->click();
    find<QLineEdit>("Edit1")->setText(QStringLiteral("dbserver:6543"));
    EXPECT_EQ(form->editor().targetFor(form->input())->sslMode, QStringLiteral("require"));

    find<QLineEdit>("Edit1")->setText(QStringLiteral("sqlite:") + dbPath());
    click("BitBtn1");
    EXPECT_EQ(form->result(), QDialog::Accepted) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(settings.read(Settings::defaults(session.ProgramDir, {})).requireTls);

    // A second form reads the flag back from the ini file.
    open();
    EXPECT_TRUE(find<QCheckBox>("TlsCheckBox")->isChecked());
}

TEST_F(LoginFormTest, NoExamAddressStopsBeforeTheConnectionButAfterTheServerAddresses)
{
    storeSettings();
    db::DbUrl current;
    current.path = dbPath();
    // Connecting first gives a connection whose address can be compared after the failed accept.
    ASSERT_TRUE(TDataModule1::instance().connect(current));
    db::Database* before = &TDataModule1::instance().connection();

    open();
    // With automatic detection off and no list row selected, the form has no exam address.
    find<QCheckBox>("CheckBox3")->click();
    ASSERT_FALSE(find<QCheckBox>("CheckBox3")->isChecked());
    find<QListWidget>("ListBox1")->clearSelection();
    // Both the web and application server addresses end up with this value in the file, although
    // the login stops.
    find<QLineEdit>("Edit4")->setText(QStringLiteral("10.9.9.9"));
    // A port that would fail; the test shows it is never tried.
    find<QLineEdit>("Edit1")->setText(QStringLiteral("127.0.0.1:1"));
    click("BitBtn1");

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("没有指定IP")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(TDataModule1::instance().isConnected());
    EXPECT_EQ(&TDataModule1::instance().connection(), before) << "the connection is not touched";
    const ServerSettings stored = settings.read(Settings::defaults(session.ProgramDir, {}));
    EXPECT_EQ(stored.webServerIP, QStringLiteral("10.9.9.9"));
    EXPECT_EQ(stored.appServerIP, QStringLiteral("10.9.9.9"));
    EXPECT_EQ(stored.server, QStringLiteral("sqlite:") + dbPath())
        << "the server is only written after connecting";
}

TEST_F(LoginFormTest, GoodDatabasePathConnectsStoresTheLoginScrambledAndUpdatesTheSession)
{
    // No storeSettings here, so the form starts from defaults.
    open();
    QLineEdit* server = find<QLineEdit>("Edit1");
    server->clear();
    // Typed key by key so the per-keystroke copying of a host into the address edits runs; a file
    // path has no host, leaving the address at 127.0.0.1.
    QTest::keyClicks(server, dbPath());
    EXPECT_EQ(find<QLineEdit>("Edit4")->text(), QStringLiteral("127.0.0.1")) << "a file names no web server";
    find<QLineEdit>("Edit2")->setText(QStringLiteral("考务员"));
    find<QLineEdit>("Edit3")->setText(QStringLiteral("pw 1"));
    click("BitBtn1");

    EXPECT_EQ(form->result(), QDialog::Accepted) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(session.Connected);
    EXPECT_TRUE(TDataModule1::instance().isConnected());
    EXPECT_EQ(session.ServerName, dbPath());
    EXPECT_EQ(session.DbLogin, QStringLiteral("考务员"));
    EXPECT_EQ(session.DbPassword, QStringLiteral("pw 1"));
    EXPECT_EQ(session.WebServerIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(session.LocalIP, QStringLiteral("192.168.1.20")) << "detected";

    // Reads the ini file directly, bypassing Settings, to see the stored form of the login and
    // password.
    QSettings raw(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("software/KorvoDb/Server")).toString(), dbPath());
    const QString login = raw.value(QStringLiteral("software/KorvoDb/UserID")).toString();
    const QString password = raw.value(QStringLiteral("software/KorvoDb/PassWord")).toString();
    EXPECT_FALSE(login.contains(QStringLiteral("考务员")));
    EXPECT_EQ(Scrambler::unscramble(login), QStringLiteral("考务员"));
    EXPECT_EQ(Scrambler::unscramble(password), QStringLiteral("pw 1"));
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Checks the raw bytes too, so the plain password appears nowhere in the file.
    EXPECT_FALSE(file.readAll().contains("pw 1"));
}

TEST_F(LoginFormTest, UnreachableServerSaysSoAndKeepsTheWindowOpen)
{
    storeSettings();
    open();
    QLineEdit* server = find<QLineEdit>("Edit1");
    server->clear();
    // Port 1 on the loopback address makes the connection fail.
    QTest::keyClicks(server, QStringLiteral("127.0.0.1:1"));
    EXPECT_EQ(find<QLineEdit>("Edit4")->text(), QStringLiteral("127.0.0.1")) << "typing copies the host";
    // Typing copies the host into both the web and monitor address edits.
    EXPECT_EQ(find<QLineEdit>("Edit5")->text(), QStringLiteral("127.0.0.1"));
    click("BitBtn1");

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("数据库服务器登录错误！")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(form->result(), QDialog::Accepted);
    // Both the form's and the button's cursor are checked after the failure.
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor) << "the waiting cursor is taken away";
    EXPECT_EQ(find<QPushButton>("BitBtn1")->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(session.Connected);
    // The file still holds the stored server, not the typed one.
    EXPECT_EQ(settings.read(Settings::defaults(session.ProgramDir, {})).server,
              QStringLiteral("sqlite:") + dbPath());
}

TEST_F(LoginFormTest, CancelWritesNothing)
{
    // Cancel before anything is stored must not create the file.
    open();
    find<QLineEdit>("Edit1")->setText(QStringLiteral("dbserver"));
    click("BitBtn2");
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(iniPath())) << "not even the defaults";

    storeSettings();
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file bytes before the second form opens, compared byte for byte after cancelling.
    const QByteArray before = file.readAll();
    file.close();
    open();
    find<QLineEdit>("Edit1")->setText(QStringLiteral("dbserver"));
    find<QLineEdit>("Edit4")->setText(QStringLiteral("10.9.9.9"));
    find<QCheckBox>("CheckBox3")->click();
    click("BitBtn2");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(LoginFormTest, PhoneBookEntriesShowTheirSavedDetails)
{
    // The fake dialer gives the phone book two entries instead of the single status line.
    auto dialer = std::make_shared<test::FakeDialer>();
    session.dialer = dialer;
    open();
    QListWidget* connList = find<QListWidget>("ConnList");
    ASSERT_EQ(connList->count(), 2);
    EXPECT_EQ(connList->currentRow(), 0);
    EXPECT_EQ(find<QLabel>("DialUserLabel")->text(), QStringLiteral("用户名: dialer-单位拨号"));
    // The password is always shown as asterisks.
    EXPECT_EQ(find<QLabel>("DialPasswordLabel")->text(), QStringLiteral("密码: ******"));
    EXPECT_EQ(find<QLabel>("DialPhoneLabel")->text(), QStringLiteral("电话号码：95555"));

    QListWidgetItem* second = connList->item(1);
    // A real mouse click on the second row, so the selection handler updates the labels.
    QTest::mouseClick(connList->viewport(), Qt::LeftButton, {}, connList->visualItemRect(second).center());
    EXPECT_EQ(find<QLabel>("DialUserLabel")->text(), QStringLiteral("用户名: dialer-备用线路"));

    // Automatic dialling without a chosen entry is switched off, and the rest goes on.
    connList->clearSelection();
    // Checks automatic dialling with no entry selected.
    find<QCheckBox>("CheckBox2")->click();
    find<QLineEdit>("Edit1")->setText(dbPath());
    click("BitBtn1");
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("没有选定拨号连接，不能设置自动拨号。"));
    EXPECT_FALSE(find<QCheckBox>("CheckBox2")->isChecked());
    // No dial was attempted.
    EXPECT_TRUE(dialer->dialled.isEmpty());
}

} // namespace
