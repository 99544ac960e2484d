/*
 * Runs the backup command: it checks that the actor is a super user, asks where to save, copies
 * the database with progress, and reports the result.
 */
#include "admin/gui/BackupCommand.h"

#include "admin/AdminActor.h"
#include "admin/AdminTexts.h"
#include "admin/DatabaseBackup.h"
#include "admin/gui/ProgressWindow.h"
#include "app/SessionState.h"
#include "db/Database.h"
#include "ui/DialogService.h"

#include <QDir>

namespace korvo::admin::BackupCommand {

void run(db::Database& db, app::SessionState& session, QWidget* parent)
{
    // The date comes from the server clock, not the workstation, and only serves the proposed file
    // name.
    QDate today;
    try {
        const auto actor = AdminActor::load(db, session.UserAccount);
        if (!actor || !actor->superUser) {
            ui::remind(Texts::SuperUsersOnly);
            return;
        }
        today = db.serverTime().date();
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("备份失败！无法连接数据库。"));
        return;
    }
    const QString file = ui::DialogService::instance().saveFile(
        QStringLiteral("备份"), QDir::home().filePath(DatabaseBackup::proposedFileName(today)),
        DatabaseBackup::FileFilter);
    // An empty name means the file dialog was cancelled, and nothing happens.
    if (file.isEmpty())
        return;

    BackupOutcome outcome;
    {
        ProgressWindow progress(QStringLiteral("BackupProgress"), QStringLiteral("备份"),
                                QStringLiteral("正在备份数据库，请稍等..."), parent);
        outcome = DatabaseBackup::backup(
            db.url(), file, [&progress](qint64 done, qint64 total) { return progress.report(done, total); });
    }
    switch (outcome.result) {
    case BackupOutcome::Result::Done:
        ui::inform(QStringLiteral("备份完成：") + QDir::toNativeSeparators(file));
        break;
    case BackupOutcome::Result::Stopped:
        ui::inform(outcome.message);
        break;
    // Refused and Failed outcomes share the error box, with the detail on a second line only when
    // there is one.
    case BackupOutcome::Result::Refused:
    case BackupOutcome::Result::Failed:
        ui::error(outcome.detail.isEmpty() ? outcome.message
                                           : outcome.message + QLatin1Char('\n') + outcome.detail);
        break;
    }
}

} // namespace korvo::admin::BackupCommand
