#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvo::app {

// Remote access (dial-up) used before connecting, when the computer reaches the network that way.
class Dialer
{
public:
    virtual ~Dialer() = default;

    // Connection states: progress states are below FinalState; error codes and the final connected and
    // disconnected states are at FinalState or above.
    static constexpr int FinalState = 600;
    static constexpr int Connected = 8192;
    static constexpr int Disconnected = 8193;
    // How long a dial-up may take to reach a final state before it is given up, in milliseconds.
    static constexpr int DefaultWaitMs = 60000;

    virtual bool isAvailable() const = 0;
    // Why remote access is not available (shown in place of the phone book).
    virtual QString statusText() const = 0;
    virtual QStringList phoneBookEntries() = 0;
    virtual void setEntry(const QString& name) = 0;
    virtual QString entry() const = 0;
    // The current entry's saved user name and password; false when they cannot be read.
    virtual bool savedCredentials(QString* user, QString* password) = 0;
    // The current entry's phone number, when its properties can be read.
    virtual std::optional<QString> phoneNumber() = 0;
    // Dials the current entry; non-zero on failure.
    virtual int dial() = 0;
    virtual QStringList activeConnections() = 0;
    virtual int connectionState() = 0;

    // The dialer of this platform.
    static std::shared_ptr<Dialer> createDefault();
};

// Lets events run until the dialer reaches a final state or waitMs have passed. Returns whether a final
// state was reached.
bool waitForFinalState(Dialer& dialer, int waitMs = Dialer::DefaultWaitMs);

// Linux has no remote-access phone book: networks are brought up by the system, so nothing is dialled.
class NoDialer final : public Dialer
{
public:
    bool isAvailable() const override { return false; }
    QString statusText() const override { return QStringLiteral("远程访问不可用"); }
    QStringList phoneBookEntries() override { return {}; }
    void setEntry(const QString& name) override { m_entry = name; }
    QString entry() const override { return m_entry; }
    bool savedCredentials(QString*, QString*) override { return false; }
    std::optional<QString> phoneNumber() override { return std::nullopt; }
    int dial() override { return 1; }
    QStringList activeConnections() override { return {}; }
    int connectionState() override { return Disconnected; }

private:
    QString m_entry;
};

} // namespace korvo::app
