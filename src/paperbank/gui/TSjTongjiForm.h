#pragma once

#include "paperbank/PaperQuestion.h"
#include "paperbank/PaperStatistics.h"

#include <QDialog>
#include <QList>
#include <array>

class QTabWidget;
class QTableWidget;

namespace korvo::db {
class Database;
}
namespace korvo::questionbank {
class CourseParameterNames;
}

namespace korvo::paperbank {

// "试卷各参数统计": how the score and the questions of the selected paper's working list (unsaved
// changes included) spread over the course's question types, difficulties, ability levels and degrees;
// one page each, computed when the page is shown.
class TSjTongjiForm : public QDialog
{
    Q_OBJECT
public:
    TSjTongjiForm(db::Database& db, int courseId, const QList<PaperQuestionRow>& rows,
                  const questionbank::CourseParameterNames& names, QWidget* parent = nullptr);

    QTableWidget* grid(int page) const { return m_grids[size_t(page)]; }
    QTabWidget* pages() const { return m_pages; }

    void FormShow();
    void PageControlChange(int page);

protected:
    void showEvent(QShowEvent* event) override;

private:
    db::Database& m_db;
    int m_courseId;
    QList<PaperQuestionRow> m_rows;
    const questionbank::CourseParameterNames& m_names;
    PaperStatistics::Counts m_counts;
    QTabWidget* m_pages;
    std::array<QTableWidget*, 4> m_grids{};
};

} // namespace korvo::paperbank
