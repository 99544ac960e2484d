/*
 * Builds the difficulty feedback dialog: a threshold spin box, a list of question statistics and a
 * write button that is enabled only when the caller allows writing. recompute fills m_scale,
 * m_items and the list rows in the same order, so row i of the list describes m_items[i].
 * Button2Click relies on that pairing to gather the ticked proposals. It then writes them through
 * ItemStatistics and recomputes, so the list shows the new current difficulties. The number of
 * rows changed accumulates in m_written across writes.
 */
#include "grading/gui/TFEEDBACKForm.h"

#include "db/DbError.h"
#include "grading/TypeNames.h"
#include "ui/DialogService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvo::grading {

namespace {

// Looks up a difficulty id in the course scale. An id the scale lacks shows as its number, e.g. id
// 7 with no level 7 shows "7".
QString levelName(const QList<DifficultyLevel>& scale, int id)
{
    for (const DifficultyLevel& level : scale)
        if (level.id == id)
            return level.name;
    return QString::number(id);
}

// Two decimals, e.g. 0.8333 shows as "0.83"; a figure with no value shows as a dash.
QString figure(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("—");
}

} // namespace

TFEEDBACKForm::TFEEDBACKForm(db::Database& db, int courseId, int muluId, const QString& catalogueName,
                             bool canWrite, QWidget* parent)
    : QDialog(parent), m_db(db), m_statistics(db, courseId), m_muluId(muluId), m_canWrite(canWrite)
{
    setObjectName(QStringLiteral("TFEEDBACKForm"));
    setWindowTitle(QStringLiteral("难度反馈设置"));
    resize(900, 560);

    auto* scope = new QLabel(QStringLiteral("统计范围：%1（已阅毕的答卷）").arg(catalogueName), this);
    scope->setObjectName(QStringLiteral("Label1"));
    m_threshold = new QSpinBox(this);
    m_threshold->setObjectName(QStringLiteral("SpinEdit1"));
    // The threshold is the least number of answers a question needs before compute is asked for
    // proposals; it starts at the ItemStatistics default.
    m_threshold->setRange(1, 1000000);
    m_threshold->setValue(ItemStatistics::DefaultThreshold);
    auto* again = new QPushButton(QStringLiteral("重新统计"), this);
    again->setObjectName(QStringLiteral("Button1"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("修正"), QStringLiteral("试题号"), QStringLiteral("题型"),
                             QStringLiteral("试题内容"), QStringLiteral("答题数"), QStringLiteral("难易度"),
                             QStringLiteral("区分度"), QStringLiteral("当前难度"),
                             QStringLiteral("建议难度")});
    // Only the text column gets a fixed width; recompute also cuts the text to 60 characters.
    m_list->setColumnWidth(Text, 260);
    m_list->header()->setStretchLastSection(false);

    m_write = new QPushButton(QStringLiteral("写入难度"), this);
    m_write->setObjectName(QStringLiteral("Button2"));
    // Without write permission the button stays disabled and recompute ticks no row.
    m_write->setEnabled(canWrite);
    auto* close = new QPushButton(QStringLiteral("关  闭"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));

    auto* top = new QHBoxLayout;
    top->addWidget(scope, 1);
    top->addWidget(new QLabel(QStringLiteral("答题数不少于"), this));
    top->addWidget(m_threshold);
    top->addWidget(again);
    auto* note =
        new QLabel(QStringLiteral("难易度 = 平均得分 / 分值；区分度 = 试题得分率与试卷得分率的相关系数。"
                                  "答题数达到要求的试题按课程难度的“难度反馈百分比”（失分率）给出建议难度。"),
                   this);
    note->setWordWrap(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_write);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(note);
    layout->addLayout(bottom);

    connect(again, &QPushButton::clicked, this, &TFEEDBACKForm::recompute);
    connect(m_write, &QPushButton::clicked, this, &TFEEDBACKForm::Button2Click);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The first statistics are computed in the constructor, so a database failure shows its error
    // before the dialog appears.
    recompute();
}

void TFEEDBACKForm::recompute()
{
    // Clearing first means a failed query leaves an empty list, matching the cleared m_items,
    // instead of rows that no longer pair with m_items.
    m_list->clear();
    QHash<int, QString> types;
    try {
        m_scale = m_statistics.scale();
        m_items = m_statistics.compute(m_muluId, m_threshold->value());
        // Type names are read for the course the statistics object holds.
        types = questionTypeNames(m_db, m_statistics.courseId());
    } catch (const db::DbError&) {
        m_items.clear();
        ui::error(QStringLiteral("统计试题失败！"));
        return;
    }
    for (const ItemFigures& f : m_items) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setData(Question, Qt::DisplayRole, f.stId);
        item->setText(Type, types.value(f.tx));
        item->setText(Text, f.text.left(60));
        item->setData(Answers, Qt::DisplayRole, f.answers);
        item->setText(Facility, figure(f.facility));
        item->setText(Discrimination, figure(f.discrimination));
        item->setText(Current, levelName(m_scale, f.difficulty));
        // A question without a proposal leaves this cell empty and is never ticked.
        item->setText(Proposed, f.proposed ? levelName(m_scale, *f.proposed) : QString());
        // A proposal that changes the difficulty is ticked; the user may untick it.
        if (f.proposed && *f.proposed != f.difficulty && m_canWrite)
            item->setCheckState(Choice, Qt::Checked);
    }
}

// Walks the rows and m_items in step; the bound on both sizes keeps the index valid for each. A
// row counts only if it is checked and its proposal still differs from the current difficulty.
// Each change is a pair of question id and proposed difficulty.
void TFEEDBACKForm::Button2Click()
{
    QList<std::pair<int, int>> changes;
    for (int i = 0; i < m_list->topLevelItemCount() && i < m_items.size(); ++i) {
        const ItemFigures& f = m_items[i];
        if (m_list->topLevelItem(i)->checkState(Choice) == Qt::Checked && f.proposed &&
            *f.proposed != f.difficulty)
            changes.append({f.stId, *f.proposed});
    }
    if (changes.isEmpty()) {
        ui::remind(QStringLiteral("没有选定要修正难度的试题！"));
        return;
    }
    // Nothing is written unless the user answers Yes; the count asked about is the number of pairs
    // gathered.
    if (ui::DialogService::instance().ask(
            QStringLiteral("询问！"),
            QStringLiteral("将把选定的%1道试题的难度改为建议难度，继续吗？").arg(changes.size()),
            ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes)
        return;
    int changed = 0;
    try {
        // The count reported to the user is what apply returns, not the number of pairs asked for.
        changed = m_statistics.apply(changes);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("修改试题难度失败！"));
        return;
    }
    // Adds to the total that written() gives the caller instead of replacing it, so the total
    // covers every write made while the dialog was open.
    m_written += changed;
    ui::inform(QStringLiteral("已修改%1道试题的难度。").arg(changed));
    // Recomputing shows the written difficulties as current; rows whose proposal now matches are
    // left unticked.
    recompute();
}

} // namespace korvo::grading
