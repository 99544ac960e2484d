/*
 * Builds the "试题参数" dialog: four lists (type, difficulty, knowledge type, level) filled from the
 * course's parameter tables and three edits (score, answer time, usage count), with a tick box
 * beside each in batch mode. The database constructor reads the lists and hands them to the second
 * constructor, which builds the dialog from lists it is given, with no database. input() gathers
 * the widgets into a ParameterInput. BitBtn1Click checks that input, writes it into the caller's
 * record and, in a batch, keeps the ticks for ticks() and sets confirmed(). The record is held by
 * reference, so it must outlive the dialog.
 */
#include "questionbank/gui/TNewStCanshuForm.h"

#include "questionbank/ParameterTableStore.h"
#include "ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo::questionbank {

namespace {

using Kind = CourseParameterNames::Kind;

// The array order fixes the index used in build() and input(): 0 type, 1 difficulty, 2 knowledge
// type, 3 level. Nothing here catches what the stores throw, so a read failure leaves the
// constructor.
std::array<TNewStCanshuForm::Choices, 4> loadChoices(db::Database& db, int courseId)
{
    return {ParameterTableStore(db, courseId, Kind::QuestionType).choices(),
            ParameterTableStore(db, courseId, Kind::Difficulty).choices(),
            ParameterTableStore(db, courseId, Kind::KnowledgeType).choices(),
            ParameterTableStore(db, courseId, Kind::Level).choices()};
}

// Shows the refusal text that ParameterInput::check() returns.
void information(const QString& text)
{
    ui::DialogService::instance().message(QStringLiteral("信息提示"), text, ui::Icon::Information);
}

} // namespace

// Delegates, so the lists are read before the QDialog base and the widgets exist.
TNewStCanshuForm::TNewStCanshuForm(db::Database& db, int courseId, QuestionEditorRecord& record, bool batch,
                                   QWidget* parent)
    : TNewStCanshuForm(loadChoices(db, courseId), record, batch, parent)
{
}

TNewStCanshuForm::TNewStCanshuForm(const std::array<Choices, 4>& choices, QuestionEditorRecord& record,
                                   bool batch, QWidget* parent)
    : QDialog(parent), m_record(record), m_batch(batch)
{
    setObjectName(QStringLiteral("TNewStCanshuForm"));
    setWindowTitle(QStringLiteral("试题参数"));
    build(choices);
}

