/*
 * Composes a paper automatically from the leaf folders under one question-bank folder. The user
 * first counts the bank through the tree's context menu; this fills m_leaves and m_counts and
 * reveals the type rows whose questions carry a score. The user then enters, per question type,
 * how many questions and how many points each, and the row and paper totals are recomputed as
 * fields are left. "组新试卷" draws questions and writes a new paper into the target folder, keeping
 * its id in m_resultPaper. "组题到当前试卷" draws questions not already in m_resultPaper and adds them to
 * it. Both buttons store the typed settings first and refuse to draw before counting or when a
 * count exceeds the bank. Draws use m_random, which setRandom can replace.
 */
#include "paperbank/gui/Tzidongzujuan2Form.h"

#include "app/SessionState.h"
#include "db/DbError.h"
#include "paperbank/AutomaticPaperWriter.h"
#include "paperbank/CompositionRandom.h"
#include "paperbank/PaperStore.h"
#include "paperbank/PaperTypeStore.h"
#include "paperbank/WorkingQuestionList.h"
#include "paperbank/gui/CompositionFolderTree.h"
#include "paperbank/gui/PaperBankHost.h"
#include "questionbank/CourseParameterNames.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace korvo::paperbank {

namespace {

// Typed before counting: the requested numbers cannot be compared with the bank.
const QString CountFirstText = QStringLiteral("请先在题库目录上用右键菜单“统计题数”统计所选目录的试题数。");

// Reads a masked field as an integer; the two digit positions give 0 to 99, and blank text gives
// 0.
int fieldValue(const QLineEdit* edit)
{
    return edit->text().trimmed().toInt();
}

} // namespace

