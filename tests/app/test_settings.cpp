/*
 * Tests how database connection settings are stored, read back and used at program start and from
 * the settings window's OK, against a per-test temporary folder. SettingsTest gives each test its
 * own ini path, data folder, SessionState and scripted dialogs. SettingsLoader reads or writes the
 * ini, detects the exam address, may dial up, and then connects the shared TDataModule1.
 * ServerSettingsEditor checks and saves a new choice, and reopens the old connection when the new
 * one fails. Assertions read the raw ini through QSettings, the session fields and the texts the
 * scripted dialogs recorded.
 */
#include "FakeDialer.h"
#include "TestDatabase.h"

#include "app/DataModule1.h"
#include "app/EmbeddedDatabaseSetup.h"
#include "app/LoginService.h"
#include "app/PasswordHasher.h"
#include "app/Scrambler.h"
#include "app/ServerSettingsEditor.h"
#include "app/SessionState.h"
#include "app/Settings.h"
#include "app/SettingsLoader.h"
#include "db/Schema.h"
#include "ui/ScriptedDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace korvo;
using namespace korvo::app;

namespace {

// Gives the permission bits of path, or -1 when stat fails. A missing file therefore never
// compares equal to 0600.
int fileMode(const QString& path)
{
    // The struct is zero-initialised, so no field is read uninitialised if stat leaves it
    // untouched.
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Masking with 0777 keeps the read, write and execute bits for owner, group and others. It
    // drops the file-type and special bits, so an owner-only regular file gives exactly 0600.
    return st.st_mode & 0777;
}

LocalAddressList twoAddresses()
{
    return {true, {QStringLiteral("192.168.1.20"), QStringLiteral("127.0.0.1")}, QStringLiteral("exam-pc")};
}

LocalAddressList noAddress()
{
    return {};
}

// A settings file and a data folder of their own, a session, and scripted messages.
class SettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Creating the data folder first means the embedded database path is inside an existing
        // folder, and session.ProgramDir points at it with its trailing slash.
        QDir().mkpath(dataDir());
        session.ProgramDir = dataDir();
    }
    // TDataModule1 is one instance shared by every test, so a connection left open here would be
    // seen by the next test.
    void TearDown() override { TDataModule1::instance().disconnect(); }

    // The config subfolder does not exist beforehand, so writing this path also checks that
    // Settings creates the folder.
    QString iniPath() const { return dir.filePath(QStringLiteral("config/KorvoDb.ini")); }
    QString dataDir() const { return dir.path() + QStringLiteral("/data/"); }
    QString embeddedPath() const { return dataDir() + QStringLiteral("KORVODB_TRAIN_WEB.sqlite"); }

    // An SQLite database at path; with the schema when wanted.
    static void makeDatabase(const QString& path, int schemaVersion = db::Schema::CurrentVersion)
    {
        // A local db::Database closes when this helper returns, so the test's own connection later
        // opens the file afresh.
        db::DbUrl url;
        url.path = path;
        db::Database d(url, QStringLiteral("settings-test-setup"));
        db::Schema::create(d);
        // The schema is always created at the current version; only the stored number is then
        // overwritten, which lets tests present an older or newer database.
        if (schemaVersion != db::Schema::CurrentVersion)
            d.exec(QStringLiteral("UPDATE schema_version SET version = ?"), {schemaVersion});
    }

    // Each load uses a new SettingsLoader over the same session and settings, so repeated loads in
    // one test share state only through those two objects.
    void load(Settings& settings, AddressDetector detector = twoAddresses)
    {
        SettingsLoader loader(session, settings);
        loader.setAddressDetector(std::move(detector));
        // A 200 ms wait bounds how long a dial-up that never completes can hold the test.
        loader.setDialWaitMs(200);
        loader.run();
    }

    // Every field differs from the defaults, so reading back an equal value shows that each key
    // was stored. The non-ASCII login and dial entry, and the password with a space, check that
    // the text survives the ini round trip.
    ServerSettings custom() const
    {
        ServerSettings v;
        v.server = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("exam.sqlite"));
        v.login = QStringLiteral("考务员");
        v.password = QStringLiteral("p@ss word");
        v.requireTls = true; // means nothing for a file, and is kept all the same
        v.webServerIP = v.appServerIP = QStringLiteral("10.1.1.1");
        v.watchServerIP = QStringLiteral("10.2.2.2");
        v.autoCheckIP = false;
        v.localIP = QStringLiteral("10.0.0.5");
        v.dialUp = false;
        v.dialUpEntry = QStringLiteral("单位拨号");
        return v;
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    SessionState session;
    // The loader's and editor's messages end up here, as the assertions on dialogs.texts() show.
    // Scripted answers are used in the order they were queued.
    ui::ScriptedDialogs dialogs;
};

