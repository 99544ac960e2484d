#pragma once

#include "layout/TypesetSource.h"

#include <QDialog>

class QAction;

namespace korvo::word {
class DocumentView;
}

namespace korvo::layout {

// The typeset documents of a paper as they print: the paper ("试卷"), the answer paper ("答案卷") and
// the review paper ("复习卷"), one at a time in pages laid out by LibreOffice, with printing of a page
// range. It stands in for the paper editor's typesetting-result mode.
class TypesetResultWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Shown
    {
        Paper,
        Answers,
        Review,
    };

    // freshlyTypeset: say so when the window appears ("当前试卷自动排版完毕！").
    TypesetResultWindow(const PaperSummary& paper, PaperDocuments documents, bool freshlyTypeset,
                        QWidget* parent = nullptr);

    Shown shown() const { return m_shown; }
    word::DocumentView* view() const { return m_view; }

    static inline const QString DoneText = QStringLiteral("当前试卷自动排版完毕！");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDocument(Shown which);
    void N1Click();
    const QByteArray& document(Shown which) const;

    PaperSummary m_paper;
    PaperDocuments m_documents;
    bool m_announce;
    Shown m_shown = Shown::Paper;
    word::DocumentView* m_view;
    QAction* m_paperItem;
    QAction* m_answersItem;
    QAction* m_reviewItem;
};

} // namespace korvo::layout
