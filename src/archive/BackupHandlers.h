#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

namespace korvo::archive {

// The events of a backup or restore run. Each handler is optional; the library never shows a dialog
// itself, the window that owns the run does.

// Progress of the run: the file being worked on and the percentage of the archive's total size.
// Setting `proceed` to false stops the run.
using ProgressHandler = std::function<void(const QString& fileName, int percent, bool& proceed)>;
// The run needs volume `diskId` (2 and up). Setting `proceed` to false ends the run. For a stream
// archive the handler supplies the volume by replacing the component's stream. Without a handler a
// restore never reads a further volume: an archive that goes on in one fails.
using NeedDiskHandler = std::function<void(quint16 diskId, bool& proceed)>;
// Before a file is restored: may rename the target (a relative name is taken below the destination)
// or veto the restore. `archivedDate` is the packed DOS date kept in the archive.
using RestoreFileHandler = std::function<void(QString& fileName, quint32 archivedDate, bool& doRestore)>;
// A file has been written completely, before it is closed; `stream` holds its content.
using FileRestoredHandler = std::function<void(const QString& fileName, QIODevice& stream)>;
// A run ended with an error number and its text.
using ErrorHandler = std::function<void(int error, const QString& text)>;

} // namespace korvo::archive