TEST_F(SettingsTest, FirstStartWritesEveryDefaultPrivatelyAndConnectsToTheEmbeddedDatabase)
{
    // With the embedded database already present, nothing is offered and the default server can be
    // connected straight away.
    makeDatabase(embeddedPath());
    Settings settings(iniPath());
    ASSERT_FALSE(settings.exists());
    load(settings);

    ASSERT_TRUE(QFileInfo::exists(iniPath()));
    // 0600 means only the owner can read or write the file, which holds the scrambled login and
    // password.
    EXPECT_EQ(fileMode(iniPath()), 0600);
    QSettings raw(iniPath(), QSettings::IniFormat);
    const QString server = QStringLiteral("sqlite:") + embeddedPath();
    EXPECT_EQ(raw.value(QStringLiteral("software/KorvoDb/Server")).toString(), server);
    EXPECT_FALSE(raw.value(QStringLiteral("software/KorvoDb/IsNTLogin")).toBool());
    const QString userId = raw.value(QStringLiteral("software/KorvoDb/UserID")).toString();
    // The scrambled login has 39 characters plus three for each character of the nine-letter
    // default login, 39 + 27 = 66.
    EXPECT_EQ(userId.size(), 39 + 9 * 3);
    EXPECT_EQ(Scrambler::unscramble(userId), QStringLiteral("ZELTKUSER"));
    EXPECT_EQ(Scrambler::unscramble(raw.value(QStringLiteral("software/KorvoDb/PassWord")).toString()),
              QStringLiteral("KVORBDQEM"));
    // All three server addresses default to loopback, not to the detected LAN address.
    for (const char* key : {"software/KorvoDb/WebAppSvrIP/WebAppSvrIP", "software/KorvoDb/AppSvrIP/AppSvrIP",
                            "software/KorvoDb/WatchAppSvrIP/WatchAppSvrIP"})
        EXPECT_EQ(raw.value(QString::fromLatin1(key)).toString(), QStringLiteral("127.0.0.1")) << key;
    EXPECT_TRUE(raw.value(QStringLiteral("software/KorvoDb/LocalIP/ISAutoCheckIP")).toBool());
    EXPECT_EQ(raw.value(QStringLiteral("software/KorvoDb/LocalIP/LocalIP")).toString(),
              QStringLiteral("192.168.1.20"));
    EXPECT_FALSE(raw.value(QStringLiteral("software/KorvoDb/DialUp/ISDialUp")).toBool());
    // Keys whose value is empty or false are still written, so the first start leaves every
    // setting in the file.
    EXPECT_TRUE(raw.contains(QStringLiteral("software/KorvoDb/DialUp/RASEntryName")));
    EXPECT_TRUE(raw.value(QStringLiteral("software/KorvoDb/DialUp/RASEntryName")).toString().isEmpty());
    EXPECT_TRUE(raw.contains(QStringLiteral("software/KorvoDb/RequireTLS")));
    EXPECT_FALSE(raw.value(QStringLiteral("software/KorvoDb/RequireTLS")).toBool());

    // The check runs on both sides: the session flag and the shared data module must agree that a
    // connection is open.
    EXPECT_TRUE(session.Connected);
    EXPECT_TRUE(TDataModule1::instance().isConnected());
    EXPECT_EQ(session.ServerName, server);
    EXPECT_EQ(session.DbLogin, QStringLiteral("ZELTKUSER"));
    EXPECT_EQ(session.LocalIP, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(session.WebServerIP, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(SettingsTest, FirstStartWithoutTheEmbeddedDatabaseOffersItAndADeclineLeavesNoFile)
{
    Settings settings(iniPath());
    // No answer is scripted, so the offer is declined; the failed detection adds its own message
    // first.
    load(settings, noAddress);
    // The ini is written even though no connection follows.
    EXPECT_TRUE(settings.exists());
    EXPECT_EQ(
        QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("software/KorvoDb/LocalIP/LocalIP")),
        QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(session.Connected);
    EXPECT_FALSE(QFileInfo::exists(embeddedPath())) << "a missing database file is not created unasked";
    // Besides the failed address detection, only the offer.
    ASSERT_EQ(dialogs.texts().first(), QStringLiteral("自动检测ip失败！"));
    // Exactly two dialogs were shown: the detection failure and the offer.
    ASSERT_EQ(dialogs.shown().size(), 2) << dialogs.texts().join(u'|').toStdString();
    const ui::ScriptedDialogs::Shown& offer = dialogs.shown().last();
    EXPECT_EQ(offer.kind, QStringLiteral("ask"));
    EXPECT_TRUE(offer.text.contains(embeddedPath())) << offer.text.toStdString();
    EXPECT_TRUE(offer.text.contains(QStringLiteral("“设  置”"))) << "the way to a server is named";
}

TEST_F(SettingsTest, FirstStartCreatesTheEmbeddedDatabaseWithThePasswordTypedTwiceAlike)
{
    // The minimal cost keeps the hashing of the created users' passwords from dominating the
    // test's run time.
    PasswordHasher::setCost(PasswordHasher::Cost::Minimal);
    Settings settings(iniPath());
    dialogs.answer(ui::Answer::Yes);
    // The texts trace as follows: 0 offer, 1 prompt ("" typed), 2 empty-password error, 3 prompt
    // ("first"), 4 repeat prompt ("other"), 5 mismatch, 6 prompt, 7 repeat prompt (both "s3cret
    // pw"), 8 created message. That makes nine.
    for (const char* typed : {"", "first", "other", "s3cret pw", "s3cret pw"})
        dialogs.answerInput(QString::fromUtf8(typed));
    load(settings);

    const QStringList said = dialogs.texts();
    ASSERT_EQ(said.size(), 9) << said.join(u'|').toStdString();
    EXPECT_EQ(said[1], QStringLiteral("请输入管理员(admin)的密码："));
    EXPECT_EQ(said[2], QStringLiteral("管理员密码不能为空！"));
    EXPECT_EQ(said[4], QStringLiteral("请再输入一遍管理员密码："));
    EXPECT_EQ(said[5], QStringLiteral("输入的密码不一致！"));
    EXPECT_EQ(dialogs.shown().last().kind, QStringLiteral("message"));
    EXPECT_TRUE(said.last().startsWith(QStringLiteral("数据库已建立："))) << said.last().toStdString();

    ASSERT_TRUE(session.Connected);
    // The created database is the one now held by the shared module, so no second connection is
    // opened to check it.
    db::Database& created = TDataModule1::instance().connection();
    EXPECT_EQ(created.url().path, embeddedPath());
    EXPECT_EQ(db::Schema::state(created), db::Schema::State::Current);
    // The administrator logs in with the password typed, each demo user with the one shown this once.
    SessionState admin;
    EXPECT_EQ(LoginService(&created).login(QStringLiteral("admin"), QStringLiteral("s3cret pw"), admin),
              LoginService::Outcome::LoggedIn);
    for (const char* login : {"teacher", "student"}) {
        // The created message lists each demo user as the login, a full-width colon and the
        // password. The capture takes the run of non-space characters after the colon.
        const QRegularExpression shown(QString::fromLatin1(login) + QStringLiteral("：(\\S+)"));
        const QRegularExpressionMatch m = shown.match(said.last());
        ASSERT_TRUE(m.hasMatch()) << login;
        SessionState user;
        EXPECT_EQ(LoginService(&created).login(QString::fromLatin1(login), m.captured(1), user),
                  LoginService::Outcome::LoggedIn)
            << login;
    }
    // Creation also seeds exactly one course row.
    EXPECT_EQ(created.scalar(QStringLiteral("SELECT count(*) FROM COURSE")).toInt(), 1);
}

TEST_F(SettingsTest, FirstStartCreatesNothingWhenThePasswordIsCancelled)
{
    Settings settings(iniPath());
    // Round 0 cancels the first password prompt, giving two dialogs (offer and prompt). Round 1
    // types "pw" and cancels the repeat, giving three.
    for (int cancelledAt : {0, 1}) {
        // The same settings and dialogs are reused across both rounds, so the recorded texts are
        // cleared before each one.
        dialogs.clear();
        dialogs.answer(ui::Answer::Yes);
        if (cancelledAt == 1)
            dialogs.answerInput(QStringLiteral("pw"));
        // std::nullopt stands for a cancelled input box.
        dialogs.answerInput(std::nullopt);
        load(settings);
        EXPECT_FALSE(session.Connected);
        EXPECT_FALSE(QFileInfo::exists(embeddedPath()));
        EXPECT_EQ(dialogs.shown().size(), 2 + cancelledAt) << dialogs.texts().join(u'|').toStdString();
    }
}

TEST(EmbeddedDatabaseSetup, CreationRefusesAnExistingFileAndLeavesNothingWhenItFails)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("exam.sqlite"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database, but someone's file");
    }
    // A file that is not a database must be refused, not overwritten: the byte comparison below
    // shows its content is untouched.
    EXPECT_THROW(EmbeddedDatabaseSetup::create(existing, QStringLiteral("pw")), db::DbError);
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not a database, but someone's file"));

    // Below a file, where no folder can be made.
    const QString impossible = existing + QStringLiteral("/inner/exam.sqlite");
    EXPECT_THROW(EmbeddedDatabaseSetup::create(impossible, QStringLiteral("pw")), db::DbError);
    // The failed attempt leaves no stray file next to the existing one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("exam.sqlite")});

    // A failure said through the offer: nothing is connected and the reason is shown.
    ui::ScriptedDialogs dialogs;
    dialogs.answer(ui::Answer::Yes);
    dialogs.answerInput(QStringLiteral("pw"));
    dialogs.answerInput(QStringLiteral("pw"));
    // offer() returns false on failure even after Yes and two matching passwords were given.
    EXPECT_FALSE(EmbeddedDatabaseSetup(impossible).offer());
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("建立数据库失败！")))
        << dialogs.lastText().toStdString();
}

