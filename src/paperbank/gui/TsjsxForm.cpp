/*
 * Shows the strategy's four share lists from StrategyEditor::shares as editable two-column grids,
 * one per kind in KindTitles order. Beside them are per-category question counts for the kind
 * chosen in the combo box. The grids are the only working copy: lists() reads them back into
 * ShareRow values, and both "存储" and "确定" check those with StrategyEditor::sharesRefusal. "存储"
 * then stores them as defaults, while "确定" hands them to the editor through confirmShares. "统计"
 * fetches statistics for all four kinds at once and caches them in m_counted, so switching the
 * combo box only redraws from the cache.
 */
#include "paperbank/gui/TsjsxForm.h"
#include "paperbank/gui/ErrorPrompt.h"

#include "db/DbError.h"
#include "ui/DialogService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvo::paperbank {

namespace {

// The combo box index is used as the index into m_counted, which BitBtn3Click fills by kindIndex,
// so these titles must stay in kindIndex order.
const char* const KindTitles[] = {"题型", "难度", "知识类型", "级别"};

} // namespace

TsjsxForm::TsjsxForm(StrategyEditor& editor, QWidget* parent) : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("TsjsxForm"));
    setWindowTitle(QStringLiteral("试卷属性设置"));
    resize(900, 560);

    // If reading fails, an error is shown, the four lists stay empty, and the dialog opens with
    // empty grids.
    std::array<QVector<ShareRow>, 4> lists;
    try {
        lists = editor.shares();
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读试卷属性失败！"));
    }
    auto* grids = new QGridLayout;
    for (int k = 0; k < 4; ++k) {
        auto* box = new QGroupBox(QString::fromUtf8(KindTitles[k]), this);
        auto* grid = new QTableWidget(box);
        grid->setObjectName(QStringLiteral("DBGrid%1").arg(k + 1));
        grid->setColumnCount(2);
        grid->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("数值")});
        grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        grid->verticalHeader()->hide();
        grid->setRowCount(int(lists[k].size()));
        for (int r = 0; r < lists[k].size(); ++r) {
            auto* name = new QTableWidgetItem(lists[k][r].name);
            // The name cell is read-only and carries the row's index in UserRole, which lists()
            // reads back so each row keeps its identity.
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            name->setData(Qt::UserRole, lists[k][r].index);
            grid->setItem(r, 0, name);
            auto* value = new QTableWidgetItem;
            // The value is stored under EditRole as a number, so the default delegate edits it as
            // an integer and lists() reads it back with toInt.
            value->setData(Qt::EditRole, lists[k][r].percent);
            grid->setItem(r, 1, value);
        }
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(grid);
        m_grids[size_t(k)] = grid;
        // The four boxes fill a 2 by 2 grid: k = 0 at row 0 column 0, k = 1 at row 0 column 1, k =
        // 2 at row 1 column 0 and k = 3 at row 1 column 1.
        grids->addWidget(box, k / 2, k % 2);
    }

    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("ComboBox1"));
    for (const char* title : KindTitles)
        m_choice->addItem(QString::fromUtf8(title));
    connect(m_choice, &QComboBox::currentIndexChanged, this, &TsjsxForm::showStatistics);
    m_statistics = new QTreeWidget(this);
    m_statistics->setObjectName(QStringLiteral("ListView1"));
    m_statistics->setRootIsDecorated(false);
    m_statistics->setHeaderLabels(
        {QStringLiteral("名称"), QStringLiteral("题数"), QStringLiteral("总分"), QStringLiteral("平均分")});
    // The average column is hidden, but showStatistics still fills it.
    m_statistics->setColumnHidden(3, true);
    auto* side = new QVBoxLayout;
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("属性选择"), this));
    choice->addWidget(m_choice, 1);
    side->addLayout(choice);
    side->addWidget(m_statistics, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(grids, 3);
    top->addLayout(side, 2);

    const QList<QPair<QString, QString>> buttonSpecs = {{QStringLiteral("清零"), QStringLiteral("BitBtn4")},
                                                        {QStringLiteral("存储"), QStringLiteral("BitBtn5")},
                                                        {QStringLiteral("统计"), QStringLiteral("BitBtn3")},
                                                        {QStringLiteral("确定"), QStringLiteral("BitBtn1")},
                                                        {QStringLiteral("取消"), QStringLiteral("BitBtn2")}};
    const QList<void (TsjsxForm::*)()> handlers = {&TsjsxForm::BitBtn4Click, &TsjsxForm::BitBtn5Click,
                                                   &TsjsxForm::BitBtn3Click, &TsjsxForm::BitBtn1Click,
                                                   &TsjsxForm::BitBtn2Click};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < buttonSpecs.size(); ++i) {
        auto* b = new QPushButton(buttonSpecs[i].first, this);
        b->setObjectName(buttonSpecs[i].second);
        connect(b, &QPushButton::clicked, this, handlers[i]);
        // The stretch added before index 3 pushes "确定" and "取消" to the right, away from the first
        // three buttons. For this reason, buttonSpecs and handlers must stay in the same order.
        if (i == 3)
            buttons->addStretch();
        buttons->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("组卷方案 ：") + editor.record().name, this);
    title->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(title);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

