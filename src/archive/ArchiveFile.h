#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace korvo::archive {

// A file restored into memory: its name below the destination (file name only, or the stored
// folders too with RestoreFullPath), its packed DOS date and its content.
struct ArchiveFile
{
    QString name;
    quint32 dosDate = 0;
    QByteArray data;
};

} // namespace korvo::archive
