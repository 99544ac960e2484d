#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace korvo::app {

struct LocalAddressList
{
    bool ok = false;
    QStringList addresses; // dotted IPv4, loopback last
    QString hostName;
};

// Finds this computer's addresses; replaceable so that tests can play a computer without a network.
using AddressDetector = std::function<LocalAddressList()>;

// This computer's IPv4 addresses and name.
class LocalAddresses
{
public:
    // The IPv4 addresses of the interfaces that are up, real ones first and loopback last, and the host
    // name. Says "IP地址为空！" and fails when there is none.
    static LocalAddressList detect();

    // The address used in exams when it is detected automatically: the first detected one, or
    // "0.0.0.0" after saying "自动检测ip失败！".
    static QString autoDetect(const AddressDetector& detector);
};

} // namespace korvo::app
