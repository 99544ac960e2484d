#pragma once

#include <QStringList>
#include <QTextStream>

namespace korvo::ctl {

enum ExitCode
{
    Success = 0,
    Stopped = 1, // the work stopped on a message (import), or the operation refused (add-user)
    Failure = 2, // bad arguments, unreachable server, refused database
};

// Runs one korvoctl command (args without the program name). Results go to out, each error as one line
// to err. Passwords given as "-" are read from in, or from standard input when it is null.
int run(const QStringList& args, QTextStream& out, QTextStream& err, QTextStream* in = nullptr);

} // namespace korvo::ctl