Tzidongzujuan2Form::Tzidongzujuan2Form(PaperBankHost& host, int targetFolder, QWidget* parent)
    : QDialog(parent), m_host(host), m_targetFolder(targetFolder)
{
    setObjectName(QStringLiteral("Tzidongzujuan2Form"));
    setWindowTitle(QStringLiteral("自动组卷"));
    resize(900, 640);

    m_tree = new CompositionFolderTree(host.questionCatalogueTree(), this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_popup = new QMenu(this);
    auto* count = m_popup->addAction(QStringLiteral("统计题数"));
    count->setObjectName(QStringLiteral("N1"));
    connect(count, &QAction::triggered, this, &Tzidongzujuan2Form::N1Click);
    // Right-clicking an item makes it current before the menu opens, so "统计题数" counts the folder
    // that was clicked. Clicks on empty space show no menu.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* item = m_tree->itemAt(pos)) {
            m_tree->setCurrentItem(item);
            m_popup->popup(m_tree->viewport()->mapToGlobal(pos));
        }
    });

    auto* grid = new QGridLayout;
    const QStringList headers = {QStringLiteral("题型"), QStringLiteral("库中题数"),
                                 QStringLiteral("组卷题数"), QStringLiteral("每题分数"),
                                 QStringLiteral("该题型总分")};
    for (int c = 0; c < headers.size(); ++c)
        grid->addWidget(new QLabel(headers[c], this), 0, c);
    // Rows are indexed by question type starting at 1, and index 0 of m_rows is not used. Every
    // row starts hidden and becomes visible only after a count finds scored questions of that
    // type.
    for (int t = 1; t <= Rows; ++t) {
        Row& r = m_rows[size_t(t)];
        r.name = new QLabel(this);
        r.name->setObjectName(QStringLiteral("TxLabel%1").arg(t));
        r.bank = new QLabel(QStringLiteral("库中题数"), this);
        r.bank->setObjectName(QStringLiteral("KsLabel%1").arg(t));
        r.count = new QLineEdit(QStringLiteral("00"), this);
        r.count->setObjectName(QStringLiteral("TSMaskEdit%1").arg(t));
        r.score = new QLineEdit(QStringLiteral("00"), this);
        r.score->setObjectName(QStringLiteral("TFMaskEdit%1").arg(t));
        for (QLineEdit* e : {r.count, r.score}) {
            // Each field holds two digit positions. Both fields of every row share one handler,
            // which recomputes all the totals.
            e->setInputMask(QStringLiteral("00"));
            e->setMaximumWidth(50);
            connect(e, &QLineEdit::editingFinished, this, &Tzidongzujuan2Form::TSMaskEdit1Exit);
        }
        r.total = new QLabel(QStringLiteral("0"), this);
        r.total->setObjectName(QStringLiteral("ZfLabel%1").arg(t));
        const QList<QWidget*> cells = {r.name, r.bank, r.count, r.score, r.total};
        for (int c = 0; c < cells.size(); ++c) {
            grid->addWidget(cells[c], t, c);
            cells[c]->setVisible(false);
        }
    }
    m_paperTotal = new QLabel(QStringLiteral("试卷总分：0"), this);
    m_paperTotal->setObjectName(QStringLiteral("Label6"));
    // The paper total sits below the last type row and spans all five columns; the stretch after
    // it keeps the rows packed at the top.
    grid->addWidget(m_paperTotal, Rows + 1, 0, 1, 5);
    grid->setRowStretch(Rows + 2, 1);
    auto* right = new QWidget(this);
    right->setLayout(grid);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setSizes({300, 600});

    m_name = new QLineEdit(QStringLiteral("默认试卷名"), this);
    m_name->setObjectName(QStringLiteral("Edit1"));
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("DBLookupComboBox1"));
    auto* fresh = new QPushButton(QStringLiteral("组新试卷"), this);
    fresh->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("取    消"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto* into = new QPushButton(QStringLiteral("组题到当前试卷"), this);
    into->setObjectName(QStringLiteral("Button3"));
    auto* cancel2 = new QPushButton(QStringLiteral("取    消"), this);
    cancel2->setObjectName(QStringLiteral("Button4"));
    connect(fresh, &QPushButton::clicked, this, &Tzidongzujuan2Form::Button1Click);
    connect(into, &QPushButton::clicked, this, &Tzidongzujuan2Form::Button3Click);
    connect(cancel, &QPushButton::clicked, this, &Tzidongzujuan2Form::Button2Click);
    connect(cancel2, &QPushButton::clicked, this, &Tzidongzujuan2Form::Button2Click);

    auto* bottom = new QGridLayout;
    bottom->addWidget(new QLabel(QStringLiteral("请输入试卷名称:"), this), 0, 0);
    bottom->addWidget(m_name, 0, 1);
    bottom->addWidget(fresh, 0, 2);
    bottom->addWidget(cancel, 0, 3);
    bottom->addWidget(new QLabel(QStringLiteral("请选择试卷类型:"), this), 1, 0);
    bottom->addWidget(m_types, 1, 1);
    bottom->addWidget(into, 1, 2);
    bottom->addWidget(cancel2, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    // Seeded from the clock by default. Both draws dereference m_random, so setRandom must not be
    // given a null pointer.
    m_random = std::make_unique<SeededRandom>(SeededRandom::fromClock());
    activate();
}

Tzidongzujuan2Form::~Tzidongzujuan2Form() = default;

void Tzidongzujuan2Form::setRandom(std::unique_ptr<CompositionRandom> random)
{
    m_random = std::move(random);
}

bool Tzidongzujuan2Form::hasName(int type) const
{
    return !m_host.parameterNames().typeName(type).isEmpty();
}

void Tzidongzujuan2Form::activate()
{
    // Type names come from the course parameters. A type without a name keeps an empty label, and
    // hasName leaves it out of typedRows and out of the rows updated after a count.
    for (int t = 1; t < Rows; ++t)
        if (hasName(t))
            m_rows[size_t(t)].name->setText(m_host.parameterNames().typeName(t));
    recomputeTotals();
    // A failure while reading paper types is ignored and leaves the combo box empty; a new paper
    // then gets typeId 0 from the empty current data.
    try {
        for (const PaperType& type : PaperTypeStore(m_host.database()).types())
            m_types->addItem(type.name, type.id);
    } catch (const db::DbError&) {
    }
    m_types->setCurrentIndex(m_types->count() > 0 ? 0 : -1);
    const QList<int> selected = m_host.selectedPaperIds();
    // Only a single selected paper becomes the target of "组题到当前试卷". None or several selected
    // papers give 0, which Button3Click refuses.
    m_resultPaper = selected.size() == 1 ? selected.first() : 0;
}

// Sums count times score over rows 1 to 19, including hidden rows. For example, 10 questions at 2
// points and 5 at 4 points give row totals of 20 and 20 and a paper total of 40.
void Tzidongzujuan2Form::recomputeTotals()
{
    int paper = 0;
    for (int t = 1; t < Rows; ++t) {
        const Row& r = m_rows[size_t(t)];
        const int total = fieldValue(r.count) * fieldValue(r.score);
        r.total->setText(QString::number(total));
        paper += total;
    }
    m_paperTotal->setText(QStringLiteral("试卷总分：") + QString::number(paper));
}

void Tzidongzujuan2Form::TSMaskEdit1Exit()
{
    recomputeTotals();
}

void Tzidongzujuan2Form::N1Click()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // A folder that unlockedFolder reports as 0 is not counted, and the earlier counts stay.
    if (!item || m_tree->unlockedFolder(item) == 0)
        return;
    // Only the first MaxLeafFolders leaves are kept. This same list is what both draws later use.
    m_leaves = CompositionFolderTree::leafFolders(item).mid(0, AutomaticComposition::MaxLeafFolders);
    try {
        // On failure the error is shown and the rows are not updated.
        m_counts = AutomaticComposition(m_host.database(), m_host.session().CurCourseID).count(m_leaves);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("统计题数失败！"));
        return;
    }
    for (int t = 1; t < Rows; ++t) {
        if (!hasName(t))
            continue;
        Row& r = m_rows[size_t(t)];
        r.bank->setText(QString::number(m_counts->of(t)));
        // Only types with a nonzero counted score are revealed and reset to "00". Rows of other
        // types keep their earlier visibility and entries, though their bank number is still
        // refreshed.
        if (m_counts->scoreOf(t) != 0) {
            for (QWidget* w : QList<QWidget*>{r.name, r.bank, r.count, r.score, r.total})
                w->setVisible(true);
            r.count->setText(QStringLiteral("00"));
            r.score->setText(QStringLiteral("00"));
        }
    }
    recomputeTotals();
}

