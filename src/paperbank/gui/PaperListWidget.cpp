/*
 * Builds the paper list's rows from PaperRecord values and reads paper numbers back from the
 * Number column text, which is the only link between a row and its paper. Header clicks sort
 * ascending through PaperItem's text comparison; in moving mode mimeData turns the dragged rows
 * into a Papers drag of the current folder.
 */
#include "paperbank/gui/PaperListWidget.h"

#include "paperbank/gui/PaperDragData.h"
#include "questionbank/QuestionList.h"

#include <QHeaderView>

namespace korvo::paperbank {

namespace {

// A row that compares as text without case, whatever the column holds.
class PaperItem : public QTreeWidgetItem
{
public:
    explicit PaperItem(const QStringList& texts) : QTreeWidgetItem(texts, UserType + 31) {}
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // Compares the column the tree is sorted by; an item not yet in a tree compares column 0.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return questionbank::QuestionList::lessThan(text(column), other.text(column));
    }
};

} // namespace

PaperListWidget::PaperListWidget(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("SjListView"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDefaultDropAction(Qt::CopyAction);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHeaderLabels({QStringLiteral("编号"), QStringLiteral("！"), QStringLiteral("试卷名称"),
                     QStringLiteral("类型"), QStringLiteral("总分"), QStringLiteral("试题数"),
                     QStringLiteral("答题时间"), QStringLiteral("修改时间")});
    // One width per column, in Column order; the array has ColumnCount entries.
    const int widths[] = {50, 24, 200, 80, 50, 50, 60, 140};
    for (int i = 0; i < ColumnCount; ++i)
        setColumnWidth(i, widths[i]);
    header()->setSectionsClickable(true);
    // Each click sorts ascending again, so a second click on the same header does not reverse the
    // order.
    connect(header(), &QHeaderView::sectionClicked, this, &PaperListWidget::sortByColumn);
    setMoving(false);
}

void PaperListWidget::setMoving(bool on)
{
    setDragEnabled(on);
    // Drag only: the list never takes drops, not even its own rows back.
    setDragDropMode(on ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

QStringList PaperListWidget::texts(const PaperRecord& p)
{
    // The order must match the Column enum, since setTexts writes by index and paperId reads the
    // Number column.
    return {QString::number(p.id),
            p.mark(),
            p.name,
            p.typeName,
            PaperTexts::number(p.total),
            QString::number(p.questionCount),
            QString::number(p.totalTime),
            PaperTexts::dateTime(p.modifyTime)};
}

QTreeWidgetItem* PaperListWidget::addPaper(const PaperRecord& paper, bool atTop)
{
    auto* item = new PaperItem(texts(paper));
    if (atTop)
        insertTopLevelItem(0, item);
    else
        addTopLevelItem(item);
    return item;
}

void PaperListWidget::setTexts(QTreeWidgetItem* item, const PaperRecord& paper)
{
    const QStringList t = texts(paper);
    for (int c = 0; c < t.size(); ++c)
        item->setText(c, t[c]);
}

int PaperListWidget::paperId(const QTreeWidgetItem* item)
{
    // Gives 0 for a null item or for a number column that does not parse.
    return item ? item->text(Number).toInt() : 0;
}

QList<int> PaperListWidget::selectedIds() const
{
    QList<int> ids;
    // Selection is read row by row, so ids come in display order, which after sorting is the
    // sorted order.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            ids.push_back(paperId(topLevelItem(i)));
    return ids;
}

QTreeWidgetItem* PaperListWidget::findPaper(int id) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (paperId(topLevelItem(i)) == id)
            return topLevelItem(i);
    return nullptr;
}

void PaperListWidget::sortByColumn(int column)
{
    sortItems(column, Qt::AscendingOrder);
}

QStringList PaperListWidget::mimeTypes() const
{
    return {PaperDragData::mimeType()};
}

QMimeData* PaperListWidget::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    PaperDragData data;
    data.origin = PaperDragData::Origin::Papers;
    data.courseId = m_courseId;
    data.sourceFolder = m_folderId;
    // Example: rows 7, 3, 9 are shown and 9 is selected before 7, so ids become 7, 9.
    for (int i = 0; i < topLevelItemCount(); ++i) // in list order, not in the order of selecting
        if (items.contains(topLevelItem(i)))
            data.ids.push_back(paperId(topLevelItem(i)));
    return data.toMimeData();
}

} // namespace korvo::paperbank
