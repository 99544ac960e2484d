#pragma once

class QWidget;

namespace korvo::db {
class Database;
}

namespace korvo::app {
struct SessionState;
}

namespace korvo::admin {

// "备份": a backup of the whole database into a file the administrator names on this workstation, with
// progress and a stop button. Only a super user takes one: the file holds every user's and every
// course's data.
namespace BackupCommand {

void run(db::Database& db, app::SessionState& session, QWidget* parent);

} // namespace BackupCommand
} // namespace korvo::admin
