#pragma once

#include "questionbank/CourseParameterNames.h"
#include "questionbank/SubtreeStatistics.h"

#include <QDialog>

class QButtonGroup;
class QTreeWidget;

namespace korvo::questionbank {

// "试题统计": the questions of a catalogue subtree counted by question type, difficulty, knowledge type
// or level, with their score sums.
class TGeneralTongjiForm : public QDialog
{
    Q_OBJECT
public:
    using Kind = CourseParameterNames::Kind;

    TGeneralTongjiForm(const SubtreeStatistics& stats, const CourseParameterNames& names,
                       QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }
    void choose(Kind kind);

public Q_SLOTS:
    void RadioGroup1Click();

private:
    SubtreeStatistics m_stats;
    CourseParameterNames m_names;
    QButtonGroup* m_choice;
    QTreeWidget* m_list;
};

} // namespace korvo::questionbank
