#pragma once

#include "paperbank/PaperRecord.h"

#include <QList>
#include <optional>

class QProgressBar;
class QTreeWidget;
class QWidget;

namespace korvo::app {
struct SessionState;
}
namespace korvo::db {
class Database;
}
namespace korvo::questionbank {
class CourseParameterNames;
}
namespace korvo::word {
class DocumentView;
}

namespace korvo::paperbank {

class LayoutSettingsFile;
class WorkingQuestionList;

// What the paper-bank window offers to the functions plugged into it (PaperBankActions): the session,
// the connection, the selections, the checks every composition path makes first, the working question
// list of the selected paper and the refreshes a function asks for afterwards. The window stays the
// owner of everything handed out here.
//
// A composition path typically runs:
//   const auto folder = host.targetFolder();              // messages, offers to save, may ask a password
//   if (!folder) return;
//   ... PaperStore(host.database(), host.session().CurCourseID).createComposedPaper(...) ...
//   host.reloadFolder();
//   host.selectPaper(newPaperId);                          // lists its questions
class PaperBankHost
{
public:
    virtual ~PaperBankHost() = default;

    virtual app::SessionState& session() = 0;
    virtual db::Database& database() = 0;
    // The window, as parent for dialogs opened by a function.
    virtual QWidget* window() = 0;

    // The check before a paper is put into the selected folder: without a folder says
    // "没有选定要增加试卷的试卷库！", for a folder with sub-folders
    // "当前选定试卷库目录有子目录。请选择没有子目录的卷库加入试卷！"; a locked root asks its password;
    // a pending change of the current paper is offered for saving. Returns the folder id, or nothing
    // after a refusal (already told to the user).
    virtual std::optional<int> targetFolder() = 0;
    // The selected folder (0 when none); no check, no question.
    virtual int selectedFolderId() const = 0;

    // Paper numbers of the selected rows of the paper list, top to bottom.
    virtual QList<int> selectedPaperIds() const = 0;
    // The one selected paper as stored now; nothing when not exactly one is selected or it is gone.
    virtual std::optional<PaperRecord> selectedPaper() = 0;

    // The working question list of the selected paper ("SjStListView"). After changing it, call
    // workingListChanged(): the list is shown again, the paper's row shows the new totals and the
    // paper is marked changed (saved by saveSelectedPaper() or when the user leaves it).
    virtual WorkingQuestionList& workingList() = 0;
    virtual void workingListChanged() = 0;
    virtual bool paperChanged() const = 0;
    virtual void setPaperChanged(bool changed) = 0;
    // "保存试卷": writes the working list to the selected paper (the usage counts go up by one); says
    // what went wrong and returns false on failure.
    virtual bool saveSelectedPaper() = 0;

    // Lists the selected folder's papers again.
    virtual void reloadFolder() = 0;
    // Selects the paper's row when the list shows it (its questions are listed); false otherwise.
    virtual bool selectPaper(int paperId) = 0;

    // The parameter names of the course (slots 1 to 200) and the numbers of rows of its four
    // parameter tables (rowCount(kind)).
    virtual const questionbank::CourseParameterNames& parameterNames() const = 0;

    // The question-bank folder tree of the picking window (the user's readable folders, locked roots
    // as in the paper bank); a composition window copies its items.
    virtual QTreeWidget* questionCatalogueTree() = 0;

    virtual QProgressBar* progressBar() = 0;
    virtual word::DocumentView* documentView() = 0;
    virtual void clearDocumentView() = 0;

    // The layout settings file (binding line, page layout) this window uses.
    virtual LayoutSettingsFile layoutSettings() const = 0;
};

} // namespace korvo::paperbank
