#pragma once

#include "exchange/ImportedQuestion.h"

#include <QDataStream>
#include <QTemporaryFile>

namespace korvo::exchange {

// Keeps the documents of the questions an import has made in a private temporary file until they may
// be written (the whole import is known to stay within its limit): memory holds one question (or one
// batch) at a time however large the import.
class ImportSpool
{
public:
    // False when no temporary file can be made.
    bool open();
    // Keeps the documents, web copies and texts of q; false when they cannot be written.
    bool append(const ImportedQuestion& q);
    // Goes back to the first question kept.
    bool rewind();
    // Reads the next question's documents, web copies and texts into q (its parameters, key, score
    // and time stay as they are); false when there is none or it cannot be read.
    bool readNext(ImportedQuestion& q);

    // What a question adds to the database: its documents, web copies and texts.
    static qint64 storedSize(const ImportedQuestion& q);

private:
    QTemporaryFile m_file;
    QDataStream m_stream;
};

} // namespace korvo::exchange