TEST_F(SettingsTest, LaterStartsReadTheStoredValues)
{
    const ServerSettings stored = custom();
    makeDatabase(dir.filePath(QStringLiteral("exam.sqlite")));
    {
        // The writing Settings is destroyed before a second one opens the same path, so the values
        // below come from the file rather than from one object's memory.
        Settings first(iniPath());
        ASSERT_TRUE(first.writeAll(stored));
    }
    Settings settings(iniPath());
    ASSERT_TRUE(settings.exists());
    // With every key present, read() returns the stored values, and the defaults passed in play no
    // part in the result.
    EXPECT_EQ(settings.read(Settings::defaults(dataDir(), {})), stored);
    load(settings);

    EXPECT_TRUE(session.Connected);
    EXPECT_EQ(session.ServerName, stored.server);
    EXPECT_EQ(session.DbLogin, stored.login);
    EXPECT_EQ(session.DbPassword, stored.password);
    EXPECT_TRUE(session.RequireTls);
    EXPECT_EQ(session.WebServerIP, QStringLiteral("10.1.1.1"));
    EXPECT_EQ(session.WatchServerIP, QStringLiteral("10.2.2.2"));
    // autoCheckIP is false in the stored values, so detection is skipped and the stored address is
    // used.
    EXPECT_EQ(session.LocalIP, QStringLiteral("10.0.0.5")) << "stored address, not detected";
    EXPECT_FALSE(session.AutoDialUp);
    EXPECT_EQ(session.DialUpEntry, QStringLiteral("单位拨号"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(SettingsTest, AValueMissingFromTheFileTakesItsDefault)
{
    {
        Settings first(iniPath());
        first.writeAll(custom());
    }
    {
        QSettings raw(iniPath(), QSettings::IniFormat);
        // Each removed key should fall back to its own default; the keys left in place should keep
        // their stored values.
        raw.remove(QStringLiteral("software/KorvoDb/LocalIP/ISAutoCheckIP"));
        raw.remove(QStringLiteral("software/KorvoDb/WatchAppSvrIP/WatchAppSvrIP"));
        raw.remove(QStringLiteral("software/KorvoDb/UserID"));
        // A value that cannot be unscrambled gives an empty password, not the default one.
        raw.setValue(QStringLiteral("software/KorvoDb/PassWord"), QStringLiteral("12345")); // unreadable
    }
    Settings settings(iniPath());
    const ServerSettings read = settings.read(Settings::defaults(dataDir(), QStringLiteral("192.168.1.20")));
    EXPECT_TRUE(read.autoCheckIP);
    EXPECT_EQ(read.watchServerIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(read.login, QStringLiteral("ZELTKUSER"));
    EXPECT_TRUE(read.password.isEmpty());
    EXPECT_EQ(read.webServerIP, QStringLiteral("10.1.1.1")) << "present values are kept";
    EXPECT_EQ(read.localIP, QStringLiteral("10.0.0.5"));

    // A key holding only the server is still an existing key.
    Settings lone(dir.filePath(QStringLiteral("lone.ini")));
    QSettings(lone.filePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("software/KorvoDb/Server"), QStringLiteral("db1"));
    EXPECT_TRUE(lone.exists());
    // Missing keys take the defaults; with an empty detected address the local IP defaults to
    // 0.0.0.0.
    EXPECT_EQ(lone.read(Settings::defaults(dataDir(), {})).localIP, QStringLiteral("0.0.0.0"));
}

TEST_F(SettingsTest, DetectionAtStartFallsBackToNoAddressOnce)
{
    ServerSettings stored = custom();
    stored.autoCheckIP = true;
    Settings settings(iniPath());
    settings.writeAll(stored);
    makeDatabase(dir.filePath(QStringLiteral("exam.sqlite")));
    int lookups = 0;
    // The counter shows detection runs once per load and is not retried after it fails.
    load(settings, [&] {
        ++lookups;
        return noAddress();
    });
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(session.LocalIP, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(dialogs.texts().count(QStringLiteral("自动检测ip失败！")), 1);
    // A failed detection does not block the connection.
    EXPECT_TRUE(session.Connected);
}

TEST_F(SettingsTest, UnreachableServerSaysWhereToSetItUp)
{
    // One server refuses the connection at port 1; the other is a name containing a space. Both
    // must end with the same single login-failed message.
    for (const QString server : {QStringLiteral("127.0.0.1:1"), QStringLiteral("db server")}) {
        ServerSettings stored = custom();
        stored.server = server;
        Settings settings(iniPath());
        settings.writeAll(stored);
        dialogs.clear();
        // Marking the session connected beforehand shows that a failed load clears the flag rather
        // than leaving the earlier value.
        session.Connected = true;
        load(settings);
        EXPECT_FALSE(session.Connected);
        EXPECT_FALSE(TDataModule1::instance().isConnected());
        EXPECT_EQ(dialogs.texts(), QStringList{SettingsLoader::LoginFailedMessage}) << server.toStdString();
    }
}

TEST_F(SettingsTest, DatabaseOfANewerProgramIsRefused)
{
    // A schema version one above the program's own simulates a database written by a newer
    // program.
    makeDatabase(dir.filePath(QStringLiteral("exam.sqlite")), db::Schema::CurrentVersion + 1);
    Settings settings(iniPath());
    settings.writeAll(custom());
    load(settings);
    EXPECT_FALSE(session.Connected);
    EXPECT_FALSE(TDataModule1::instance().isConnected());
    // The refusal shown is exactly the schema's own message for a newer database, with no
    // login-failed message added.
    EXPECT_EQ(dialogs.texts(), QStringList{db::Schema::refusalMessage(db::Schema::State::Newer)});
}

TEST_F(SettingsTest, DialUpAtStartIsTriedOnlyWithoutAnActiveConnectionAndWaitsBounded)
{
    makeDatabase(dir.filePath(QStringLiteral("exam.sqlite")));
    ServerSettings stored = custom();
    stored.dialUp = true;
    Settings settings(iniPath());
    settings.writeAll(stored);

    // Without remote access the dial fails and the connection is still tried.
    load(settings);
    // The session has no dialer yet, so the dial fails with one message and the connection is
    // attempted anyway.
    EXPECT_EQ(dialogs.texts(), QStringList{SettingsLoader::DialFailedMessage});
    EXPECT_TRUE(session.Connected);

    auto dialer = std::make_shared<test::FakeDialer>();
    // The fake dialer records the entries it is asked to dial and reports the connections it was
    // told are active.
    session.dialer = dialer;
    dialer->active = QStringList{QStringLiteral("单位拨号")};
    load(settings);
    // The configured entry is already active, so no dial is made.
    EXPECT_TRUE(dialer->dialled.isEmpty());

    // A dial-up that never finishes is given up after the wait.
    dialer->active.clear();
    dialer->state = 3;
    dialogs.clear();
    load(settings);
    // The inactive entry is dialled once. The load then gives up after the 200 ms wait without a
    // message and connects.
    EXPECT_EQ(dialer->dialled, QStringList{QStringLiteral("单位拨号")});
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_TRUE(session.Connected);
}

// The OK button of the settings window, without the window.
class SettingsEditorTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // Each editor test starts with a database at the path that goodInput() names.
        makeDatabase(dir.filePath(QStringLiteral("exam.sqlite")));
    }

    ServerSettingsInput goodInput() const
    {
        ServerSettingsInput in;
        in.server = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("exam.sqlite"));
        in.login = QStringLiteral("examuser");
        in.password = QStringLiteral("pw");
        in.webServerIP = QStringLiteral("10.1.1.1");
        in.watchServerIP = QStringLiteral("10.2.2.2");
        in.autoCheckIP = true;
        return in;
    }

    // Every accept uses the fixed two-address detector and the short dial wait, so results do not
    // depend on the machine's network.
    ServerSettingsEditor::Result accept(ServerSettingsEditor& editor, const ServerSettingsInput& in)
    {
        editor.setAddressDetector(twoAddresses);
        editor.setDialWaitMs(200);
        return editor.accept(in);
    }
};

TEST_F(SettingsEditorTest, DialUpChoiceIsCheckedAndWrittenBeforeAnythingElse)
{
    auto dialer = std::make_shared<test::FakeDialer>();
    session.dialer = dialer;
    Settings settings(iniPath());
    ServerSettingsEditor editor(session, settings);
    QSettings raw(iniPath(), QSettings::IniFormat);

    ServerSettingsInput in = goodInput();
    in.dialUp = true;
    // Dial-up is chosen without an entry name.
    const auto noEntry = accept(editor, in);
    // The dial-up choice is cleared and reported, yet the rest of the input is still accepted.
    EXPECT_TRUE(noEntry.dialUpCleared);
    EXPECT_TRUE(noEntry.accepted) << "the rest goes on";
    EXPECT_EQ(dialogs.texts(), QStringList{ServerSettingsEditor::NoEntryMessage});
    // sync() rereads the file, so the value reflects what the editor wrote after raw was opened.
    raw.sync();
    EXPECT_FALSE(raw.value(QStringLiteral("software/KorvoDb/DialUp/ISDialUp")).toBool());
    EXPECT_TRUE(dialer->dialled.isEmpty());

    dialogs.clear();
    in.dialUpEntry = QStringLiteral("备用线路");
    // The fake returns 5 for the dial, and the editor reports this as a failed dial while still
    // accepting the rest.
    dialer->dialResult = 5;
    EXPECT_TRUE(accept(editor, in).accepted);
    EXPECT_EQ(dialer->dialled, QStringList{QStringLiteral("备用线路")});
    EXPECT_EQ(dialogs.texts(), QStringList{ServerSettingsEditor::DialFailedMessage});
    raw.sync();
    EXPECT_TRUE(raw.value(QStringLiteral("software/KorvoDb/DialUp/ISDialUp")).toBool());
    EXPECT_EQ(raw.value(QStringLiteral("software/KorvoDb/DialUp/RASEntryName")).toString(),
              QStringLiteral("备用线路"));

    // The details come from the fake dialer's answer for that entry.
    const DialEntryDetails details = editor.selectEntry(QStringLiteral("单位拨号"));
    EXPECT_TRUE(details.credentials);
    EXPECT_EQ(details.user, QStringLiteral("dialer-单位拨号"));
    EXPECT_EQ(details.phone, QStringLiteral("95555"));
}

TEST_F(SettingsEditorTest, FailedAttemptKeepsTheOldSettingsAndReopensTheOldConnection)
{
    Settings settings(iniPath());
    ServerSettingsEditor editor(session, settings);
    // A first good accept gives the editor a working connection and stored settings to fall back
    // to.
    ASSERT_TRUE(accept(editor, goodInput()).accepted);
    ASSERT_TRUE(session.Connected);

    ServerSettingsInput bad = goodInput();
    bad.server = QStringLiteral("127.0.0.1:1");
    bad.login = QStringLiteral("other");
    int busyCalls = 0;
    editor.setDialWaitMs(200);
    // The busy callback is invoked twice during the failed attempt.
    const auto result = editor.accept(bad, [&](bool) { ++busyCalls; });
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(busyCalls, 2);
    EXPECT_EQ(dialogs.lastText(), ServerSettingsEditor::LoginFailedMessage);
    // After the failure the earlier SQLite connection is open again, and the session still carries
    // the earlier login.
    EXPECT_TRUE(session.Connected);
    EXPECT_TRUE(TDataModule1::instance().isConnected());
    EXPECT_EQ(TDataModule1::instance().connection().engine(), db::Engine::SQLite);
    EXPECT_EQ(session.DbLogin, QStringLiteral("examuser"));
    // A fresh Settings on the same file shows that the failed input was never saved.
    EXPECT_EQ(Settings(iniPath()).read(Settings::defaults(dataDir(), {})).server, goodInput().server);
}

TEST_F(SettingsEditorTest, RequiredTlsIsSavedWithTheLoginAndUsedFromThenOn)
{
    Settings settings(iniPath());
    ServerSettingsEditor editor(session, settings);
    ServerSettingsInput in = goodInput();
    in.requireTls = true;
    ASSERT_TRUE(accept(editor, in).accepted);
    EXPECT_TRUE(session.RequireTls);
    EXPECT_TRUE(settings.read(Settings::defaults(dataDir(), {})).requireTls);
    in.server = QStringLiteral("dbserver:6543");
    // For a network server the target built from the input asks for sslMode "require" when TLS is
    // required.
    EXPECT_EQ(editor.targetFor(in)->sslMode, QStringLiteral("require"));

    in = goodInput();
    ASSERT_TRUE(accept(editor, in).accepted);
    EXPECT_FALSE(session.RequireTls);
    EXPECT_FALSE(settings.read(Settings::defaults(dataDir(), {})).requireTls);
}

TEST_F(SettingsEditorTest, ChosenExamAddressIsUsedAtOnceAndKeptForTheNextStart)
{
    Settings settings(iniPath());
    ServerSettingsEditor editor(session, settings);
    ServerSettingsInput in = goodInput();
    in.autoCheckIP = false;
    in.localIP = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(accept(editor, in).accepted);
    EXPECT_EQ(session.LocalIP, QStringLiteral("127.0.0.1"));
    const ServerSettings stored = settings.read(Settings::defaults(dataDir(), {}));
    EXPECT_FALSE(stored.autoCheckIP);
    EXPECT_EQ(stored.localIP, QStringLiteral("127.0.0.1"));
    // Rewriting the file through the editor keeps the owner-only permissions.
    EXPECT_EQ(fileMode(iniPath()), 0600);
}

// The whole settings path on each engine: what is stored is what gets connected to.
class SettingsConnectionTest : public test::DbTest
{
protected:
    void TearDown() override
    {
        // The shared data module is disconnected before the base class tears down the scratch
        // database it may still hold open.
        TDataModule1::instance().disconnect();
        test::DbTest::TearDown();
    }
};

TEST_P(SettingsConnectionTest, StoredServerAndLoginOpenTheDatabase)
{
    initSchema();
    const db::DbUrl& url = scratch().url();
    // The defaults are only a base: the server, and for network engines the login, are replaced
    // below, so the folder given here is never used.
    ServerSettings stored = Settings::defaults(QStringLiteral("/nonexistent/"), QStringLiteral("127.0.0.1"));
    ConnectionTarget target;
    // SQLite is addressed by file path alone. The other engines get host:port as the server, and
    // the database name travels separately as the target.
    if (url.engine == db::Engine::SQLite) {
        stored.server = url.path;
    } else {
        stored.server = url.host + QLatin1Char(':') + QString::number(url.port);
        stored.login = url.user;
        stored.password = url.password;
        target = ConnectionTarget(url.database);
    }
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("KorvoDb.ini")));
    settings.writeAll(stored);

    SessionState session;
    ui::ScriptedDialogs dialogs;
    SettingsLoader loader(session, settings);
    // The loader and the editor are given the same target as the one used to build the server
    // string above.
    loader.setTarget(target);
    loader.setAddressDetector(twoAddresses);
    loader.run();
    EXPECT_TRUE(session.Connected) << dialogs.texts().join(u'|').toStdString();
    ASSERT_TRUE(TDataModule1::instance().isConnected());
    EXPECT_EQ(TDataModule1::instance().connection().engine(), GetParam());
    EXPECT_EQ(db::Schema::state(TDataModule1::instance().connection()), db::Schema::State::Current);

    // The settings window's OK reaches the same database and stores the login scrambled.
    ServerSettingsEditor editor(session, settings);
    editor.setTarget(target);
    editor.setAddressDetector(twoAddresses);
    ServerSettingsInput in;
    in.server = stored.server;
    in.login = stored.login;
    in.password = stored.password;
    in.webServerIP = in.watchServerIP = QStringLiteral("10.1.1.1");
    EXPECT_TRUE(editor.accept(in).accepted) << dialogs.texts().join(u'|').toStdString();
    const QString rawLogin = QSettings(settings.filePath(), QSettings::IniFormat)
                                 .value(QStringLiteral("software/KorvoDb/UserID"))
                                 .toString();
    // The stored login must differ from the plain one, while unscrambling gives it back exactly.
    EXPECT_NE(rawLogin, stored.login);
    EXPECT_EQ(Scrambler::unscramble(rawLogin), stored.login);

    // Only on PostgreSQL is a refused login tested here.
    if (GetParam() == db::Engine::PostgreSQL) {
        // A login the server refuses; the connection that worked is opened again.
        in.login = QStringLiteral("no_such_role_korvo");
        dialogs.clear();
        EXPECT_FALSE(editor.accept(in).accepted);
        EXPECT_EQ(dialogs.texts(), QStringList{ServerSettingsEditor::LoginFailedMessage});
        EXPECT_TRUE(session.Connected);
        EXPECT_EQ(session.DbLogin, stored.login);
        EXPECT_TRUE(TDataModule1::instance().isConnected());
    }
}

