#pragma once

#include "grading/ScratchDocuments.h"

#include <QWidget>

class QGroupBox;

namespace korvo::word {
class DocumentView;
}

namespace korvo::grading {

// The four document panes of a script window, two by two: the question and the reference answer above,
// the candidate's answer and the grader's annotation below. Each shows the window's scratch file of its
// kind.
class ScriptPanes : public QWidget
{
    Q_OBJECT
public:
    // answerTitle: "学生答案" in the grading window, "考生答案" in the score window.
    ScriptPanes(const QString& answerTitle, QWidget* parent = nullptr);

    word::DocumentView* view(ScratchDocuments::Kind kind) const { return m_views[kind]; }
    // Shows the file; a file that cannot be read leaves the pane empty and says why in error.
    bool load(ScratchDocuments::Kind kind, const QString& path, QString* error = nullptr);
    void clearAll();

private:
    word::DocumentView* m_views[ScratchDocuments::KindCount];
};

} // namespace korvo::grading
