#pragma once

#include <QTreeWidget>

namespace korvo::questionbank {

// The question list of the question-bank window ("ListView1"): report view, whole rows, several rows
// selectable, read-only. A click on a column header sorts by that column as text; selected questions
// are dragged onto the catalogue tree.
class QuestionListWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit QuestionListWidget(QWidget* parent = nullptr);

    // The catalogue and course the listed questions belong to (carried by drags).
    void setSource(int courseId, int muluId);
    int sourceCatalogue() const { return m_muluId; }

    // The question id of a row (column 0).
    static int questionId(const QTreeWidgetItem* item);
    QList<int> selectedIds() const;
    QTreeWidgetItem* findQuestion(int stId) const;

    // Sorts by column, ascending, as text ignoring case.
    void sortByColumn(int column);
    int sortColumn() const { return m_sortColumn; }

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

private:
    int m_courseId = 0;
    int m_muluId = 0;
    int m_sortColumn = 0;
};

// A row of the list; compares as text without case, whatever the column holds.
class QuestionListItem : public QTreeWidgetItem
{
public:
    explicit QuestionListItem(const QStringList& texts) : QTreeWidgetItem(texts, UserType + 17) {}
    bool operator<(const QTreeWidgetItem& other) const override;
};

} // namespace korvo::questionbank
