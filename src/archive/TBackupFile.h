#pragma once

#include "archive/ArchiveFile.h"
#include "archive/ArchiveFormat.h"
#include "archive/ArchiveInfo.h"
#include "archive/BackupHandlers.h"
#include "archive/BackupItem.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvo::archive {

class ArchiveInput;
class ArchiveOutput;
class ChunkDeflater;
class ChunkInflater;
class RestoreSink;

// The archive component: packs files into a .bck archive (optionally in several volumes) and
// unpacks such an archive into a folder or into memory. Archives are streamed chunk by chunk: no
// file is ever held whole in memory unless it is restored into memory.
//
// Archives from outside are untrusted: every length is checked against the data and the format's
// limits, a chunk may not inflate past its size, names may not lead out of the destination, and a
// restore that fails leaves the destination as it was.
//
// The archive name ":STREAM" reads from, or writes to, stream() instead of a file.
class TBackupFile
{
public:
    TBackupFile();
    ~TBackupFile();
    TBackupFile(const TBackupFile&) = delete;
    TBackupFile& operator=(const TBackupFile&) = delete;

    static QString version() { return QString::fromLatin1(format::kVersion); }

    QString backupTitle() const { return m_backupTitle; }
    void setBackupTitle(const QString& title) { m_backupTitle = title; }
    BackupMode backupMode() const { return m_backupMode; }
    // bmIncremental also sets SetArchiveFlag.
    void setBackupMode(BackupMode mode);
    CompressionLevel compressionLevel() const { return m_compressionLevel; }
    void setCompressionLevel(CompressionLevel level) { m_compressionLevel = level; }
    RestoreMode restoreMode() const { return m_restoreMode; }
    void setRestoreMode(RestoreMode mode) { m_restoreMode = mode; }
    // Volume size limit in bytes; 0 writes one volume.
    qint32 maxSize() const { return m_maxSize; }
    void setMaxSize(qint32 bytes) { m_maxSize = bytes; }
    bool setArchiveFlag() const { return m_setArchiveFlag; }
    void setSetArchiveFlag(bool on) { m_setArchiveFlag = on; }
    bool restoreFullPath() const { return m_restoreFullPath; }
    void setRestoreFullPath(bool on) { m_restoreFullPath = on; }
    bool saveFileId() const { return m_saveFileId; }
    void setSaveFileId(bool on) { m_saveFileId = on; }

    // Limits for reading archives: how many entries, and how many bytes restored in all (callers that
    // restore into memory should set the latter to what they can hold).
    int maxEntries() const { return m_maxEntries; }
    void setMaxEntries(int entries) { m_maxEntries = entries; }
    qint64 maxRestoredSize() const { return m_maxRestoredSize; }
    void setMaxRestoredSize(qint64 bytes) { m_maxRestoredSize = bytes; }

    QIODevice* stream() const { return m_stream; }
    void setStream(QIODevice* stream) { m_stream = stream; }

    void setOnProgress(ProgressHandler handler) { m_onProgress = std::move(handler); }
    void setOnNeedDisk(NeedDiskHandler handler) { m_onNeedDisk = std::move(handler); }
    void setOnRestoreFile(RestoreFileHandler handler) { m_onRestoreFile = std::move(handler); }
    void setOnFileRestored(FileRestoredHandler handler) { m_onFileRestored = std::move(handler); }
    void setOnError(ErrorHandler handler) { m_onError = std::move(handler); }

    // Archives the files matching `fileMasks` (see FileListBuilder). True when the archive was
    // completed; a failed or stopped run leaves no archive behind (and an older one untouched).
    bool backup(const QStringList& fileMasks, const QString& archiveName);
    // Archives the given files and in-memory contents in this order.
    bool backupItems(const QList<BackupItem>& items, const QString& archiveName);

    // Restores into `destination` (the current folder when empty) according to restoreMode(). True
    // when no error occurred and no handler stopped the run; otherwise nothing has been written.
    // A missing archive gives false without reporting an error.
    bool restore(const QString& archiveName, const QString& destination);
    // Restores every file (the file list excepted) into `files`.
    bool restoreToMemory(const QString& archiveName, QList<ArchiveFile>& files);

    // Reads the header; when `fileList` is given and the archive starts with a file list, its lines
    // ("path<TAB>date=size") are loaded into it.
    std::optional<ArchiveInfo> readArchiveInfo(const QString& archiveName, QStringList* fileList = nullptr);

    // The error of the last run: a BackupError number, its text, and what exactly went wrong.
    int lastError() const { return m_error; }
    QString lastErrorText() const { return backupErrorText(m_error); }
    QString errorDetail() const { return m_errorDetail; }

private:
    using ChunkWriter = std::function<bool(const char* data, int size)>;

    void startRun();
    void fail(int error, const QString& detail);
    void reportError();
    bool reportProgress(const QString& fileName, qint64 done, qint64 total);
    std::function<bool(quint16)> diskRequest();

    bool writeSegment(ArchiveOutput& out, QIODevice& source, ChunkDeflater& deflater, bool freshVolume,
                      const QString& name, qint64& done, qint64 total);
    bool restoreInto(const QString& archiveName, RestoreSink& sink);
    void readEntries(ArchiveInput& in, RestoreSink& sink, qint64 total);
    ArchiveInfo readHeader(ArchiveInput& in);
    bool decodeSegment(ArchiveInput& in, const ChunkWriter* write);

    QString m_backupTitle;
    BackupMode m_backupMode = BackupMode::bmAll;
    CompressionLevel m_compressionLevel = CompressionLevel::clDefault;
    RestoreMode m_restoreMode = RestoreMode::rmAll;
    qint32 m_maxSize = 0;
    bool m_setArchiveFlag = false;
    bool m_restoreFullPath = false;
    bool m_saveFileId = false;
    int m_maxEntries = 100000;
    qint64 m_maxRestoredSize = qint64(16) << 30;

    QPointer<QIODevice> m_stream;
    ProgressHandler m_onProgress;
    NeedDiskHandler m_onNeedDisk;
    RestoreFileHandler m_onRestoreFile;
    FileRestoredHandler m_onFileRestored;
    ErrorHandler m_onError;

    int m_error = NoError;
    QString m_errorDetail;
    bool m_stopped = false;
    QByteArray m_plain;
    QByteArray m_packed;
    std::unique_ptr<ChunkInflater> m_inflater;
};

} // namespace korvo::archive
