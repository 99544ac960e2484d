#pragma once

#include <QList>
#include <QString>

class QProgressBar;
class QTreeWidget;
class QWidget;

namespace korvo::app {
struct SessionState;
}
namespace korvo::db {
class Database;
struct TMyRec;
} // namespace korvo::db
namespace korvo::word {
class DocumentView;
}

namespace korvo::questionbank {

class CourseParameterNames;
class SubtreeStatistics;

// What the question-bank window offers to the functions plugged into it (QuestionBankActions): the
// session, the connection, the selection, the controls a function works on, and the refreshes it asks
// for afterwards. The window stays the owner of everything handed out here.
class QuestionBankHost
{
public:
    virtual ~QuestionBankHost() = default;

    virtual app::SessionState& session() = 0;
    virtual db::Database& database() = 0;
    // The window, as parent for dialogs opened by a function.
    virtual QWidget* window() = 0;

    // The selected catalogue's record with the user's rights; nullptr when none is selected.
    virtual db::TMyRec* selectedCatalogue() = 0;
    // Asks for the password when the selected catalogue is a locked root. True when the catalogue may
    // be worked on (not locked, or the right password was given); false ends the function silently.
    virtual bool unlockSelectedCatalogue() = 0;

    // Question ids of the selected list rows, top to bottom.
    virtual QList<int> selectedQuestionIds() const = 0;
    // The question list ("ListView1"): column 0 holds the id; functions may remove rows they deleted.
    virtual QTreeWidget* questionList() = 0;
    virtual QTreeWidget* catalogueTree() = 0;
    virtual word::DocumentView* documentView() = 0;
    // The status bar's progress bar for long loops (hidden when not in use).
    virtual QProgressBar* progressBar() = 0;

    // The parameter names of the course (slots 1 to 200).
    virtual const CourseParameterNames& parameterNames() const = 0;
    // Reads the parameter names again; says which tables are empty and returns false when any is.
    virtual bool reloadParameterNames() = 0;
    // Lists the selected catalogue again (after questions were added, changed or deleted).
    virtual void showSelectedCatalogue() = 0;
    // Reads one question again and updates its list row.
    virtual void refreshQuestionRow(int stId) = 0;
    // Empties the document view.
    virtual void clearDocumentView() = 0;
    // Questions of the selected catalogue's subtree (as far as the user sees it) per parameter.
    // Throws DbError.
    virtual SubtreeStatistics selectedSubtreeStatistics() = 0;

    // Editor state kept by the window: 0 no edit, 1 new question, 2 change of a question.
    virtual int editMode() const = 0;
    virtual void setEditMode(int mode) = 0;
    // Set while the batch change of parameters uses the parameter dialog.
    virtual bool batchChange() const = 0;
    virtual void setBatchChange(bool on) = 0;

    // Whether a menu entry or tool button of the window (by object name) is enabled now.
    virtual bool isEntryEnabled(const QString& objectName) const = 0;
};

} // namespace korvo::questionbank
