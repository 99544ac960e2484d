#pragma once

#include <QIcon>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvo::word {
class DocumentView;
}

namespace korvo::paperbank {

class PaperBankHost;

// The question-picking window of manual composition ("生成或修改试卷:" + the paper's name): the
// question-bank folders the user may read ("StTreeView"), the questions of the selected folder
// ("StListView") with the per-type counts in the status bar, and the selected question's document.
// "增加试题" adds the selected questions to the working list of the paper selected in the paper bank.
//
// A window of its own that belongs to the paper bank: made hidden when the paper bank opens, shown
// without blocking it, hidden again when another window is activated or when it is closed.
class TSelectStForm : public QWidget
{
    Q_OBJECT
public:
    TSelectStForm(PaperBankHost& host, QWidget* parent);
    ~TSelectStForm() override;

    // Told whenever the window hides.
    void setHiddenHandler(std::function<void()> handler) { m_onHidden = std::move(handler); }

    // Shows and raises the window.
    void showPicking();

    QTreeWidget* catalogueTree() const { return m_tree; }
    QTreeWidget* questionList() const { return m_list; }
    QLabel* statusPanel(int index) const { return m_panels[size_t(index)]; }
    word::DocumentView* documentView() const { return m_view; }

    // Handlers.
    void StTreeViewChange(QTreeWidgetItem* item);
    void StTreeViewClick(QTreeWidgetItem* item);
    void StListViewChange();
    void BitBtn10Click();                   // "增加试题"
    void SpeedButton2Click();               // "查看多媒体内容"
    void BitBtn1Click();                    // "退 出"
    void showQuestionDocument(bool answer); // "显示题目内容" / "显示答案内容"

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTree();
    void updateImage(QTreeWidgetItem* item);
    bool unlock(QTreeWidgetItem* item);
    void expanded(QTreeWidgetItem* item);
    QList<int> selectedIds() const;
    bool isOwnWindow(const QWidget* window) const;
    void documentMenu(const QPoint& globalPos);

    PaperBankHost& m_host;
    std::function<void()> m_onHidden;
    std::array<QIcon, 5> m_images;
    QTreeWidget* m_tree;
    QTreeWidget* m_list;
    word::DocumentView* m_view;
    std::array<QLabel*, 2> m_panels{};
    QPushButton* m_media;
    QMenu* m_documentPopup;
    int m_shown = 0; // 0 nothing, 1 question, 2 answer
    bool m_listing = false;
};

} // namespace korvo::paperbank
