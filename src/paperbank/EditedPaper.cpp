/*
 * Builds, loads and saves the paper held by the editor. newHandEntered starts an unstored paper
 * with the default values and the same blank document in all three slots. read assembles a paper
 * from the store's record and documents. save chooses by kind between creating the record and
 * writing the documents, with or without the typed-in values, and it moves a new paper to
 * HandEntered once the store has created it.
 */
#include "paperbank/EditedPaper.h"

namespace korvo::paperbank {

EditedPaper EditedPaper::newHandEntered(int folderId, const QString& name, int typeId,
                                        const QByteArray& blank)
{
    EditedPaper paper;
    paper.m_kind = Kind::NewHandEntered;
    paper.m_folderId = folderId;
    paper.m_documents = {blank, blank, blank};
    paper.m_values.name = name;
    paper.m_values.typeId = typeId;
    paper.m_values.total = DefaultTotal;
    paper.m_values.questionCount = DefaultQuestionCount;
    paper.m_values.totalTime = DefaultTotalTime;
    return paper;
}

std::optional<EditedPaper> EditedPaper::read(PaperStore& store, int paperId, Kind kind)
{
    const std::optional<PaperRecord> record = store.read(paperId);
    if (!record)
        return std::nullopt;
    const std::optional<PaperStore::Documents> documents = store.documents(paperId);
    // When either the record or the documents cannot be read, nothing is returned, so a paper is
    // never half loaded.
    if (!documents)
        return std::nullopt;
    EditedPaper paper;
    // A request to read as NewHandEntered still yields HandEntered, because a paper read by id is
    // already stored.
    paper.m_kind = kind == Kind::NewHandEntered ? Kind::HandEntered : kind;
    paper.m_paperId = paperId;
    paper.m_folderId = record->folderId;
    paper.m_documents = {documents->content, documents->answers, documents->combined};
    paper.m_values.name = record->name;
    paper.m_values.total = record->total;
    paper.m_values.questionCount = record->questionCount;
    paper.m_values.totalTime = record->totalTime;
    paper.m_values.typeId = record->typeId;
    return paper;
}

PaperStore::Outcome EditedPaper::save(PaperStore& store)
{
    const PaperStore::Documents documents{m_documents[Content], m_documents[Answers], m_documents[Combined]};
    switch (m_kind) {
    case Kind::NewHandEntered: {
        PaperStore::NewPaper paper;
        paper.folderId = m_folderId;
        paper.name = m_values.name;
        paper.typeId = m_values.typeId;
        paper.composed = false;
        paper.total = m_values.total;
        paper.questionCount = m_values.questionCount;
        paper.totalTime = m_values.totalTime;
        paper.changed = false;
        paper.content = documents.content;
        paper.answers = documents.answers;
        paper.combined = documents.combined;
        const PaperStore::Result created = store.createPaper(paper);
        // Only a successful create turns the paper into a stored one. A refused save leaves it
        // new, so saving again tries to create it again.
        if (created.outcome == PaperStore::Outcome::Done) {
            m_kind = Kind::HandEntered;
            m_paperId = created.paper.id;
        }
        return created.outcome;
    }
    case Kind::HandEntered:
        return store.writeDocuments(m_paperId, documents, m_values);
    case Kind::TypesetResult:
        // A typeset result writes the documents only and leaves the stored values as they are.
        return store.writeDocuments(m_paperId, documents);
    }
    // Reached only for a value outside the three kinds.
    return PaperStore::Outcome::PaperMissing;
}

} // namespace korvo::paperbank
