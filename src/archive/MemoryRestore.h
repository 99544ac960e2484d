#pragma once

#include "archive/ArchiveFile.h"
#include "archive/BackupHandlers.h"
#include "archive/RestoreSink.h"

#include <QList>

namespace korvo::archive {

// Restores into memory; every file is kept (restore modes compare with files on disk and do not
// apply here), the restore-file handler may still rename or veto.
class MemoryRestore : public RestoreSink
{
public:
    MemoryRestore(QList<ArchiveFile>& files, bool keepFolders, RestoreFileHandler onRestoreFile,
                  FileRestoredHandler onFileRestored);

    bool begin(const QString& storedName, quint32 dosDate) override;
    void write(const char* data, qint64 size) override;
    void end() override;
    void commit() override;
    void rollback() override;
    QString currentName() const override { return m_current.name; }

private:
    QList<ArchiveFile>& m_result;
    bool m_keepFolders;
    RestoreFileHandler m_onRestoreFile;
    FileRestoredHandler m_onFileRestored;
    QList<ArchiveFile> m_files;
    ArchiveFile m_current;
};

} // namespace korvo::archive
