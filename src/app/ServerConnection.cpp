/*
 * Opens the shared TDataModule1 connection in a fixed order. It closes what is open, refuses a
 * missing SQLite file before connecting, connects, then reads the schema state. It keeps the
 * connection only when the state is Current; a schema-read failure or a refusal after connecting
 * closes it again.
 */
#include "app/ServerConnection.h"

#include "app/DataModule1.h"
#include "db/Schema.h"
#include "ui/DialogService.h"

#include <QFileInfo>

namespace korvo::app {

ServerConnection::Outcome ServerConnection::open(const std::optional<db::DbUrl>& url, QString* error,
                                                 Messages messages)
{
    TDataModule1& module = TDataModule1::instance();
    // Closing first means even a nullopt url leaves the earlier connection closed, which is why
    // callers reopen it themselves.
    module.disconnect();
    if (!url)
        return Outcome::Failed;

    // Opening a missing SQLite file would leave an empty database wherever a path was mistyped.
    if (url->engine == db::Engine::SQLite && !QFileInfo(url->path).isFile()) {
        if (messages == SayRefusal)
            ui::error(db::Schema::refusalMessage(db::Schema::State::Empty));
        return Outcome::Refused;
    }
    if (!module.connect(*url, error))
        return Outcome::Failed;

    db::Schema::State state;
    try {
        // A failure to read the schema becomes Failed, with the DbError text in error when one is
        // given.
        state = db::Schema::state(module.connection());
    } catch (const db::DbError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        module.disconnect();
        return Outcome::Failed;
    }
    if (state != db::Schema::State::Current) {
        module.disconnect();
        if (messages == SayRefusal)
            ui::error(db::Schema::refusalMessage(state));
        return Outcome::Refused;
    }
    return Outcome::Connected;
}

} // namespace korvo::app
