/*
 * Makes, writes and deletes the pair of scratch documents an exam window uses. make() picks two
 * unique names in one folder, and writePrivate() writes bytes with owner-only read and write
 * permissions. resetAnswerFile() uses writePrivate() to put an empty document in place of the
 * answer file, and remove() deletes whichever names are set.
 */
#include "exams/ExamScratchFiles.h"

#include "app/TempFiles.h"
#include "word/DocxPackage.h"

#include <QFile>

namespace korvo::exams {

ExamScratchFiles ExamScratchFiles::make(const QString& dir)
{
    ExamScratchFiles files;
    files.questionFile = app::TempFiles::uniqueFile(Prefix, QStringLiteral(".DOC"), dir);
    files.answerFile = app::TempFiles::uniqueFile(Prefix, QStringLiteral(".DOC"), dir);
    // Two equal names would make both documents one file; clearing the answer name leaves
    // isValid() false.
    if (files.answerFile == files.questionFile)
        files.answerFile.clear();
    return files;
}

bool ExamScratchFiles::writePrivate(const QString& path, const QByteArray& bytes)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        return false;
    // A file that was there already keeps its mode unless told.
    file.setPermissions(ownerOnly);
    // A short write or a failed flush counts as a failure, just as a failed open does.
    return file.write(bytes) == bytes.size() && file.flush();
}

QByteArray ExamScratchFiles::emptyDocument()
{
    return word::DocxPackage::createEmpty().toBytes();
}

bool ExamScratchFiles::resetAnswerFile() const
{
    QFile::remove(answerFile);
    return writePrivate(answerFile, emptyDocument());
}

void ExamScratchFiles::remove() const
{
    if (!questionFile.isEmpty())
        QFile::remove(questionFile);
    if (!answerFile.isEmpty())
        QFile::remove(answerFile);
}

} // namespace korvo::exams
