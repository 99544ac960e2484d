#pragma once

#include "app/ConnectionTarget.h"
#include "app/Dialer.h"
#include "app/LocalAddresses.h"
#include "app/ServerSettings.h"

#include <functional>

namespace korvo::app {

class Settings;
struct SessionState;

// What the server settings window shows when it opens.
struct ServerSettingsView
{
    bool remoteAccess = false;
    QStringList connList; // phone-book entries, or the dialer's status text alone
    int connListRow = -1;
    ServerSettings stored;
    QStringList localAddresses;
    int localAddressRow = -1; // the session's exam address, when listed
};

// The saved details of a phone-book entry, for its labels.
struct DialEntryDetails
{
    bool credentials = false;
    QString user;
    QString password;
    std::optional<QString> phone;
};

// What the user entered in the server settings window.
struct ServerSettingsInput
{
    QString server;
    bool ntLogin = false;
    QString login;
    QString password;
    bool requireTls = false;
    QString webServerIP;
    QString watchServerIP;
    bool dialUp = false;
    QString dialUpEntry; // the selected phone-book entry; empty when none is selected
    bool autoCheckIP = true;
    QString localIP; // the selected address; empty when none is selected
};

// The logic of the server settings window: what it shows, and what its OK button checks, writes and
// connects.
class ServerSettingsEditor
{
public:
    ServerSettingsEditor(SessionState& session, Settings& settings);

    void setAddressDetector(AddressDetector detector) { m_detect = std::move(detector); }
    void setTarget(ConnectionTarget target) { m_target = std::move(target); }
    void setDialWaitMs(int ms) { m_dialWaitMs = ms; }
    Dialer& dialer() { return *m_dialer; }

    ServerSettingsView activate();
    // The database that input names.
    std::optional<db::DbUrl> targetFor(const ServerSettingsInput& input) const;
    // Makes entry the one to dial and reads its saved details.
    DialEntryDetails selectEntry(const QString& entry);

    struct Result
    {
        bool accepted = false;      // connected and saved: the window closes
        bool dialUpCleared = false; // automatic dialling was switched off for want of an entry
    };
    // The OK button. busy(true) is called just before connecting and busy(false) right after, so the
    // window can show that it waits. A failed attempt reopens the connection that worked before it.
    Result accept(const ServerSettingsInput& input, const std::function<void(bool)>& busy = {});

    static inline const QString NoEntryMessage = QStringLiteral("没有选定拨号连接，不能设置自动拨号。");
    static inline const QString DialFailedMessage = QStringLiteral("自动拨号失败！");
    static inline const QString NoAddressMessage = QStringLiteral("没有指定IP");
    static inline const QString LoginFailedMessage = QStringLiteral("数据库服务器登录错误！");
    static inline const QString SaveFailedMessage = QStringLiteral("设置无法保存到文件：");
    static inline const QString DetectFailedMessage = QStringLiteral("获取本地计算机名称和IP失败！");

private:
    void restorePrevious();

    SessionState& m_session;
    Settings& m_settings;
    std::shared_ptr<Dialer> m_dialer;
    AddressDetector m_detect = LocalAddresses::detect;
    ConnectionTarget m_target;
    int m_dialWaitMs = Dialer::DefaultWaitMs;
};

} // namespace korvo::app
