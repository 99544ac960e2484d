#pragma once

#include "layout/LayoutDocuments.h"
#include "layout/PaperGeometry.h"
#include "layout/SheetNumbering.h"
#include "layout/TypesetSource.h"
#include "paperbank/LayoutSettings.h"
#include "word/DocxPackage.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace korvo::db {
class Database;
}
namespace korvo::word {
class OfficeBridge;
}

namespace korvo::layout {

// Typesets a composed paper into its paper, answer paper and review paper and stores them in the
// paper record. The work comes in steps so that a window can show progress and run the layout by
// LibreOffice (two-column sheets only) in a worker thread; typeset() does it all in one call.
class PaperTypesetter
{
public:
    PaperTypesetter(db::Database& db, int courseId, const paperbank::LayoutSettings& settings,
                    LayoutDocuments documents);

    // The three documents as built, before the sheet numbers of two-column papers.
    struct Draft
    {
        word::DocxPackage paper;
        word::DocxPackage answers;
        word::DocxPackage review;
        PaperGeometry geometry;
        QStringList problems; // questions whose stored document could not be read
        bool needsSheetNumbers() const
        {
            return geometry.pageNumbers == PaperGeometry::PageNumbers::PerSheet;
        }
    };
    // Called with the questions done and their number.
    using Progress = std::function<void(int done, int total)>;

    // Reads the paper's questions and builds its documents; a DbError when the database fails.
    Draft compose(const PaperSummary& paper, const Progress& progress = {});
    // Adds the sheet numbers (from the layout, or as fields without one) and writes the documents.
    static PaperDocuments finish(Draft& draft, const std::optional<SheetNumbering::Layout>& layout);

    enum class Outcome
    {
        Done,
        PaperMissing, // no such paper (any more)
        HandEntered,  // a paper typed in by hand: its documents are its own, never typeset over
    };
    struct Result
    {
        Outcome outcome = Outcome::PaperMissing;
        PaperDocuments documents;
        QStringList problems;
        int sheets = 0; // two-column papers laid out by LibreOffice: their sheets
    };
    // Everything: compose, the sheet numbers (laid out by office when given, else fields), and, when
    // store is set, the documents into the paper record. DbError when the database fails.
    Result typeset(int paperId, const word::OfficeBridge* office, bool store = true);

    TypesetSource& source() { return m_source; }

private:
    db::Database& m_db;
    int m_courseId;
    paperbank::LayoutSettings m_settings;
    LayoutDocuments m_documents;
    TypesetSource m_source;
};

} // namespace korvo::layout