// Instantiates the parameterised test once for each engine the DbTest support provides; GetParam()
// is that engine.
KORVO_DB_TEST_SUITE(SettingsConnectionTest);

} // namespace

namespace {

TEST(LocalAddresses, ThisComputersIPv4AddressesWithLoopbackLast)
{
    // This test uses the real machine's network setup rather than a scripted detector.
    const LocalAddressList found = LocalAddresses::detect();
    ASSERT_TRUE(found.ok);
    ASSERT_FALSE(found.addresses.isEmpty());
    EXPECT_FALSE(found.hostName.isEmpty());
    bool loopbackSeen = false;
    // Every address must be IPv4, and once a loopback address has appeared, no non-loopback
    // address may follow it.
    for (const QString& ip : found.addresses) {
        const QHostAddress address(ip);
        EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol) << ip.toStdString();
        if (address.isLoopback())
            loopbackSeen = true;
        else
            EXPECT_FALSE(loopbackSeen) << "a real address after loopback: " << ip.toStdString();
    }
}

} // namespace

namespace {

TEST_F(SettingsEditorTest, SettingsThatCannotBeWrittenAreReported)
{
    // A regular file where the settings folder should be: not even the owner can write there.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The settings path runs through a regular file, so its folder can never be created, whatever
    // the permissions are.
    Settings settings(blocker.fileName() + QStringLiteral("/KorvoDb.ini"));
    ServerSettingsEditor editor(session, settings);
    EXPECT_TRUE(accept(editor, goodInput()).accepted) << "the connection itself is fine";
    // Accepting still succeeds; the one message shown is the save-failed text followed by the
    // settings path.
    EXPECT_EQ(dialogs.texts(), QStringList{ServerSettingsEditor::SaveFailedMessage + settings.filePath()});
}

} // namespace