// Rebuilds the four lists from the grids, so the values as edited in the cells are what get
// checked and stored. It relies on both cells of every row having an item, which the constructor
// creates for each row.
std::array<QVector<ShareRow>, 4> TsjsxForm::lists() const
{
    std::array<QVector<ShareRow>, 4> out;
    for (int k = 0; k < 4; ++k) {
        const QTableWidget* grid = m_grids[size_t(k)];
        for (int r = 0; r < grid->rowCount(); ++r)
            out[k] << ShareRow{grid->item(r, 0)->data(Qt::UserRole).toInt(), grid->item(r, 0)->text(),
                               grid->item(r, 1)->data(Qt::EditRole).toInt()};
    }
    return out;
}

// Only zeroes the value column in the grids; nothing is written until "存储" or "确定".
void TsjsxForm::BitBtn4Click()
{
    for (QTableWidget* grid : m_grids)
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->item(r, 1)->setData(Qt::EditRole, 0);
}

void TsjsxForm::BitBtn5Click()
{
    // A list that sharesRefusal rejects is never stored; the refusal text is shown instead.
    const auto current = lists();
    const QString refusal = StrategyEditor::sharesRefusal(current);
    if (!refusal.isEmpty()) {
        errorPrompt(refusal);
        return;
    }
    // A database failure is reported, and the dialog stays open with the edited values.
    try {
        m_editor.storeDefaults(current);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("存储缺省比例失败！"));
    }
}

void TsjsxForm::BitBtn3Click()
{
    try {
        // On a failure, the statistics list is not redrawn and m_hasCounts keeps its previous
        // value. Kinds already fetched in this pass have still replaced their cached rows.
        for (ShareKind k : AllShareKinds)
            m_counted[size_t(kindIndex(k))] = m_editor.statistics(k);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("统计试题失败！"));
        return;
    }
    m_hasCounts = true;
    showStatistics();
}

void TsjsxForm::showStatistics()
{
    m_statistics->clear();
    // Before the first successful "统计" the list stays empty, whatever kind is chosen.
    if (!m_hasCounts)
        return;
    for (const auto& row : m_counted[size_t(m_choice->currentIndex())]) {
        // A category with no questions shows "无试题" as its count and an empty average, so the
        // average is never computed with a zero divisor.
        const QString count = row.count == 0 ? QStringLiteral("无试题") : QString::number(row.count);
        const QString average = row.count == 0 ? QString() : QString::number(row.score / row.count, 'f', 1);
        new QTreeWidgetItem(m_statistics, {row.name, count, QString::number(row.score), average});
    }
}

void TsjsxForm::BitBtn1Click()
{
    const auto current = lists();
    const QString refusal = StrategyEditor::sharesRefusal(current);
    if (!refusal.isEmpty()) {
        errorPrompt(refusal);
        return;
    }
    // Once the lists pass the same check as "存储", they go to the editor through confirmShares and
    // the dialog is accepted.
    m_editor.confirmShares(current);
    accept();
}

void TsjsxForm::BitBtn2Click()
{
    reject();
}

} // namespace korvo::paperbank
