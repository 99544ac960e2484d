#pragma once

#include <QString>

namespace korvo::archive {

// Thrown inside a run when it cannot go on; the run's public entry point turns it into the run's
// error number and detail. Never leaves the library.
struct ArchiveFailure
{
    int error;
    QString detail;
};

} // namespace korvo::archive