// Every named type from 1 to 19 yields a row, including hidden rows and those with a count of 0.
QList<AutomaticTypeRow> Tzidongzujuan2Form::typedRows() const
{
    QList<AutomaticTypeRow> rows;
    for (int t = 1; t < Rows; ++t)
        if (hasName(t))
            rows << AutomaticTypeRow{t, fieldValue(m_rows[size_t(t)].count),
                                     fieldValue(m_rows[size_t(t)].score)};
    return rows;
}

// Called before the count checks in both draws, so the typed numbers are remembered even when the
// draw is then refused.
void Tzidongzujuan2Form::store(const QList<AutomaticTypeRow>& rows)
{
    try {
        AutomaticComposition(m_host.database(), m_host.session().CurCourseID).storeSettings(rows);
    } catch (const db::DbError&) {
        // The settings are only remembered for the next composition; composing goes on without them.
    }
}

bool Tzidongzujuan2Form::countsAllow(const QList<AutomaticTypeRow>& rows)
{
    // With no count since the dialog opened there is nothing to compare with, so the user is asked
    // to count first.
    if (!m_counts) {
        ui::remind(CountFirstText);
        return false;
    }
    for (const AutomaticTypeRow& r : rows) {
        // Each requested count must not exceed the counted bank number for its type. For example,
        // asking for 12 against 10 counted refuses the whole draw.
        if (r.count > m_counts->of(r.type)) {
            ui::inform(AutomaticComposition::CountExceedsBankText);
            return false;
        }
    }
    return true;
}

