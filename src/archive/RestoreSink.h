#pragma once

#include <QString>
#include <QtGlobal>

namespace korvo::archive {

// Where a restore run puts the files it decodes. Nothing is final before commit(): a run that fails
// or is stopped calls rollback() and leaves no trace. Failures throw ArchiveFailure.
class RestoreSink
{
public:
    virtual ~RestoreSink() = default;

    // Whether the entry stored under `storedName` is to be written; if so it becomes current.
    virtual bool begin(const QString& storedName, quint32 dosDate) = 0;
    virtual void write(const char* data, qint64 size) = 0;
    // The current entry is complete.
    virtual void end() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // The name of the current entry, for progress.
    virtual QString currentName() const = 0;
};

} // namespace korvo::archive
