#pragma once

#include <QList>
#include <QTreeWidget>

namespace korvo::paperbank {

// The question-bank folder tree of a composition window: a copy of the picking window's tree (the same
// folders with the same records). A locked root asks its password when it is expanded or clicked; a
// root unlocked here is unlocked in the picking window's tree as well, and the other way round.
class CompositionFolderTree : public QTreeWidget
{
    Q_OBJECT
public:
    // source may be nullptr (an empty tree).
    CompositionFolderTree(QTreeWidget* source, QWidget* parent = nullptr);

    // The folder of item, asking the password of a locked root first; 0 when it stays locked.
    int unlockedFolder(QTreeWidgetItem* item);
    // The leaf folders at and below item, in tree order: item itself when it has no children, else its
    // descendants without children.
    static QList<int> leafFolders(QTreeWidgetItem* item);
    // The first item of the folder in tree order; nullptr when there is none.
    QTreeWidgetItem* findFolder(int muluId) const;

private:
    void updateImage(QTreeWidgetItem* item);
    bool unlock(QTreeWidgetItem* item);

    QTreeWidget* m_source;
};

} // namespace korvo::paperbank
