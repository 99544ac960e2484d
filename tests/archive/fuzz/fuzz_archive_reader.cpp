// libFuzzer target for the .bck reader: any input must end in a clean result or a reported error,
// never in a crash, a leak, a hang, an unbounded allocation or a name outside the destination.
#include "archive/RestorePath.h"
#include "archive/TBackupFile.h"

#include <QBuffer>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

using namespace korvo::archive;

namespace {

void restoreInMemory(const QByteArray& input, bool fullPath)
{
    QBuffer buffer;
    buffer.setData(input);
    buffer.open(QIODevice::ReadOnly);
    TBackupFile backup;
    backup.setStream(&buffer);
    backup.setRestoreFullPath(fullPath);
    backup.setMaxRestoredSize(64 << 20);
    // Every name the reader accepts must stay below the destination.
    backup.setOnRestoreFile([](QString& name, quint32, bool&) {
        if (RestorePath::target(QStringLiteral("/fuzz/dest"), name, true).isEmpty())
            std::abort();
    });
    QList<ArchiveFile> files;
    const bool ok = backup.restoreToMemory(QStringLiteral(":STREAM"), files);
    if (ok != (backup.lastError() == NoError) || (!ok && !files.isEmpty()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    restoreInMemory(input, false);
    restoreInMemory(input, true);

    QBuffer buffer;
    buffer.setData(input);
    buffer.open(QIODevice::ReadOnly);
    TBackupFile backup;
    backup.setStream(&buffer);
    QStringList list;
    const auto info = backup.readArchiveInfo(QStringLiteral(":STREAM"), &list);
    if (!info && !list.isEmpty())
        std::abort();
    return 0;
}
