#pragma once

#include "app/Provisioning.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvo::app {

// The first start without a database: the settings name an SQLite file that is not there. Offers to
// create the embedded database in its place, with the administrator and the demo course as a new
// installation gets them, and otherwise leaves the choice of a server to the settings window.
class EmbeddedDatabaseSetup
{
public:
    // Runs work while a wait message with text is shown; by default work simply runs.
    using WaitRunner = std::function<void(const QString& text, const std::function<void()>& work)>;

    // Fills the new demo course with content (the client installs the sample questions); nothing by
    // default.
    using DemoFiller = std::function<void(db::Database&, const Provisioning::DemoSummary&)>;
    static void setDemoFiller(DemoFiller filler);

    explicit EmbeddedDatabaseSetup(QString path);
    void setWaitRunner(WaitRunner runner) { m_wait = std::move(runner); }

    // Asks whether to create the database, then for the administrator password twice (masked), and
    // creates it. True once the file exists with its data; every refusal and failure is said.
    bool offer();

    // Creates the file (and its folder) with the schema, the administrator 'admin' (account 0) and the
    // demo course with its users, each with a password of its own (in the summary, to be shown once).
    // Refuses a file that exists; leaves no file behind when it fails. Throws DbError.
    static Provisioning::DemoSummary create(const QString& path, const QString& adminPassword);

    static QString offerText(const QString& path);
    static QString createdText(const QString& path, const Provisioning::DemoSummary& demo);
    static inline const QString PasswordCaption = QStringLiteral("管理员密码");
    static inline const QString PasswordPrompt = QStringLiteral("请输入管理员(admin)的密码：");
    static inline const QString PasswordAgainPrompt = QStringLiteral("请再输入一遍管理员密码：");
    static inline const QString EmptyPasswordText = QStringLiteral("管理员密码不能为空！");
    static inline const QString MismatchText = QStringLiteral("输入的密码不一致！");
    static inline const QString WaitText = QStringLiteral("正在建立数据库，请稍等...");
    static inline const QString FailedText = QStringLiteral("建立数据库失败！");

private:
    // The password typed twice alike, or nothing when the user cancelled.
    std::optional<QString> askPassword() const;

    QString m_path;
    WaitRunner m_wait;
};

} // namespace korvo::app
