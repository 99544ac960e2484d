/*
 * Fake app::Dialer for dial-up tests. Its public fields script what it reports and record what it
 * is asked: setEntry stores the chosen name in current, dial appends current to dialled and
 * returns dialResult, and activeConnections and connectionState return active and state.
 * isAvailable always returns true.
 */
#pragma once

#include "app/Dialer.h"

namespace korvo::test {

// A remote-access service with a phone book, for the dial-up paths.
class FakeDialer final : public app::Dialer
{
public:
    QStringList entries{QStringLiteral("单位拨号"), QStringLiteral("备用线路")};
    QStringList active;
    int dialResult = 0;
    int state = Connected;
    QStringList dialled;
    QString current;

    bool isAvailable() const override { return true; }
    QString statusText() const override { return {}; }
    QStringList phoneBookEntries() override { return entries; }
    void setEntry(const QString& name) override { current = name; }
    QString entry() const override { return current; }
    // Always succeeds, with a user name built from the current entry so a test can tell which
    // entry the credentials came from.
    bool savedCredentials(QString* user, QString* password) override
    {
        *user = QStringLiteral("dialer-") + current;
        *password = QStringLiteral("secret");
        return true;
    }
    std::optional<QString> phoneNumber() override { return QStringLiteral("95555"); }
    int dial() override
    {
        dialled << current;
        return dialResult;
    }
    QStringList activeConnections() override { return active; }
    int connectionState() override { return state; }
};

} // namespace korvo::test
