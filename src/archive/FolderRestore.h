#pragma once

#include "archive/ArchiveFormat.h"
#include "archive/BackupHandlers.h"
#include "archive/RestoreSink.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace korvo::archive {

// Restores into a folder. Each file is written to a temporary file beside its target; only when the
// whole archive has been read without error are the temporary files moved onto their targets. A
// damaged or hostile archive, or a stopped run, changes nothing in the folder.
class FolderRestore : public RestoreSink
{
public:
    FolderRestore(const QString& destination, RestoreMode mode, bool keepFolders,
                  RestoreFileHandler onRestoreFile, FileRestoredHandler onFileRestored);
    ~FolderRestore() override;

    bool begin(const QString& storedName, quint32 dosDate) override;
    void write(const char* data, qint64 size) override;
    void end() override;
    void commit() override;
    void rollback() override;
    QString currentName() const override { return m_currentTarget; }

private:
    struct Staged
    {
        QString temporary;
        QString target;
    };

    bool wanted(const QString& target, quint32 dosDate) const;
    void makeFolder(const QString& folder, bool confined);

    QString m_destination;
    RestoreMode m_mode;
    bool m_keepFolders;
    RestoreFileHandler m_onRestoreFile;
    FileRestoredHandler m_onFileRestored;

    std::unique_ptr<QTemporaryFile> m_current;
    QString m_currentTarget;
    quint32 m_currentDate = 0;
    std::vector<Staged> m_staged;
    // Targets staged in this run with their archived dates: a later entry of the same name sees them
    // as existing files, as it would if each file were written at once.
    QHash<QString, quint32> m_stagedDates;
    QStringList m_createdFolders;
};

} // namespace korvo::archive
