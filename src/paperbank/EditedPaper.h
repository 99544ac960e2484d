#pragma once

#include "paperbank/PaperStore.h"

#include <QByteArray>
#include <array>
#include <optional>

namespace korvo::paperbank {

// A paper open in the paper editor: its three documents (the paper, "答案卷", "复习卷") and, for a
// paper typed in by hand, the values typed in with it (name, total score, number of questions,
// answering time, type). Three kinds:
//   - a new hand-entered paper, not stored yet: saving creates its record (AutoOrHand false) in the
//     folder it was started in, with its documents and values, in one transaction;
//   - a stored hand-entered paper: saving writes its documents and values;
//   - the typeset documents of a paper: saving writes the documents only.
// Saving always clears Changed and sets Modifytime from the database.
class EditedPaper
{
public:
    enum class Kind
    {
        NewHandEntered,
        HandEntered,
        TypesetResult,
    };
    enum Document
    {
        Content = 0,  // SJ_NR, "试卷"
        Answers = 1,  // SJ_DA, "答案卷"
        Combined = 2, // SJ_NRDA, "复习卷"
    };
    static constexpr int DocumentCount = 3;

    static constexpr double DefaultTotal = 100;
    static constexpr int DefaultQuestionCount = 0;
    static constexpr int DefaultTotalTime = 90;

    // A new paper of the given name and type in folderId; the three documents start as blank.
    static EditedPaper newHandEntered(int folderId, const QString& name, int typeId, const QByteArray& blank);
    // The stored paper as kind HandEntered or TypesetResult; nothing when it is gone. Throws DbError.
    static std::optional<EditedPaper> read(PaperStore& store, int paperId, Kind kind);

    Kind kind() const { return m_kind; }
    // Hand entry shows and saves the typed-in values; a typeset result does not.
    bool isHandEntry() const { return m_kind != Kind::TypesetResult; }
    // 0 until a new paper is saved.
    int paperId() const { return m_paperId; }
    int folderId() const { return m_folderId; }

    const QByteArray& document(Document which) const { return m_documents.at(which); }
    void setDocument(Document which, const QByteArray& docx) { m_documents.at(which) = docx; }

    const PaperStore::HandEnteredValues& values() const { return m_values; }
    void setValues(const PaperStore::HandEnteredValues& values) { m_values = values; }

    // Writes the paper back. A new paper becomes a stored hand-entered one when this succeeds, so a
    // second save updates it. Refusals: FolderMissing or HasSubFolders for a new paper, PaperMissing
    // for a stored one. Database failures throw DbError after the rollback.
    PaperStore::Outcome save(PaperStore& store);

private:
    Kind m_kind = Kind::NewHandEntered;
    int m_paperId = 0;
    int m_folderId = 0;
    std::array<QByteArray, DocumentCount> m_documents;
    PaperStore::HandEnteredValues m_values;
};

} // namespace korvo::paperbank
