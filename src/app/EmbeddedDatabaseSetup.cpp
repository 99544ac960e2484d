/*
 * Takes a first start through creating the embedded SQLite database. offer asks the user,
 * askPassword gets the administrator password twice, and create builds the file inside the wait
 * runner. create refuses a file that exists and makes the folder. It then runs Provisioning init
 * and demo, followed by the process-wide demo filler, and removes the file and its SQLite side
 * files if any step throws. A failure reaches offer as exception text and is shown only after the
 * wait has ended.
 */
#include "app/EmbeddedDatabaseSetup.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace korvo::app {
namespace {

// Deletes the database file and the journal, WAL and shared-memory files SQLite may leave beside
// it; a file that is not there just makes QFile::remove return false.
void removeDatabaseFiles(const QString& path)
{
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

} // namespace

EmbeddedDatabaseSetup::EmbeddedDatabaseSetup(QString path)
    : m_path(std::move(path)), m_wait([](const QString&, const std::function<void()>& work) { work(); })
{
}

QString EmbeddedDatabaseSetup::offerText(const QString& path)
{
    return QStringLiteral("没有找到数据库文件：\n%1\n\n"
                          "选择“是”在本机建立内置数据库（含管理员 admin 和一个演示课程）；"
                          "选择“否”后可按“设  置”按钮连接数据库服务器。")
        .arg(QDir::toNativeSeparators(path));
}

QString EmbeddedDatabaseSetup::createdText(const QString& path, const Provisioning::DemoSummary& demo)
{
    QStringList users;
    // Pairs logins with passwords by index and stops at the shorter list, so a summary with 3
    // logins and 2 passwords lists 2 users.
    for (int i = 0; i < demo.logins.size() && i < demo.passwords.size(); ++i)
        users << QStringLiteral("%1：%2").arg(demo.logins[i], demo.passwords[i]);
    return QStringLiteral("数据库已建立：\n%1\n\n请用 admin（或帐号 0）和刚才输入的密码登录。\n"
                          "演示用户的密码（只显示这一次，请记下）：\n%2")
        .arg(QDir::toNativeSeparators(path), users.join(QLatin1Char('\n')));
}

bool EmbeddedDatabaseSetup::offer()
{
    if (ui::DialogService::instance().ask(QStringLiteral("询问！"), offerText(m_path), ui::Buttons::YesNo,
                                          ui::Icon::Question) != ui::Answer::Yes)
        return false;
    const std::optional<QString> password = askPassword();
    if (!password)
        return false;

    std::optional<Provisioning::DemoSummary> demo;
    QString failure;
    // Exceptions are caught inside work so they never cross the runner; on failure demo stays
    // empty, which is what the check below tests.
    m_wait(WaitText, [&] {
        try {
            demo = create(m_path, *password);
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
        }
    });
    if (!demo) {
        ui::error(FailedText + QLatin1Char('\n') + failure);
        return false;
    }
    ui::inform(createdText(m_path, *demo));
    return true;
}

std::optional<QString> EmbeddedDatabaseSetup::askPassword() const
{
    for (;;) {
        const auto first = ui::inputBox(PasswordCaption, PasswordPrompt, QString(), true);
        if (!first)
            return std::nullopt;
        // An empty first entry is refused before the second prompt, and the loop starts over.
        if (first->isEmpty()) {
            ui::remind(EmptyPasswordText);
            continue;
        }
        const auto second = ui::inputBox(PasswordCaption, PasswordAgainPrompt, QString(), true);
        if (!second)
            return std::nullopt;
        if (*second == *first)
            return first;
        ui::remind(MismatchText);
    }
}

EmbeddedDatabaseSetup::DemoFiller& demoFiller()
{
    // A function-local static, so the filler set through setDemoFiller is shared by every setup
    // object and starts out empty.
    static EmbeddedDatabaseSetup::DemoFiller filler;
    return filler;
}

void EmbeddedDatabaseSetup::setDemoFiller(DemoFiller filler)
{
    demoFiller() = std::move(filler);
}

Provisioning::DemoSummary EmbeddedDatabaseSetup::create(const QString& path, const QString& adminPassword)
{
    if (QFileInfo::exists(path))
        throw db::DbError(QStringLiteral("%1 exists already").arg(path));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw db::DbError(QStringLiteral("cannot create the folder of %1").arg(path));
    db::DbUrl url;
    url.engine = db::Engine::SQLite;
    url.path = path;
    try {
        Provisioning::DemoSummary demo;
        {
            db::Database database(url, QStringLiteral("korvo-first-start"));
            Provisioning::init(database, adminPassword);
            demo = Provisioning::demo(database);
            if (demoFiller())
                demoFiller()(database, demo);
        }
        return demo;
    } catch (...) {
        removeDatabaseFiles(path);
        throw;
    }
}

} // namespace korvo::app
