/*
 * Backs the server settings window. The constructor shares one Dialer through the session.
 * activate gathers phone-book entries, detected addresses and the stored settings, and selectEntry
 * reads the details of a phone-book entry. accept handles OK in order: dialling, server addresses,
 * local address, then a connection attempt, and only on success the login and the session fields.
 * Every write is ANDed into saved, and a guard reports a failed save whenever accept returns.
 */
#include "app/ServerSettingsEditor.h"

#include "app/ServerConnection.h"
#include "app/SessionState.h"
#include "app/Settings.h"
#include "ui/DialogService.h"

namespace korvo::app {

ServerSettingsEditor::ServerSettingsEditor(SessionState& session, Settings& settings)
    : m_session(session), m_settings(settings)
{
    // Kept in the session, so every editor built on the same session reuses this dialer and its
    // selected entry.
    if (!m_session.dialer)
        m_session.dialer = Dialer::createDefault();
    m_dialer = m_session.dialer;
}

ServerSettingsView ServerSettingsEditor::activate()
{
    ServerSettingsView view;
    view.remoteAccess = m_dialer->isAvailable();
    if (view.remoteAccess) {
        view.connList = m_dialer->phoneBookEntries();
        if (!view.connList.isEmpty())
            view.connListRow = 0;
    } else {
        view.connList = QStringList{m_dialer->statusText()};
    }

    const LocalAddressList found = m_detect();
    if (!found.ok)
        ui::remind(DetectFailedMessage);
    view.localAddresses = found.addresses;
    // indexOf gives -1 when LocalIP is not listed, matching the view's "none" row.
    view.localAddressRow = static_cast<int>(view.localAddresses.indexOf(m_session.LocalIP));

    view.stored = m_settings.read(Settings::defaults(
        m_session.ProgramDir, view.localAddresses.isEmpty() ? QString() : view.localAddresses.first()));
    return view;
}

std::optional<db::DbUrl> ServerSettingsEditor::targetFor(const ServerSettingsInput& in) const
{
    // Only the server is trimmed; the login and password are passed exactly as typed.
    return m_target.url(in.server.trimmed(), in.login, in.password, in.ntLogin, in.requireTls);
}

DialEntryDetails ServerSettingsEditor::selectEntry(const QString& entry)
{
    DialEntryDetails details;
    // An unavailable dialer or an empty entry gives the default details: no credentials and no
    // phone.
    if (!m_dialer->isAvailable() || entry.isEmpty())
        return details;
    m_dialer->setEntry(entry);
    details.credentials = m_dialer->savedCredentials(&details.user, &details.password);
    if (details.credentials)
        details.phone = m_dialer->phoneNumber();
    return details;
}

ServerSettingsEditor::Result ServerSettingsEditor::accept(const ServerSettingsInput& in,
                                                          const std::function<void(bool)>& busy)
{
    Result result;
    bool saved = true;
    // Whatever was written so far: the user must know when the settings will not be there next time.
    struct SaveCheck
    {
        const bool& saved;
        const Settings& settings;
        // Runs on every return path, including the early returns for a missing address and a
        // failed connection, so a failed write is always reported.
        ~SaveCheck()
        {
            if (!saved)
                ui::error(SaveFailedMessage + settings.filePath());
        }
    } saveCheck{saved, m_settings};

    // Dialling comes first: the server may only be reachable through it.
    if (in.dialUp && in.dialUpEntry.isEmpty()) {
        // Dialling asked for without an entry is stored as off, and dialUpCleared tells the window
        // to untick it.
        ui::remind(NoEntryMessage);
        saved &= m_settings.writeDialUp(false);
        result.dialUpCleared = true;
    } else if (in.dialUp) {
        saved &= m_settings.writeDialUp(true, in.dialUpEntry);
        m_dialer->setEntry(in.dialUpEntry);
        if (m_dialer->dial() != 0)
            ui::remind(DialFailedMessage);
        // Waits whether or not dial reported an error, since the server may still come up through
        // an earlier connection.
        waitForFinalState(*m_dialer, m_dialWaitMs);
    } else {
        saved &= m_settings.writeDialUp(false);
    }

    saved &= m_settings.writeServerAddresses(in.webServerIP.trimmed(), in.watchServerIP.trimmed());

    if (in.autoCheckIP) {
        m_session.LocalIP = LocalAddresses::autoDetect(m_detect);
    } else if (in.localIP.isEmpty()) {
        ui::remind(NoAddressMessage);
        // Returns without writing the auto-detect choice or connecting; accepted stays false, so
        // the window stays open.
        return result;
    } else {
        saved &= m_settings.writeLocalIP(in.localIP);
        m_session.LocalIP = in.localIP;
    }
    // The choice between detecting and a fixed address is kept for the next start.
    saved &= m_settings.writeAutoCheckIP(in.autoCheckIP);

    const QString server = in.server.trimmed();
    const auto url = targetFor(in);
    // Read before open, because open closes the shared connection whatever its outcome.
    const bool wasConnected = m_session.Connected;
    if (busy)
        busy(true);
    const ServerConnection::Outcome outcome = ServerConnection::open(url);
    if (busy)
        busy(false);
    if (outcome != ServerConnection::Outcome::Connected) {
        // Refused has already shown its message inside open, so only Failed gets the login error
        // here.
        if (outcome == ServerConnection::Outcome::Failed)
            ui::error(LoginFailedMessage);
        // The shared connection was closed for the attempt: reopen the one that worked before.
        m_session.Connected = false;
        if (wasConnected)
            restorePrevious();
        return result;
    }

    // The login is kept as typed even when the operating-system login is used.
    saved &= m_settings.writeLogin(server, in.ntLogin, in.login, in.password, in.requireTls);
    // The session changes only after a successful connection, so restorePrevious always uses the
    // last settings that worked.
    m_session.Connected = true;
    m_session.ServerName = server;
    m_session.IsNTLogin = in.ntLogin;
    m_session.RequireTls = in.requireTls;
    m_session.DbLogin = in.login;
    m_session.DbPassword = in.password;
    m_session.WebServerIP = in.webServerIP.trimmed();
    m_session.WatchServerIP = in.watchServerIP.trimmed();
    result.accepted = true;
    return result;
}

void ServerSettingsEditor::restorePrevious()
{
    const auto url = m_target.url(m_session.ServerName, m_session.DbLogin, m_session.DbPassword,
                                  m_session.IsNTLogin, m_session.RequireTls);
    // Without a target the session stays disconnected, as accept has just marked it.
    if (!url)
        return;
    // Quietly: the user has just been told that the new settings failed.
    m_session.Connected =
        ServerConnection::open(url, nullptr, ServerConnection::Quiet) == ServerConnection::Outcome::Connected;
}

} // namespace korvo::app
