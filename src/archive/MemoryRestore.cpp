/*
 * Collects restored files in a private list and hands them to the caller's list only in commit(),
 * so a failed run leaves that list as it was. begin() checks the name by the same rules as a
 * folder restore and lets the handler rename or veto. end() shows the handler a read-only buffer
 * over the bytes before storing the file.
 */
#include "archive/MemoryRestore.h"

#include "archive/ArchiveFailure.h"
#include "archive/ArchiveFormat.h"
#include "archive/RestorePath.h"

#include <QBuffer>

namespace korvo::archive {

// Only a reference is kept, so the caller's list must outlive this object.
MemoryRestore::MemoryRestore(QList<ArchiveFile>& files, bool keepFolders, RestoreFileHandler onRestoreFile,
                             FileRestoredHandler onFileRestored)
    : m_result(files), m_keepFolders(keepFolders), m_onRestoreFile(std::move(onRestoreFile)),
      m_onFileRestored(std::move(onFileRestored))
{
}

bool MemoryRestore::begin(const QString& storedName, quint32 dosDate)
{
    // The same names are refused as on disk: callers may well write these files out later.
    QString name = RestorePath::relative(storedName, m_keepFolders);
    if (name.isEmpty())
        throw ArchiveFailure{UnsafeEntryName, QStringLiteral("unsafe file name \"%1\"").arg(storedName)};
    bool doRestore = true;
    if (m_onRestoreFile)
        m_onRestoreFile(name, dosDate, doRestore);
    if (!doRestore)
        return false;
    // A name the handler changed is kept as given, without a second check.
    m_current = ArchiveFile{name, dosDate, {}};
    return true;
}

void MemoryRestore::write(const char* data, qint64 size)
{
    m_current.data.append(data, size);
}

void MemoryRestore::end()
{
    if (m_onFileRestored) {
        QBuffer buffer(&m_current.data);
        buffer.open(QIODevice::ReadOnly);
        m_onFileRestored(m_current.name, buffer);
    }
    m_files.append(std::move(m_current));
    // Reset so that currentName() is empty between files.
    m_current = {};
}

void MemoryRestore::commit()
{
    // Replaces what the caller's list held rather than appending to it.
    m_result = std::move(m_files);
    m_files.clear();
}

void MemoryRestore::rollback()
{
    m_files.clear();
    m_current = {};
}

} // namespace korvo::archive
