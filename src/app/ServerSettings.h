#pragma once

#include <QString>

namespace korvo::app {

// The connection settings of this computer, as stored (login and password in clear here; scrambled in
// the file).
struct ServerSettings
{
    QString server;
    bool ntLogin = false;
    QString login;
    QString password;
    bool requireTls = false; // a network server must encrypt the connection
    QString webServerIP;
    QString appServerIP; // always written equal to webServerIP
    QString watchServerIP;
    bool autoCheckIP = true;
    QString localIP;
    bool dialUp = false;
    QString dialUpEntry;

    bool operator==(const ServerSettings&) const = default;
};

} // namespace korvo::app
