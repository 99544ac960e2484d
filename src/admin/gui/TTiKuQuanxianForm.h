#pragma once

#include "admin/FolderRights.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvo::app {
struct SessionState;
}

namespace korvo::admin {

// "题库权限": one user's rights on the folders of one course's question bank. Each folder the logged-in
// user may view has a check box; the selected folder's five rights are edited on the right. A ticked
// folder ticks its ancestors, which get the view right; an unticked one unticks everything below it.
// "确定" writes the ticked folders' rights (Mode::Save), or hands them to the user dialog for a user
// who is not saved yet (Mode::Collect). Account 0 holds every right; nothing is written for it.
class TTiKuQuanxianForm : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        Save,
        Collect,
    };

    TTiKuQuanxianForm(app::SessionState& session, int courseId, int editedAccount, Mode mode,
                      QWidget* parent = nullptr);

    bool changed() const { return m_changed; }
    // The ticked folders with their rights, in tree order.
    FolderGrants grants() const;
    // Shows earlier collected grants instead of the stored rights.
    void setGrants(const FolderGrants& grants);

    void BitBtn1Click(); // "确定"
    void N1Click();      // "传播当前节点权限到其所有子节点"
    void TreeView1Change(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // A click on one of the five boxes (index in the order 查看, 增加, 删除, 修改, 完全控制).
    void RightBoxClick(int box);

private:
    void load();
    void showRights(QTreeWidgetItem* item);
    void storeRights(QTreeWidgetItem* item);
    void nodeTicked(QTreeWidgetItem* item);

    app::SessionState& m_session;
    int m_courseId;
    int m_editedAccount;
    Mode m_mode;
    bool m_changed = false;
    bool m_filling = false;
    QTreeWidget* m_tree;
    std::array<QCheckBox*, 5> m_boxes;
    QMenu* m_popup;
};

} // namespace korvo::admin
