#pragma once

#include "db/DbUrl.h"

#include <QString>
#include <optional>

namespace korvo::app {

// Opens the program's shared connection (TDataModule1) for the connection settings.
class ServerConnection
{
public:
    enum class Outcome
    {
        Connected,
        Failed,  // the server or file could not be reached or the login was refused
        Refused, // reached, but the database is not one this program can work on (message shown)
    };

    enum Messages
    {
        SayRefusal,
        Quiet,
    };

    // Closes the shared connection and opens url (nothing: Failed). An SQLite file that does not exist is
    // not created. A database whose schema is not the current one is closed again after its refusal
    // message. error receives the driver's text of a failure.
    static Outcome open(const std::optional<db::DbUrl>& url, QString* error = nullptr,
                        Messages messages = SayRefusal);
};

} // namespace korvo::app
