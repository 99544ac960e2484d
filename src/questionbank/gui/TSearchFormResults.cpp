/*
 * Keeps the search results as a flat table, one row per question in the order the batches were
 * appended. Rows arrive in batches through append() and each batch is reported as an insertion.
 * Single rows are found by question id with a linear scan, for replace() and removeQuestion(). The
 * Type, Difficulty, Knowledge and Level cells show names from the CourseParameterNames given to
 * setNames(). A drag of selected rows becomes QuestionDragData with origin Search, the course set
 * by setCourse() and the ids of the dragged rows.
 */
#include "questionbank/gui/TSearchFormResults.h"

#include "questionbank/gui/QuestionDragData.h"

#include <QMimeData>
#include <algorithm>
#include <set>

namespace korvo::questionbank {

QStringList TSearchFormResults::headers()
{
    // The order must match the Column enum, because headerData() picks the entry by section
    // number.
    return {QStringLiteral("所在目录"), QStringLiteral("编号"), QStringLiteral("题型"),
            QStringLiteral("难度"),     QStringLiteral("分值"), QStringLiteral("答题时间"),
            QStringLiteral("知识类型"), QStringLiteral("级别"), QStringLiteral("使用次数")};
}

QVector<int> TSearchFormResults::widths()
{
    // These are the nine widths, one per column, in the same order as headers().
    return {250, 60, 60, 38, 38, 60, 60, 75, 62};
}

TSearchFormResults::TSearchFormResults(QObject* parent) : QAbstractTableModel(parent) {}

void TSearchFormResults::setNames(const CourseParameterNames& names)
{
    m_names = names;
    // A new set of names can change every Type, Difficulty, Knowledge and Level cell, so the whole
    // table is reported as changed. With no rows, index(count() - 1, …) would be row -1, so
    // nothing is reported.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(count() - 1, ColumnCount - 1));
}

void TSearchFormResults::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TSearchFormResults::append(const SearchResults& batch)
{
    // An empty batch would give a last row before the first row. Otherwise, 5 rows plus a batch of
    // 3 inserts rows 5 to 7.
    if (batch.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(batch.size()) - 1);
    m_rows += batch;
    endInsertRows();
}

int TSearchFormResults::rowOf(int stId) const
{
    for (int i = 0; i < count(); ++i) {
        // The first row with the id wins, so a duplicated id only ever reaches its top row.
        if (m_rows.at(i).stId == stId)
            return i;
    }
    return -1;
}

bool TSearchFormResults::removeQuestion(int stId)
{
    const int row = rowOf(stId);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    // Only the first matching row is removed.
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

bool TSearchFormResults::replace(const SearchResult& result)
{
    const int row = rowOf(result.stId);
    if (row < 0)
        return false;
    m_rows[row] = result;
    // The whole row is replaced, so every column of that one row is reported as changed.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

int TSearchFormResults::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

int TSearchFormResults::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSearchFormResults::data(const QModelIndex& index, int role) const
{
    // This guards against an index kept from before rows were removed.
    if (!index.isValid() || index.row() >= count())
        return {};
    const SearchResult& r = m_rows.at(index.row());
    // UserRole gives the question id for any column.
    if (role == Qt::UserRole)
        return r.stId;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Path:
        return r.cataloguePath;
    case Number:
        return QString::number(r.stId);
    case Type:
        return m_names.typeName(r.tx);
    case Difficulty:
        return m_names.difficultyName(r.nandu);
    case Score:
        // The score is shown with one decimal, so 2 shows as "2.0".
        return QString::number(r.fenzhi, 'f', 1);
    case AnswerTime:
        return QString::number(r.timeover);
    case Knowledge:
        return m_names.knowledgeName(r.zhishi);
    case Level:
        return m_names.levelName(r.zhongyao);
    case UsageCount:
        return QString::number(r.zjtimes);
    default:
        return {};
    }
}

QVariant TSearchFormResults::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return headers().at(section);
    return {};
}

Qt::ItemFlags TSearchFormResults::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are never editable. They can only be selected and dragged.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TSearchFormResults::mimeTypes() const
{
    return {QuestionDragData::mimeType()};
}

QList<int> TSearchFormResults::questionIds(const QModelIndexList& indexes) const
{
    // A selection of whole rows gives one index per column, nine per row. The set drops these
    // repeats and sorts the rows, so indexes on rows 4, 1, 4 give the ids of rows 1 and 4, in that
    // order.
    std::set<int> rows;
    for (const QModelIndex& i : indexes) {
        if (i.isValid() && i.row() < count())
            rows.insert(i.row());
    }
    QList<int> ids;
    for (int row : rows)
        ids << m_rows.at(row).stId;
    return ids;
}

QMimeData* TSearchFormResults::mimeData(const QModelIndexList& indexes) const
{
    QuestionDragData data;
    data.origin = QuestionDragData::Origin::Search;
    data.courseId = m_courseId;
    data.ids = questionIds(indexes);
    // If no index names a listed row, no drag data is made.
    if (data.ids.isEmpty())
        return nullptr;
    return data.toMimeData();
}

Qt::DropActions TSearchFormResults::supportedDragActions() const
{
    // Both actions are offered. The drop target chooses which one happens.
    return Qt::MoveAction | Qt::CopyAction;
}

} // namespace korvo::questionbank
