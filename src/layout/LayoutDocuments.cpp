/*
 * Supplies the two small layout documents, preferring the copies in a data folder and falling back
 * to the program's resources. A copy that is missing is created from the resource when allowed. A
 * copy that cannot be parsed as a document is ignored in favour of the program's own.
 */
#include "layout/LayoutDocuments.h"

#include "word/DocxPackage.h"
#include "word/WordError.h"

#include <QDir>
#include <QFile>

namespace korvo::layout {

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray programOwn(const QString& name)
{
    // Reads from the Qt resource tree. A missing resource gives empty bytes.
    return readFile(QStringLiteral(":/layout/") + name);
}

bool readable(const QByteArray& docx)
{
    try {
        // The parsed package is discarded; only whether parsing succeeds matters.
        word::DocxPackage::fromBytes(docx);
        return true;
    } catch (const word::WordError&) {
        return false;
    }
}

QByteArray fromFolder(const QString& dataDir, const QString& name, bool copyMissing)
{
    const QByteArray own = programOwn(name);
    if (dataDir.isEmpty())
        return own;
    const QString path = QDir(dataDir).filePath(name);
    if (!QFile::exists(path)) {
        // A folder that cannot take the copy only means the program's own is used.
        QFile copy(path);
        // A folder that cannot be written to is ignored; the copy is attempted again on the next
        // load.
        if (copyMissing && copy.open(QIODevice::WriteOnly))
            copy.write(own);
        return own;
    }
    const QByteArray local = readFile(path);
    // An unreadable or empty file falls back to the program's own bytes.
    return readable(local) ? local : own;
}

} // namespace

LayoutDocuments LayoutDocuments::load(const QString& dataDir, bool copyMissing)
{
    return {fromFolder(dataDir, ScoreBoxFile, copyMissing),
            fromFolder(dataDir, MissingQuestionFile, copyMissing)};
}

LayoutDocuments LayoutDocuments::builtIn()
{
    // An empty folder makes fromFolder return the resources without touching the disk.
    return load({});
}

} // namespace korvo::layout
