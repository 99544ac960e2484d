/*
 * Drives the typesetting of one paper. compose reads the questions through the source and has a
 * single PaperComposer build the paper, then the answer paper, then the review paper, so the
 * composer's once-read question documents and its problem list span all three builds. finish adds
 * per-sheet page numbers when the geometry asks for them and serializes the three documents.
 * typeset chains both steps, lays out a marked copy by LibreOffice when an office bridge is given,
 * and stores the bytes when asked.
 */
#include "layout/PaperTypesetter.h"

#include "layout/PaperComposer.h"
#include "layout/TypesetStore.h"
#include "word/OfficeBridge.h"

namespace korvo::layout {

PaperTypesetter::PaperTypesetter(db::Database& db, int courseId, const paperbank::LayoutSettings& settings,
                                 LayoutDocuments documents)
    : m_db(db), m_courseId(courseId), m_settings(settings), m_documents(std::move(documents)),
      m_source(db, courseId)
{
}

PaperTypesetter::Draft PaperTypesetter::compose(const PaperSummary& paper, const Progress& progress)
{
    const TypesetInput input = m_source.read(paper);
    const int total = input.questionCount();
    if (progress)
        progress(0, total);
    PaperComposer composer(m_settings, m_documents);
    // Only the paper is built here; answers and review stay empty until the next steps, and the
    // geometry is copied from the composer.
    Draft draft{composer.paper(input), {}, {}, composer.geometry(), {}};
    // Progress moves in thirds of the question count, not per question: with 9 questions the calls
    // are 0, 3, 6, 9; with 2 they are 0, 0, 1, 2.
    if (progress)
        progress(total / 3, total);
    draft.answers = composer.answers(input);
    if (progress)
        progress(2 * total / 3, total);
    draft.review = composer.review(input);
    if (progress)
        progress(total, total);
    draft.problems = composer.problems();
    // Keeps the first occurrence of each entry, so a question reported by more than one build is
    // listed once.
    draft.problems.removeDuplicates();
    return draft;
}

PaperDocuments PaperTypesetter::finish(Draft& draft, const std::optional<SheetNumbering::Layout>& layout)
{
    // Only PerSheet geometry needs this; other papers already carry footer numbers or none.
    if (draft.needsSheetNumbers()) {
        if (layout)
            SheetNumbering::place(draft.paper, *layout, draft.geometry);
        else
            SheetNumbering::placeFields(draft.paper, draft.geometry);
    }
    return {draft.paper.toBytes(), draft.answers.toBytes(), draft.review.toBytes()};
}

PaperTypesetter::Result PaperTypesetter::typeset(int paperId, const word::OfficeBridge* office, bool store)
{
    Result result;
    const std::optional<PaperSummary> paper = m_source.paper(paperId);
    if (!paper)
        return result;
    // A hand-entered paper returns before any composing, with empty documents.
    if (!paper->composed) {
        result.outcome = Outcome::HandEntered;
        return result;
    }
    Draft draft = compose(*paper);
    std::optional<SheetNumbering::Layout> layout;
    // Layout works on a bookmarked copy, so the draft stays unmarked; when layOut gives nullopt,
    // finish falls back to fields.
    if (draft.needsSheetNumbers() && office)
        layout = SheetNumbering::layOut(SheetNumbering::markedCopy(draft.paper), *office);
    result.documents = finish(draft, layout);
    result.problems = draft.problems;
    result.sheets = layout ? layout->sheets : 0;
    // When store fails, outcome stays PaperMissing although documents, problems and sheets are
    // already filled.
    if (store && !TypesetStore(m_db, m_courseId).store(paperId, result.documents))
        return result; // gone meanwhile
    result.outcome = Outcome::Done;
    return result;
}

} // namespace korvo::layout
