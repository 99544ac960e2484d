#pragma once

#include "app/ConnectionTarget.h"
#include "app/Dialer.h"
#include "app/EmbeddedDatabaseSetup.h"
#include "app/LocalAddresses.h"

namespace korvo::app {

class Settings;
struct SessionState;

// Loads the connection settings into the session and opens the shared connection, once, when the login
// window is created.
class SettingsLoader
{
public:
    SettingsLoader(SessionState& session, Settings& settings);

    void setAddressDetector(AddressDetector detector) { m_detect = std::move(detector); }
    void setTarget(ConnectionTarget target) { m_target = std::move(target); }
    void setDialWaitMs(int ms) { m_dialWaitMs = ms; }
    // Shows a wait message while the embedded database is created.
    void setWaitRunner(EmbeddedDatabaseSetup::WaitRunner runner) { m_wait = std::move(runner); }

    // On the first start writes the defaults and connects with them. Otherwise reads the settings (a
    // missing value takes its default), dials when asked to, determines this computer's exam address and
    // connects. When the settings name an SQLite file that is not there, offers to create the embedded
    // database first. Failures are said in messages; the session's Connected tells the result.
    void run();

    static inline const QString LoginFailedMessage =
        QStringLiteral("数据库服务器登录错误！,请按“设置”按钮进行正确设置。");
    static inline const QString DialFailedMessage = QStringLiteral("自动拨号失败！");

private:
    SessionState& m_session;
    Settings& m_settings;
    AddressDetector m_detect = LocalAddresses::detect;
    ConnectionTarget m_target;
    int m_dialWaitMs = Dialer::DefaultWaitMs;
    EmbeddedDatabaseSetup::WaitRunner m_wait;
};

} // namespace korvo::app
