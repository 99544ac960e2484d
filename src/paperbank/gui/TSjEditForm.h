#pragma once

#include "paperbank/EditedPaper.h"

#include <QDialog>
#include <QHash>
#include <array>
#include <memory>

class QAction;
class QMenuBar;

namespace korvo::db {
class Database;
}
namespace korvo::word {
class DocumentView;
}

namespace korvo::paperbank {

// "试卷编辑": the paper editor. It holds a paper's three documents — the paper ("试卷"), the answer
// paper ("答案卷") and the review paper ("复习卷") — shows one at a time in the document view and
// writes all three back when the user leaves with "保存修改退出" (or answers Yes to "保存修改吗？").
//
// Two uses:
//   - hand entry ("手工录卷编辑:"): a new paper typed in by hand, or a stored hand-entered paper. The
//     document is edited in place; "试卷参数" sets the paper's name, total, number of questions,
//     answering time and type, saved with the documents.
//   - the result of typesetting ("试卷排版打印:"): the typeset documents of a paper, shown as printed
//     pages (LibreOffice's layout). "版面视图" switches to editing in place; saving writes the
//     documents only.
// "打印当前试卷" prints a range of pages of the shown document on a CUPS printer.
//
// A save that fails leaves the window open with everything typed, so that nothing is lost.
class TSjEditForm : public QDialog
{
    Q_OBJECT
public:
    TSjEditForm(db::Database& db, int courseId, EditedPaper paper, QWidget* parent = nullptr);
    ~TSjEditForm() override;

    // The editor on a stored paper (kind HandEntered or TypesetResult); nothing, after saying
    // "查找试卷失败！该试卷可能已经不存在。", when the paper is gone.
    static std::unique_ptr<TSjEditForm> forStoredPaper(db::Database& db, int courseId, int paperId,
                                                       EditedPaper::Kind kind, QWidget* parent = nullptr);
    // Shows the typeset documents of a paper, modally: what typesetting opens when it has stored them.
    // Returns QDialog::Accepted when the user saved them, Rejected otherwise (also for a missing paper).
    static int openResult(db::Database& db, int courseId, int paperId, QWidget* parent = nullptr);

    enum class Leaving
    {
        Undecided,
        Save,
        Discard,
    };
    Leaving leaving() const { return m_leaving; }
    // The paper as last taken from the view; its number once a new paper is saved.
    const EditedPaper& paper() const { return m_paper; }
    EditedPaper::Document shownDocument() const { return m_shown; }
    word::DocumentView* view() const { return m_view; }
    QAction* entry(const QString& objectName) const { return m_entries.value(objectName); }
    // Whether the view shows printed pages (otherwise the document is edited in place).
    bool isPageView() const;

    // Handlers of the menu.
    void WORD2Click();           // "读入WORD文档"
    void WORD1Click();           // "另存WORD文档"
    void N1Click();              // "打印当前试卷"
    void SaveExitClick();        // "保存修改退出"
    void CancelExitClick();      // "放弃修改退出"
    void ShitiEditClick();       // "试卷"
    void DaanEditClick();        // "答案卷"
    void FxEditClick();          // "复习卷"
    void CanshuEditClick();      // "试卷参数"
    void PageViewClick(bool on); // "版面视图"
    void ExternalEditClick();    // "在字处理软件中编辑"

    // Closing otherwise (window close, Escape) asks "保存修改吗？" first.
    void done(int result) override;

    static inline const QString SaveQuestion = QStringLiteral("保存修改吗？");
    static inline const QString TypesetDoneText = QStringLiteral("当前试卷自动排版完毕！");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    QAction* addEntry(QMenuBar* bar, const QString& name, const QString& text);
    void switchTo(EditedPaper::Document which);
    void loadShown();
    // Takes the shown document from the view into the paper; false (after a message) when the view
    // cannot write it.
    bool takeShownDocument();
    void updateCaption();
    // Writes the paper back; false after the failure message.
    bool save();
    QString documentTitle() const;

    db::Database& m_db;
    int m_courseId;
    EditedPaper m_paper;
    EditedPaper::Document m_shown = EditedPaper::Content;
    // A stored document the view could not read: kept as stored unless the user replaces it.
    std::array<bool, EditedPaper::DocumentCount> m_unreadable{};
    Leaving m_leaving = Leaving::Undecided;
    bool m_saved = false;
    bool m_announced = false;

    word::DocumentView* m_view = nullptr;
    QHash<QString, QAction*> m_entries;

    // The last document laid out for printing, so that printing it again skips LibreOffice.
    QByteArray m_printedDocx;
    QByteArray m_printedPdf;
};

} // namespace korvo::paperbank