void Tzidongzujuan2Form::Button1Click()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const db::TMyRec* rec = ui::CatalogueTreeView::record(item);
    if (!rec)
        return;
    // The permission check is on the current tree item. The draw itself uses m_leaves from the
    // last count.
    if (!rec->CanView) {
        ui::remind(QStringLiteral("没有权限查看该目录！"));
        return;
    }
    // Recomputed here because a field may still have focus and may not have sent editingFinished
    // yet.
    recomputeTotals();
    const QList<AutomaticTypeRow> rows = typedRows();
    store(rows);
    if (!countsAllow(rows))
        return;
    const int courseId = m_host.session().CurCourseID;
    // Cleared before drawing, so a failed composition leaves no paper for "组题到当前试卷".
    m_resultPaper = 0;
    try {
        AutomaticComposition automatic(m_host.database(), courseId);
        const auto draw = automatic.drawNew(m_leaves, rows, *m_random);
        AutomaticPaperWriter writer(m_host.database(), courseId);
        const QList<PaperQuestion> questions = writer.questionsFor(draw.questions, rows);
        PaperStore::NewPaper paper;
        paper.folderId = m_targetFolder;
        paper.name = m_name->text();
        paper.typeId = m_types->currentData().toInt();
        const PaperStore::Result created = writer.createPaper(paper, questions);
        if (created.outcome != PaperStore::Outcome::Done) {
            ui::error(AutomaticPaperWriter::NewPaperFailedText);
            return;
        }
        // The new paper becomes the one that "组题到当前试卷" adds to and that resultPaper reports.
        m_resultPaper = created.paper.id;
    } catch (const db::DbError&) {
        ui::error(AutomaticPaperWriter::NewPaperFailedText);
        return;
    }
    ui::inform(AutomaticPaperWriter::NewPaperDoneText);
}

void Tzidongzujuan2Form::Button3Click()
{
    // A paper is needed: either the one selected when the window opened or one just made by
    // "组新试卷".
    if (m_resultPaper == 0) {
        ui::inform(AutomaticComposition::NoPaperText);
        return;
    }
    recomputeTotals();
    const QList<AutomaticTypeRow> rows = typedRows();
    // At least one type must ask for a question. The settings are still stored before this is
    // checked.
    bool any = false;
    for (const AutomaticTypeRow& r : rows)
        any = any || r.count > 0;
    store(rows);
    if (!any) {
        ui::inform(AutomaticComposition::NoCountsChosenText);
        return;
    }
    if (!countsAllow(rows))
        return;
    const int courseId = m_host.session().CurCourseID;
    try {
        // The paper's questions as stored, and as the paper bank lists them (a change not saved yet).
        QList<int> inPaper;
        for (const PaperQuestionRow& r : PaperStore(m_host.database(), courseId).questions(m_resultPaper))
            inPaper << r.question.stId;
        for (const PaperQuestionRow& r : m_host.workingList().rows())
            inPaper << r.question.stId;
        const auto draw =
            AutomaticComposition(m_host.database(), courseId).drawInto(m_leaves, rows, inPaper, *m_random);
        // NotEnoughNew means the draw found too few questions outside the paper, and nothing is
        // written.
        if (draw.outcome == AutomaticComposition::Draw::Outcome::NotEnoughNew) {
            ui::inform(AutomaticComposition::NotEnoughNewText);
            return;
        }
        AutomaticPaperWriter writer(m_host.database(), courseId);
        const PaperStore::Result added =
            writer.addToPaper(m_resultPaper, writer.questionsFor(draw.questions, rows));
        // Only Done goes on. Published, HandEntered and PaperMissing each show their own message,
        // and any other outcome is reported as a link failure.
        switch (added.outcome) {
        case PaperStore::Outcome::Done:
            break;
        case PaperStore::Outcome::Published:
            ui::inform(
                QStringLiteral("该试卷已被用于联机考试，请先到快捷试卷列表中将该试卷删除才能修改该试卷。"));
            return;
        case PaperStore::Outcome::HandEntered:
            ui::inform(AutomaticPaperWriter::HandEnteredText);
            return;
        case PaperStore::Outcome::PaperMissing:
            ui::error(QStringLiteral("该试卷可能已经被删除！"));
            return;
        default:
            ui::error(AutomaticPaperWriter::LinksFailedText);
            return;
        }
    } catch (const db::DbError&) {
        ui::error(AutomaticPaperWriter::LinksFailedText);
        return;
    }
    // The paper bank lists the paper again from what was stored.
    m_host.setPaperChanged(false);
    ui::inform(AutomaticPaperWriter::AddedDoneText);
}

void Tzidongzujuan2Form::Button2Click()
{
    reject();
}

} // namespace korvo::paperbank