void TNewStCanshuForm::build(const std::array<Choices, 4>& choices)
{
    static const char* const listNames[4] = {"TxList", "NanduList", "ZhishiList", "ZhongyaoList"};
    static const char* const tickNames[4] = {"TxCheck", "NanduCheck", "ZhishiCheck", "ZhongyaoCheck"};
    const QString titles[4] = {QStringLiteral("题型"), QStringLiteral("难度"), QStringLiteral("知识类型"),
                               QStringLiteral("级别")};
    // The four list values of the record, in the same index order as the list names and the
    // choices.
    const int current[4] = {m_record.Tx, m_record.Nandu, m_record.Zhishi, m_record.Zhongyao};
    // The tick boxes start from a default ParameterTicks, not from the record, so every batch
    // visit starts with the same ticks.
    const ParameterTicks defaults;
    const bool ticked[4] = {defaults.tx, defaults.nandu, defaults.zhishi, defaults.zhongyao};

    auto* grid = new QGridLayout;
    QLabel* labels[4];
    for (int i = 0; i < 4; ++i) {
        labels[i] = new QLabel(titles[i], this);
        labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        m_lists[i] = new QComboBox(this);
        m_lists[i]->setObjectName(QLatin1String(listNames[i]));
        for (const auto& [id, name] : choices[size_t(i)])
            m_lists[i]->addItem(name, id);
        // When the record's id is not among the choices, findData gives -1 and the list shows no
        // item; input() then leaves that parameter empty.
        m_lists[i]->setCurrentIndex(m_lists[i]->findData(current[i]));
        m_listTicks[i] = new QCheckBox(this);
        m_listTicks[i]->setObjectName(QLatin1String(tickNames[i]));
        m_listTicks[i]->setChecked(ticked[i]);
        m_listTicks[i]->setVisible(m_batch);
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(m_lists[i], i, 1);
        grid->addWidget(m_listTicks[i], i, 2);
    }
    // Index 0 is the type row.
    m_typeLabel = labels[0];
    // In a batch the type is never changed.
    m_typeLabel->setVisible(!m_batch);
    m_lists[0]->setVisible(!m_batch);
    // The type tick stays hidden even in a batch, but input() still reads its checked state, which
    // is the default from ParameterTicks.
    m_listTicks[0]->setVisible(false);

    // Adds one labelled edit with its tick box on a grid row and hands the new widgets back
    // through the reference parameters. Rows 4 and 5 follow the four list rows 0 to 3.
    auto addEdit = [&](int row, const QString& title, const char* name, const char* tickName,
                       QLineEdit*& edit, QCheckBox*& tick) {
        auto* label = new QLabel(title, this);
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        tick = new QCheckBox(this);
        tick->setObjectName(QLatin1String(tickName));
        tick->setVisible(m_batch);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(tick, row, 2);
    };
    addEdit(4, QStringLiteral("分值"), "FenzhiEdit", "FenzhiCheck", m_fenzhi, m_fenzhiTick);
    addEdit(5, QStringLiteral("答题时间"), "TimeOverEdit", "TimeOverCheck", m_timeOver, m_timeOverTick);
    m_fenzhiTick->setChecked(defaults.fenzhi);
    m_timeOverTick->setChecked(defaults.timeOver);

    // The usage count sits in its own panel; in a batch it moves down to make room for its tick box.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // The panel has no layout: its children are placed with move(), so the panel needs a fixed
    // size to hold them.
    panel->setFixedSize(160, 100);
    m_zjTimesLabel = new QLabel(QStringLiteral("使用次数"), panel);
    m_zjTimesLabel->setObjectName(QStringLiteral("ZjTimesLabel"));
    m_zjTimes = new QLineEdit(panel);
    m_zjTimes->setObjectName(QStringLiteral("ZjTimesEdit"));
    m_zjTimes->resize(45, 21);
    m_zjTimesTick = new QCheckBox(panel);
    m_zjTimesTick->setObjectName(QStringLiteral("ZjTimesCheck"));
    m_zjTimesTick->setChecked(defaults.zjTimes);
    m_zjTimesTick->setVisible(m_batch);
    // In a batch the label sits at y 56, its tick at (73, 54) beside it and the edit at y 72.
    // Otherwise the label is at y 8 and the edit at y 24.
    if (m_batch) {
        m_zjTimes->move(24, 72);
        m_zjTimesLabel->move(24, 56);
        m_zjTimesTick->move(73, 54);
    } else {
        m_zjTimes->move(24, 24);
        m_zjTimesLabel->move(24, 8);
    }

    // The record holds the stored values of a changed question, the defaults ("5.0", "5", "0") of a new
    // question or a batch, and what an earlier visit of this dialog in the same edit stored.
    m_fenzhi->setText(ParameterInput::scoreText(m_record.Fenzhi));
    m_timeOver->setText(QString::number(m_record.TimeOver));
    m_zjTimes->setText(QString::number(m_record.ZjTimes));

    m_hint = new QLabel(QStringLiteral("提示：参数名后打勾的参数将被修改。"), this);
    m_hint->setObjectName(QStringLiteral("HintLabel"));
    // The hint explains the tick boxes, so it is shown only in a batch.
    m_hint->setVisible(m_batch);

    auto* ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    // OK may keep the dialog open when check() refuses. Cancel rejects without touching the
    // record.
    connect(ok, &QPushButton::clicked, this, &TNewStCanshuForm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(panel);
    layout->addWidget(m_hint);
    layout->addLayout(buttons);
}

// The texts are taken as typed; ParameterInput::check() validates them later. The batch flag lets
// check() and store() tell the two modes apart.
ParameterInput TNewStCanshuForm::input() const
{
    ParameterInput in;
    std::optional<int>* values[4] = {&in.tx, &in.nandu, &in.zhishi, &in.zhongyao};
    for (int i = 0; i < 4; ++i) {
        // A list with no current item (index -1) leaves its optional empty.
        if (m_lists[i]->currentIndex() >= 0)
            *values[i] = m_lists[i]->currentData().toInt();
    }
    in.fenzhi = m_fenzhi->text();
    in.timeOver = m_timeOver->text();
    in.zjTimes = m_zjTimes->text();
    in.ticks.tx = m_listTicks[0]->isChecked();
    in.ticks.nandu = m_listTicks[1]->isChecked();
    in.ticks.zhishi = m_listTicks[2]->isChecked();
    in.ticks.zhongyao = m_listTicks[3]->isChecked();
    in.ticks.fenzhi = m_fenzhiTick->isChecked();
    in.ticks.timeOver = m_timeOverTick->isChecked();
    in.ticks.zjTimes = m_zjTimesTick->isChecked();
    in.batch = m_batch;
    return in;
}

void TNewStCanshuForm::BitBtn1Click()
{
    // The check comes first, so a refused input changes neither the record nor the ticks, and the
    // dialog stays open.
    const ParameterInput in = input();
    const QString refusal = in.check();
    if (!refusal.isEmpty()) {
        information(refusal);
        return;
    }
    in.store(m_record);
    // Outside a batch the caller learns the outcome only from accept(); the ticks and confirmed()
    // are set only in a batch.
    if (m_batch) {
        m_ticks = in.ticks;
        m_confirmed = true;
    }
    accept();
}

} // namespace korvo::questionbank
