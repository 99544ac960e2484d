#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvo::exchange {

// Whether a document that is about to be stored (a question or answer of a bank archive) will open
// again when it is shown, written out or typeset: a document that cannot is refused before it reaches
// the database. The one place that decides it.
class StoredDocumentCheck
{
public:
    // Nothing when the DOCX bytes open (no bytes count as no document); otherwise what is wrong, for
    // the user.
    static std::optional<QString> problem(const QByteArray& docx);
};

} // namespace korvo::exchange
