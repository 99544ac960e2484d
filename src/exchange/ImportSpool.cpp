/*
 * Spools imported questions through a QDataStream over an auto-named temporary file: open first,
 * then append each question, rewind, then readNext them back in the same order. Only the seven
 * document and text fields go through the stream.
 */
#include "exchange/ImportSpool.h"

#include <QDir>

namespace korvo::exchange {

bool ImportSpool::open()
{
    m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/korvo-import-XXXXXX"));
    if (!m_file.open())
        return false;
    m_stream.setDevice(&m_file);
    m_stream.setVersion(QDataStream::Qt_6_4);
    return true;
}

bool ImportSpool::append(const ImportedQuestion& q)
{
    m_stream << q.questionDocx << q.answerDocx << q.questionWeb << q.answerWeb << q.nrText << q.questionPlain
             << q.answerPlain;
    return m_stream.status() == QDataStream::Ok;
}

bool ImportSpool::rewind()
{
    // The stream's error status sticks until reset, so rewinding clears it before anything is read
    // again.
    m_stream.resetStatus();
    return m_file.flush() && m_file.seek(0);
}

bool ImportSpool::readNext(ImportedQuestion& q)
{
    m_stream >> q.questionDocx >> q.answerDocx >> q.questionWeb >> q.answerWeb >> q.nrText >>
        q.questionPlain >> q.answerPlain;
    return m_stream.status() == QDataStream::Ok;
}

qint64 ImportSpool::storedSize(const ImportedQuestion& q)
{
    // QByteArray sizes count bytes and QString sizes count 16-bit QChars, e.g. four 1000-byte
    // arrays and 300 characters give 4000 + 600 = 4600.
    return q.questionDocx.size() + q.answerDocx.size() + q.questionWeb.size() + q.answerWeb.size() +
           (q.nrText.size() + q.questionPlain.size() + q.answerPlain.size()) * qint64(sizeof(QChar));
}

} // namespace korvo::exchange
