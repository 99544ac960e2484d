/*
 * Builds the strategy setup window and routes each step to its own modal dialog, all working on
 * the shared StrategyEditor. After every step dialog closes, updateButtons reads the editor's
 * state again and enables the next steps. The order is therefore range, then knowledge points,
 * then chapter weights and paper attributes. Nothing is stored here: "确定" only writes the paper
 * name into the editor and closes if the editor raises no refusal.
 */
#include "paperbank/gui/Tsetupform.h"

#include "db/DbError.h"
#include "paperbank/StrategyEditor.h"
#include "paperbank/gui/ErrorPrompt.h"
#include "paperbank/gui/TForm1.h"
#include "paperbank/gui/TsjfwForm.h"
#include "paperbank/gui/TsjsxForm.h"
#include "paperbank/gui/TzsdForm.h"
#include "ui/DialogService.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo::paperbank {

Tsetupform::Tsetupform(StrategyEditor& editor, QTreeWidget* questionTree, QWidget* parent)
    : QDialog(parent), m_editor(editor), m_questionTree(questionTree)
{
    setObjectName(QStringLiteral("Tsetupform"));
    setWindowTitle(QStringLiteral("组卷方案设置"));

    auto* name = new QLabel(QStringLiteral("组卷方案名称：") + editor.record().name, this);
    name->setObjectName(QStringLiteral("Label1"));
    m_paperName = new QLineEdit(editor.record().defaultPaperName, this);
    m_paperName->setObjectName(QStringLiteral("Edit1"));
    m_paperName->setMaxLength(StrategyRecord::MaxPaperNameLength);

    m_range = new QPushButton(QStringLiteral("考试范围"), this);
    m_range->setObjectName(QStringLiteral("BitBtn5"));
    m_knowledge = new QPushButton(QStringLiteral("知识点"), this);
    m_knowledge->setObjectName(QStringLiteral("zsdBtn"));
    m_useWeights = new QCheckBox(this);
    m_useWeights->setObjectName(QStringLiteral("CheckBox1"));
    m_weights = new QPushButton(QStringLiteral("章权重"), this);
    m_weights->setObjectName(QStringLiteral("zqzBtn"));
    m_attributes = new QPushButton(QStringLiteral("试卷属性"), this);
    m_attributes->setObjectName(QStringLiteral("sjsxBtn"));
    connect(m_range, &QPushButton::clicked, this, &Tsetupform::BitBtn5Click);
    connect(m_knowledge, &QPushButton::clicked, this, &Tsetupform::zsdBtnClick);
    connect(m_useWeights, &QCheckBox::clicked, this, &Tsetupform::CheckBox1Click);
    connect(m_weights, &QPushButton::clicked, this, &Tsetupform::zqzBtnClick);
    connect(m_attributes, &QPushButton::clicked, this, &Tsetupform::sjsxBtnClick);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &Tsetupform::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &Tsetupform::BitBtn2Click);

    auto* steps = new QGridLayout;
    steps->addWidget(m_range, 0, 0, 1, 2);
    steps->addWidget(m_knowledge, 1, 0, 1, 2);
    steps->addWidget(m_useWeights, 2, 0);
    steps->addWidget(m_weights, 2, 1);
    steps->addWidget(m_attributes, 3, 0, 1, 2);
    auto* paper = new QHBoxLayout;
    paper->addWidget(new QLabel(QStringLiteral("试卷名称："), this));
    paper->addWidget(m_paperName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(paper);
    layout->addLayout(steps);
    layout->addLayout(buttons);
    updateButtons();
}

void Tsetupform::updateButtons()
{
    // Knowledge points count as ready when a range exists and either the range was not newly
    // chosen or its knowledge points were set. A freshly chosen range with none set keeps weights
    // and attributes disabled.
    const bool knowledgeReady = m_editor.hasRange() && (!m_editor.rangeChosen() || m_editor.knowledgeSet());
    m_knowledge->setEnabled(m_editor.hasRange());
    m_useWeights->setEnabled(knowledgeReady);
    // The checkbox mirrors the editor, so turning weights off elsewhere also unchecks it here.
    m_useWeights->setChecked(m_editor.weightsInUse());
    m_weights->setEnabled(knowledgeReady && m_editor.weightsInUse());
    m_attributes->setEnabled(knowledgeReady);
}

void Tsetupform::BitBtn5Click()
{
    // When the editor says changing the range needs confirmation, any answer but Ok leaves the
    // range and the buttons as they were.
    if (m_editor.rangeChangeNeedsConfirmation() &&
        ui::DialogService::instance().ask(QStringLiteral("提醒！"), StrategyEditor::RangeChangeText,
                                          ui::Buttons::OkCancel, ui::Icon::Warning) != ui::Answer::Ok)
        return;
    TsjfwForm range(m_questionTree, m_editor.record().rangeFolderId, this);
    if (range.exec() != QDialog::Accepted)
        return;
    // A read failure is reported, but the buttons are still refreshed from whatever state the
    // editor then holds.
    try {
        m_editor.chooseRange(range.chosen());
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读考试范围失败！"));
    }
    updateButtons();
}

void Tsetupform::zsdBtnClick()
{
    // A new strategy without a range gets the prompt instead of the knowledge window.
    if (m_editor.isNew() && !m_editor.hasRange()) {
        errorPrompt(StrategyEditor::NoRangeFirstText);
        return;
    }
    TzsdForm knowledge(m_editor, this);
    knowledge.exec();
    updateButtons();
}

void Tsetupform::CheckBox1Click()
{
    m_editor.setWeightsInUse(m_useWeights->isChecked());
    updateButtons();
    // Turning weights on goes straight to the weight grid; if the course has no chapters,
    // zqzBtnClick turns them off again.
    if (m_useWeights->isChecked())
        zqzBtnClick();
}

void Tsetupform::zqzBtnClick()
{
    if (m_editor.isNew() && !m_editor.hasRange()) {
        errorPrompt(StrategyEditor::NoRangeFirstText);
        return;
    }
    int chapters = 0;
    // A database error is treated like a course with no chapters.
    try {
        chapters = m_editor.fillChapters();
    } catch (const db::DbError&) {
    }
    if (chapters == 0) {
        ui::inform(StrategyEditor::NoChaptersText);
        // Weights are switched off so that the checkbox and the weight button do not stay on with
        // nothing to weigh.
        m_editor.setWeightsInUse(false);
        updateButtons();
        return;
    }
    TForm1 grid(m_editor, this);
    grid.exec();
    updateButtons();
}

void Tsetupform::sjsxBtnClick()
{
    TsjsxForm attributes(m_editor, this);
    attributes.exec();
    updateButtons();
}

void Tsetupform::BitBtn1Click()
{
    // The typed name goes into the editor before the check, so the refusal judges it. With a
    // refusal the window stays open and the name stays in the editor.
    m_editor.setPaperName(m_paperName->text());
    const QString refusal = m_editor.confirmationRefusal();
    if (!refusal.isEmpty()) {
        ui::remind(refusal);
        return;
    }
    accept();
}

void Tsetupform::BitBtn2Click()
{
    reject();
}

} // namespace korvo::paperbank
