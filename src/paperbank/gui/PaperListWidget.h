#pragma once

#include "paperbank/PaperRecord.h"

#include <QTreeWidget>

namespace korvo::paperbank {

// The paper list of the paper-bank window ("SjListView"): the papers of the selected folder (and the
// papers found), several selectable, read-only. A click on a column header sorts by that column as
// text; in moving mode the selected papers are dragged onto the folder tree.
class PaperListWidget : public QTreeWidget
{
    Q_OBJECT
public:
    enum Column
    {
        Number,   // "编号"
        Mark,     // "！"
        Name,     // "试卷名称"
        Type,     // "类型"
        Total,    // "总分"
        Count,    // "试题数"
        Time,     // "答题时间"
        Modified, // "修改时间"
        ColumnCount
    };

    explicit PaperListWidget(QWidget* parent = nullptr);

    void setCourseId(int courseId) { m_courseId = courseId; }
    void setSourceFolder(int folderId) { m_folderId = folderId; }
    void setMoving(bool on);

    static QStringList texts(const PaperRecord& paper);
    // A row for the paper: at the end, or at the top.
    QTreeWidgetItem* addPaper(const PaperRecord& paper, bool atTop = false);
    static void setTexts(QTreeWidgetItem* item, const PaperRecord& paper);

    static int paperId(const QTreeWidgetItem* item);
    QList<int> selectedIds() const;
    // The first row of the paper; nullptr when none.
    QTreeWidgetItem* findPaper(int paperId) const;

    void sortByColumn(int column);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

private:
    int m_courseId = 0;
    int m_folderId = 0;
};

} // namespace korvo::paperbank
