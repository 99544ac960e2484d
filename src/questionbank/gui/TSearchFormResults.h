#pragma once

#include "questionbank/CourseParameterNames.h"
#include "questionbank/SearchResult.h"

#include <QAbstractTableModel>

namespace korvo::questionbank {

// The result list of the search window: one row per question found, in the order the search reports
// them. Rows can be dragged onto the question-bank tree (QuestionDragData, origin Search).
class TSearchFormResults : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Path,       // "所在目录"
        Number,     // "编号"
        Type,       // "题型"
        Difficulty, // "难度"
        Score,      // "分值"
        AnswerTime, // "答题时间"
        Knowledge,  // "知识类型"
        Level,      // "级别"
        UsageCount, // "使用次数"
        ColumnCount
    };
    static QStringList headers();
    static QVector<int> widths();

    explicit TSearchFormResults(QObject* parent = nullptr);

    void setCourse(int courseId) { m_courseId = courseId; }
    void setNames(const CourseParameterNames& names);

    void clear();
    void append(const SearchResults& batch);
    // Takes the question's row out; false when it is not listed.
    bool removeQuestion(int stId);
    // Puts the question's new values into its row; false when it is not listed.
    bool replace(const SearchResult& result);

    const SearchResult& at(int row) const { return m_rows.at(row); }
    int count() const { return int(m_rows.size()); }
    int rowOf(int stId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // The question ids of the rows among indexes, top to bottom, each once.
    QList<int> questionIds(const QModelIndexList& indexes) const;

private:
    SearchResults m_rows;
    CourseParameterNames m_names;
    int m_courseId = 0;
};

} // namespace korvo::questionbank
