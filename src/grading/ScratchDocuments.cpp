/*
 * Keeps four temporary word-processor files for a script window, created at construction and
 * deleted by the destructor. Each name is reserved by writing an empty document into it at once. A
 * name that cannot be made or written is cleared; isValid() then reports false, and write() on
 * that kind returns false.
 */
#include "grading/ScratchDocuments.h"

#include "app/TempFiles.h"
#include "word/DocxPackage.h"

#include <QFile>

namespace korvo::grading {

ScratchDocuments::ScratchDocuments(const QString& prefix, const QString& dir)
{
    for (int k = 0; k < KindCount; ++k) {
        m_paths[k] = app::TempFiles::uniqueFile(prefix, QStringLiteral(".DOC"), dir);
        // Reserve the name at once, so that the next one cannot be the same.
        if (!m_paths[k].isEmpty() && !write(Kind(k), emptyDocument()))
            m_paths[k].clear();
    }
}

ScratchDocuments::~ScratchDocuments()
{
    remove();
}

bool ScratchDocuments::isValid() const
{
    for (const QString& p : m_paths)
        if (p.isEmpty())
            return false;
    return true;
}

QByteArray ScratchDocuments::emptyDocument()
{
    return word::DocxPackage::createEmpty().toBytes();
}

bool ScratchDocuments::write(Kind kind, const QByteArray& docx) const
{
    const QString& path = m_paths[kind];
    if (path.isEmpty())
        return false;
    return writePrivate(path, docx.isEmpty() ? emptyDocument() : docx);
}

bool ScratchDocuments::writePrivate(const QString& path, const QByteArray& bytes)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    // The permissions passed to open apply when the file is created; setPermissions also narrows a
    // file that already existed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        return false;
    file.setPermissions(ownerOnly);
    // Success requires that every byte is written and that the flush succeeds.
    return file.write(bytes) == bytes.size() && file.flush();
}

QByteArray ScratchDocuments::read(Kind kind) const
{
    QFile file(m_paths[kind]);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ScratchDocuments::remove() const
{
    for (const QString& p : m_paths)
        if (!p.isEmpty())
            QFile::remove(p);
}

} // namespace korvo::grading
