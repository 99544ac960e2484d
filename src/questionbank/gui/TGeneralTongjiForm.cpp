/*
 * Builds the statistics dialog. Four radio buttons pick one parameter table, and a three-column
 * list shows the name, question count and total score of each entry from StatisticsTable. The
 * statistics and names are supplied at construction, and each button click rebuilds the list from
 * scratch.
 */
#include "questionbank/gui/TGeneralTongjiForm.h"

#include "questionbank/StatisticsTable.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace korvo::questionbank {

TGeneralTongjiForm::TGeneralTongjiForm(const SubtreeStatistics& stats, const CourseParameterNames& names,
                                       QWidget* parent)
    : QDialog(parent), m_stats(stats), m_names(names)
{
    setObjectName(QStringLiteral("TGeneralTongjiForm"));
    setWindowTitle(QStringLiteral("试题统计"));
    resize(300, 420);

    auto* group = new QGroupBox(QStringLiteral("请选择要统计的选项"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    m_choice = new QButtonGroup(this);
    auto* groupLayout = new QHBoxLayout(group);
    const QString texts[4] = {QStringLiteral("题型"), QStringLiteral("难度"), QStringLiteral("知识类型"),
                              QStringLiteral("级别")};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(texts[i], group);
        b->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        // Button ids 0 to 3 have to equal the Kind values, because choose and RadioGroup1Click
        // cast between the two.
        m_choice->addButton(b, i);
        groupLayout->addWidget(b);
    }
    connect(m_choice, &QButtonGroup::idClicked, this, [this](int) { RadioGroup1Click(); });

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("类型"), QStringLiteral("题数"), QStringLiteral("总分")});
    m_list->setColumnWidth(0, 85);
    m_list->setColumnWidth(1, 60);
    m_list->setColumnWidth(2, 65);

    auto* close = new QPushButton(QStringLiteral("关  闭"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_list, 1);
    layout->addWidget(close, 0, Qt::AlignHCenter);

    // The list is filled once before the dialog is shown, with question type preselected.
    choose(Kind::QuestionType);
}

void TGeneralTongjiForm::choose(Kind kind)
{
    m_choice->button(int(kind))->setChecked(true);
    RadioGroup1Click();
}

void TGeneralTongjiForm::RadioGroup1Click()
{
    // checkedId returns -1 when no button is checked; the clamp turns that into 0, which is
    // question type.
    const Kind kind = Kind(std::max(0, m_choice->checkedId()));
    // The list is cleared first so that rows from an earlier choice do not remain.
    m_list->clear();
    for (const StatisticsTable::Row& row : StatisticsTable::rows(m_stats, m_names, kind))
        new QTreeWidgetItem(m_list, {row.name, row.count, row.score});
}

} // namespace korvo::questionbank
