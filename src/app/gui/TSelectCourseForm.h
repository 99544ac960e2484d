#pragma once

#include "app/CourseChoice.h"
#include "app/SessionState.h"

#include <QDialog>

class QTreeWidget;
class QPushButton;

namespace korvo::app {

// "课程选择": the user picks a course and enters its question bank or paper bank.
class TSelectCourseForm : public QDialog
{
    Q_OBJECT
public:
    enum class Bank
    {
        Question,
        Paper,
    };

    TSelectCourseForm(SessionState& session, const QVector<CourseRightsRow>& courses, Bank bank,
                      QWidget* parent = nullptr);

    QTreeWidget* courseList() const { return m_list; }

public Q_SLOTS:
    void BitBtn1Click(); // "进 入"

private:
    void fitColumns();
    void selectCurrentCourse();

    SessionState& m_session;
    QVector<CourseRightsRow> m_courses;
    Bank m_bank;
    QTreeWidget* m_list;
};

} // namespace korvo::app
