/*
 * Lists this computer's IPv4 addresses from the interfaces that are up, each address once and
 * loopback addresses after the others. It then picks the first of them for automatic use and tells
 * the user when nothing was found.
 */
#include "app/LocalAddresses.h"

#include "app/Settings.h"
#include "ui/DialogService.h"

#include <QHostInfo>
#include <QNetworkInterface>

namespace korvo::app {

LocalAddressList LocalAddresses::detect()
{
    LocalAddressList result;
    QStringList loopback;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (!iface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            QStringList& list = ip.isLoopback() ? loopback : result.addresses;
            if (!list.contains(ip.toString()))
                list << ip.toString();
        }
    }
    result.addresses << loopback;
    result.hostName = QHostInfo::localHostName();
    if (result.addresses.isEmpty()) {
        ui::remind(QStringLiteral("IP地址为空！"));
        return result;
    }
    result.ok = true;
    return result;
}

QString LocalAddresses::autoDetect(const AddressDetector& detector)
{
    // A supplied detector replaces detect entirely, so detect's own reminder is skipped and only
    // the one below can appear.
    const LocalAddressList found = detector ? detector() : detect();
    if (found.ok && !found.addresses.isEmpty())
        return found.addresses.first();
    ui::remind(QStringLiteral("自动检测ip失败！"));
    return Settings::NoAddress;
}

} // namespace korvo::app
