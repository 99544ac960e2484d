/*
 * Stages each restored file in a temporary file in its target's folder and moves all of them onto
 * their targets only in commit(). For each file, begin() picks the target, applies the restore
 * mode and handler, makes folders and opens the temporary file. write() appends, and end() runs
 * the restored handler, sets permissions and date, closes the file and records the staged pair.
 * rollback(), also run by the destructor, removes the current and staged temporary files and the
 * folders this run made.
 */
#include "archive/FolderRestore.h"

#include "archive/ArchiveFailure.h"
#include "archive/DosDateTime.h"
#include "archive/RestorePath.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace korvo::archive {

namespace {

// The temporary file sits in the target's own folder, so the later rename(2) stays on one file
// system.
const QString kTemporaryTemplate = QStringLiteral("/.korvo-restore-XXXXXX");

// rename(2) replaces an existing target in one step; QFile::rename() refuses to.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

FolderRestore::FolderRestore(const QString& destination, RestoreMode mode, bool keepFolders,
                             RestoreFileHandler onRestoreFile, FileRestoredHandler onFileRestored)
    : m_destination(QDir::cleanPath(QDir(destination).absolutePath())), m_mode(mode),
      m_keepFolders(keepFolders), m_onRestoreFile(std::move(onRestoreFile)),
      m_onFileRestored(std::move(onFileRestored))
{
}

FolderRestore::~FolderRestore()
{
    rollback();
}

bool FolderRestore::wanted(const QString& target, quint32 dosDate) const
{
    bool exists = false;
    quint32 age = 0;
    // A target staged earlier in this run wins over the file on disk, so a repeated entry compares
    // with the earlier entry's date.
    if (const auto staged = m_stagedDates.constFind(target); staged != m_stagedDates.cend()) {
        exists = true;
        age = staged.value();
    } else {
        const QFileInfo info(target);
        exists = info.exists();
        age = exists ? DosDateTime::pack(info.lastModified()) : 0;
    }
    switch (m_mode) {
    case RestoreMode::rmAll:
        return true;
    case RestoreMode::rmNoOverwrite:
        return !exists;
    case RestoreMode::rmNewer:
        // Packed dates compare as plain numbers because the date is in the high word: a file on
        // disk packed before the archived date gets restored.
        return !exists || age < dosDate;
    case RestoreMode::rmExisting:
        return exists;
    case RestoreMode::rmExistingNewer:
        return exists && age < dosDate;
    }
    // Reached only for a value outside the listed modes, which restores nothing.
    return false;
}

void FolderRestore::makeFolder(const QString& folder, bool confined)
{
    QStringList missing;
    // Collects the missing ancestors outermost first. Example: with /dest existing, /dest/a/b
    // gives [/dest/a, /dest/a/b], which rollback removes in reverse.
    for (QString f = folder; !f.isEmpty() && !QFileInfo::exists(f);) {
        missing.prepend(f);
        const QString parent = QFileInfo(f).absolutePath();
        // The root's parent is itself, which ends the walk.
        if (parent == f)
            break;
        f = parent;
    }
    if (!QDir().mkpath(folder))
        throw ArchiveFailure{CannotReadFile, QStringLiteral("cannot create the folder %1").arg(folder)};
    m_createdFolders << missing;
    if (!confined)
        return;
    // A folder of the destination may be a link to somewhere else: where the file really lands counts.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realDestination = QFileInfo(m_destination).canonicalFilePath();
    // An empty canonical path means the folder could not be resolved, which is refused like an
    // escape.
    if (realFolder.isEmpty() || !RestorePath::isInside(realDestination, realFolder))
        throw ArchiveFailure{UnsafeEntryName,
                             QStringLiteral("%1 leads outside the destination folder").arg(folder)};
}

bool FolderRestore::begin(const QString& storedName, quint32 dosDate)
{
    const QString target = RestorePath::target(m_destination, storedName, m_keepFolders);
    // An unsafe name fails the whole run rather than skipping just that entry.
    if (target.isEmpty())
        throw ArchiveFailure{UnsafeEntryName, QStringLiteral("unsafe file name \"%1\"").arg(storedName)};

    bool doRestore = wanted(target, dosDate);
    QString name = target;
    if (m_onRestoreFile)
        m_onRestoreFile(name, dosDate, doRestore);
    if (!doRestore)
        return false;
    // A name the handler chose is the caller's decision; only the archive's own names are confined.
    const bool confined = name == target;
    if (!confined)
        name = QDir::cleanPath(QDir(m_destination).absoluteFilePath(name));

    // Found now rather than when the files are put in place, so that nothing has been replaced yet.
    if (QFileInfo(name).isDir())
        throw ArchiveFailure{OverwritingFailed, QStringLiteral("%1 is a folder").arg(name)};
    makeFolder(QFileInfo(name).absolutePath(), confined);
    auto file = std::make_unique<QTemporaryFile>(QFileInfo(name).absolutePath() + kTemporaryTemplate);
    // Kept on close so commit() can rename it; removing it is left to rollback().
    file->setAutoRemove(false);
    if (!file->open())
        throw ArchiveFailure{CannotReadFile,
                             QStringLiteral("cannot create %1: %2").arg(name, file->errorString())};
    m_current = std::move(file);
    m_currentTarget = name;
    m_currentDate = dosDate;
    return true;
}

void FolderRestore::write(const char* data, qint64 size)
{
    if (m_current->write(data, size) != size)
        throw ArchiveFailure{
            OverwritingFailed,
            QStringLiteral("cannot write %1: %2").arg(m_currentTarget, m_current->errorString())};
}

void FolderRestore::end()
{
    if (m_onFileRestored) {
        // Flushed and rewound so the handler reads every byte written so far from the start.
        m_current->flush();
        m_current->seek(0);
        m_onFileRestored(m_currentTarget, *m_current);
    }
    if (!m_current->flush())
        throw ArchiveFailure{
            OverwritingFailed,
            QStringLiteral("cannot write %1: %2").arg(m_currentTarget, m_current->errorString())};
    // Temporary files are private to their owner; a restored file gets the usual permissions.
    m_current->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                              QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QDateTime date = DosDateTime::unpack(m_currentDate);
    if (date.isValid())
        m_current->setFileTime(date, QFileDevice::FileModificationTime);
    m_current->close();
    // The temporary file's name remains available after close and is what commit() renames.
    m_staged.push_back({m_current->fileName(), m_currentTarget});
    m_stagedDates.insert(m_currentTarget, m_currentDate);
    m_current.reset();
}

void FolderRestore::commit()
{
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        if (!replaceFile(m_staged[i].temporary, m_staged[i].target)) {
            const QString target = m_staged[i].target;
            // Entries before i are already in place and are dropped, so the destructor's rollback
            // deletes only the temporary files not yet moved.
            m_staged.erase(m_staged.begin(), m_staged.begin() + qsizetype(i));
            throw ArchiveFailure{OverwritingFailed, QStringLiteral("cannot replace %1").arg(target)};
        }
    }
    // Cleared so that a later rollback() removes neither the placed files nor their folders.
    m_staged.clear();
    m_stagedDates.clear();
    m_createdFolders.clear();
}

void FolderRestore::rollback()
{
    if (m_current) {
        m_current->remove();
        m_current.reset();
    }
    for (const Staged& staged : m_staged)
        QFile::remove(staged.temporary);
    m_staged.clear();
    m_stagedDates.clear();
    // Folders made for this run go again, innermost first; rmdir() leaves any that are not empty.
    for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it)
        QDir().rmdir(*it);
    m_createdFolders.clear();
}

} // namespace korvo::archive
