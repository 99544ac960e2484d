#include "app/SettingsLoader.h"

#include "app/DataModule1.h"
#include "app/ServerConnection.h"
#include "app/ServerSettingsEditor.h"
#include "app/SessionState.h"
#include "app/Settings.h"
#include "ui/DialogService.h"

#include <QFileInfo>
#include <optional>

namespace korvo::app {

SettingsLoader::SettingsLoader(SessionState& session, Settings& settings)
    : m_session(session), m_settings(settings)
{
}

void SettingsLoader::run()
{
    if (!m_session.dialer)
        m_session.dialer = Dialer::createDefault();

    // Addresses are looked up once, and again only after dialling, which may bring a new one.
    std::optional<LocalAddressList> found;
    const AddressDetector detectOnce = [&] {
        if (!found)
            found = m_detect();
        return *found;
    };
    // The default exam address is the first one found; used when it is not stored yet.
    auto defaults = [&] {
        const LocalAddressList list = detectOnce();
        return Settings::defaults(m_session.ProgramDir,
                                  list.ok && !list.addresses.isEmpty() ? list.addresses.first() : QString());
    };

    ServerSettings values;
    if (m_settings.exists()) {
        values = m_settings.read(defaults());
    } else {
        // First start: the defaults name the embedded database in the data folder, which needs no setup
        // by the user, so they are connected with right away.
        values = defaults();
        if (!m_settings.writeAll(values))
            ui::error(ServerSettingsEditor::SaveFailedMessage + m_settings.filePath());
    }
    m_session.ServerName = values.server;
    m_session.IsNTLogin = values.ntLogin;
    m_session.RequireTls = values.requireTls;
    m_session.DbLogin = values.login;
    m_session.DbPassword = values.password;
    m_session.WebServerIP = values.webServerIP;
    m_session.WatchServerIP = values.watchServerIP;
    m_session.AutoDialUp = values.dialUp;
    m_session.DialUpEntry = values.dialUpEntry;

    Dialer& dialer = *m_session.dialer;
    if (m_session.AutoDialUp && dialer.activeConnections().isEmpty()) {
        dialer.setEntry(m_session.DialUpEntry);
        if (dialer.dial() != 0)
            ui::remind(DialFailedMessage);
        waitForFinalState(dialer, m_dialWaitMs);
        found.reset();
    }

    // After dialling, since a dial-up connection may bring its own address.
    m_session.LocalIP = values.autoCheckIP ? LocalAddresses::autoDetect(detectOnce) : values.localIP;

    m_session.Connected = false;
    const auto url = m_target.url(m_session.ServerName, m_session.DbLogin, m_session.DbPassword,
                                  m_session.IsNTLogin, m_session.RequireTls);
    if (url && url->engine == db::Engine::SQLite && !QFileInfo::exists(url->path)) {
        TDataModule1::instance().disconnect();
        EmbeddedDatabaseSetup setup(url->path);
        if (m_wait)
            setup.setWaitRunner(m_wait);
        // Declined: the question has pointed to the settings window.
        if (!setup.offer())
            return;
    }
    switch (ServerConnection::open(url)) {
    case ServerConnection::Outcome::Connected:
        m_session.Connected = true;
        break;
    case ServerConnection::Outcome::Failed:
        ui::error(LoginFailedMessage);
        break;
    case ServerConnection::Outcome::Refused:
        break;
    }
}

} // namespace korvo::app
