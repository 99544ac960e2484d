/*
 * Configures the question list as a read-only, multi-select report view whose drags carry
 * QuestionDragData with origin QuestionList. The column layout comes from QuestionList. Header
 * clicks sort ascending, and each row compares through QuestionListItem, which reads the tree's
 * current sort column. setSource has to be kept current, because drags stamp whichever course and
 * catalogue it stored last.
 */
#include "questionbank/gui/QuestionListWidget.h"

#include "questionbank/QuestionList.h"
#include "questionbank/gui/QuestionDragData.h"

#include <QHeaderView>

namespace korvo::questionbank {

QuestionListWidget::QuestionListWidget(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ListView1"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setContextMenuPolicy(Qt::CustomContextMenu);

    setHeaderLabels(QuestionList::headers());
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(true);
    const auto widths = QuestionList::widths();
    // A width of 0 hides the column; a negative width leaves the column at its default width.
    for (int i = 0; i < int(widths.size()); ++i) {
        if (widths[size_t(i)] == 0)
            setColumnHidden(i, true);
        else if (widths[size_t(i)] > 0)
            setColumnWidth(i, widths[size_t(i)]);
    }
    connect(header(), &QHeaderView::sectionClicked, this, &QuestionListWidget::sortByColumn);
}

void QuestionListWidget::setSource(int courseId, int muluId)
{
    m_courseId = courseId;
    m_muluId = muluId;
}

int QuestionListWidget::questionId(const QTreeWidgetItem* item)
{
    // The id is read from the Number column; a null item or non-numeric text gives 0.
    return item ? item->text(QuestionList::Number).toInt() : 0;
}

QList<int> QuestionListWidget::selectedIds() const
{
    QList<int> ids;
    // Rows are walked in display order, so the ids come top to bottom rather than in the order
    // they were selected.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            ids.push_back(questionId(topLevelItem(i)));
    return ids;
}

QTreeWidgetItem* QuestionListWidget::findQuestion(int stId) const
{
    // A linear scan returns the first row with that id; an id that is not listed gives nullptr.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (questionId(topLevelItem(i)) == stId)
            return topLevelItem(i);
    return nullptr;
}

void QuestionListWidget::sortByColumn(int column)
{
    m_sortColumn = column;
    // The order is always ascending, so clicking the same header twice does not reverse it.
    sortItems(column, Qt::AscendingOrder);
}

QStringList QuestionListWidget::mimeTypes() const
{
    return {QuestionDragData::mimeType()};
}

QMimeData* QuestionListWidget::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    QuestionDragData data;
    data.origin = QuestionDragData::Origin::QuestionList;
    data.courseId = m_courseId;
    data.sourceCatalogue = m_muluId;
    // Each dragged row adds one id, in the order the items are passed in.
    for (const QTreeWidgetItem* item : items)
        data.ids.push_back(questionId(item));
    return data.toMimeData();
}

bool QuestionListItem::operator<(const QTreeWidgetItem& other) const
{
    // A row that is not in a tree compares on column 0.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return QuestionList::lessThan(text(column), other.text(column));
}

} // namespace korvo::questionbank
