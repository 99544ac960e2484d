/*
 * Builds the answer-key window for one question record: a true/false pair, six single-choice
 * letters, six multiple-choice boxes and an option-count field, with only the group that matches
 * the record's type enabled. The constructor can load the record's stored key into the controls,
 * and input() reads the controls back into a WindowInput. The close button, Escape (through
 * reject) and the window's close box all end in closeEvent, which has AnswerKeyRules check that
 * input against the opener and writes it into the record only when no refusal comes back.
 */
#include "questionbank/gui/TStandAnswerForm.h"

#include "ui/DialogService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvo::questionbank {

namespace {
using R = QuestionEditorRecord;
// The single-choice items in their order: "A", "D", "B", "E", "C", "F" fill three columns of two.
constexpr int SingleItemLetter[6] = {0, 3, 1, 4, 2, 5};
} // namespace

TStandAnswerForm::TStandAnswerForm(QuestionEditorRecord& record, bool showStored,
                                   AnswerKeyRules::Opener opener, QWidget* parent)
    : QDialog(parent), m_record(record), m_opener(opener)
{
    setObjectName(QStringLiteral("TStandAnswerForm"));
    setWindowTitle(QStringLiteral("标准化试题答案"));

    m_trueFalseGroup = new QGroupBox(QStringLiteral(" 请填入判断题答案 "), this);
    m_trueFalseGroup->setObjectName(QStringLiteral("RadioGroup1"));
    m_trueFalse = new QButtonGroup(this);
    auto* tfLayout = new QHBoxLayout(m_trueFalseGroup);
    const QString tfTexts[2] = {QStringLiteral("对"), QStringLiteral("错")};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(tfTexts[i], m_trueFalseGroup);
        b->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        m_trueFalse->addButton(b, i);
        tfLayout->addWidget(b);
    }
    // Id 0 is "对" and id 1 is "错", and input() reads id 0 as true; the group starts on "对" unless
    // a stored key replaces it.
    m_trueFalse->button(0)->setChecked(true);

    m_singleGroup = new QGroupBox(QStringLiteral(" 请填入单项选择题答案 "), this);
    m_singleGroup->setObjectName(QStringLiteral("RadioGroup2"));
    m_single = new QButtonGroup(this);
    auto* singleLayout = new QGridLayout(m_singleGroup);
    // Items fill two rows column by column (row item % 2, column item / 2), so item 1 puts letter
    // 3 at row 1, column 0; the top row ends up with letters 0, 1, 2 and the bottom row with 3, 4,
    // 5. The button id is the letter, not the item, so checkedId() gives the letter index
    // directly.
    for (int item = 0; item < 6; ++item) {
        const int letter = SingleItemLetter[item];
        auto* b = new QRadioButton(AnswerKeyRules::letter(letter), m_singleGroup);
        b->setObjectName(QStringLiteral("RadioGroup2Item%1").arg(item));
        m_single->addButton(b, letter);
        singleLayout->addWidget(b, item % 2, item / 2);
    }

    m_multipleGroup = new QGroupBox(QStringLiteral(" 请填入多项选择题答案 "), this);
    m_multipleGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* multipleLayout = new QHBoxLayout(m_multipleGroup);
    for (int i = 0; i < 6; ++i) {
        m_multiple[i] = new QCheckBox(AnswerKeyRules::letter(i), m_multipleGroup);
        m_multiple[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        multipleLayout->addWidget(m_multiple[i]);
    }

    auto* countLabel = new QLabel(QStringLiteral("选择题答案选项个数："), this);
    countLabel->setObjectName(QStringLiteral("Label1"));
    // Choice questions start with 4 options; the rules get this field only as raw text through
    // input().
    m_count = new QLineEdit(QStringLiteral("4"), this);
    m_count->setObjectName(QStringLiteral("Edit1"));
    m_count->setMaximumWidth(40);
    auto* rangeLabel = new QLabel(QStringLiteral("(2-6)"), this);
    rangeLabel->setObjectName(QStringLiteral("Label2"));
    auto* close = new QPushButton(QStringLiteral("关 闭"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    connect(close, &QPushButton::clicked, this, &TStandAnswerForm::BitBtn1Click);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(countLabel);
    countRow->addWidget(m_count);
    countRow->addWidget(rangeLabel);
    countRow->addStretch();
    countRow->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_trueFalseGroup);
    layout->addWidget(m_singleGroup);
    layout->addWidget(m_multipleGroup);
    layout->addLayout(countRow);

    // Only the group of the question's type can be used.
    const int type = record.Tx;
    m_trueFalseGroup->setEnabled(type == R::TrueFalse);
    m_singleGroup->setEnabled(type == R::SingleChoice);
    m_multipleGroup->setEnabled(type == R::MultipleChoice);
    // A true/false question has no options, so the count is fixed at 0 and the field is locked.
    if (type == R::TrueFalse) {
        m_count->setText(QStringLiteral("0"));
        m_count->setEnabled(false);
    }
    if (!showStored)
        return;
    if (type == R::TrueFalse) {
        m_trueFalse->button(record.TorFAnswer ? 0 : 1)->setChecked(true);
    } else if (type == R::SingleChoice) {
        // The result of highestLetter is treated as one-based: subtracting 1 gives the button id,
        // and a result of 0 or less leaves every letter unchecked.
        const int letter = AnswerKeyRules::highestLetter(record) - 1;
        if (letter >= 0)
            m_single->button(letter)->setChecked(true);
        m_count->setText(QString::number(record.AnswerCount));
    } else if (type == R::MultipleChoice) {
        for (int i = 0; i < 6; ++i)
            m_multiple[i]->setChecked(record.choice(i));
        m_count->setText(QString::number(record.AnswerCount));
    }
}

AnswerKeyRules::WindowInput TStandAnswerForm::input() const
{
    AnswerKeyRules::WindowInput in;
    in.type = m_record.Tx;
    // checkedId() is -1 when no button is checked; trueFalse then keeps its default, while
    // singleChoice below passes -1 through unchanged.
    if (m_trueFalse->checkedId() >= 0)
        in.trueFalse = m_trueFalse->checkedId() == 0;
    in.singleChoice = m_single->checkedId();
    for (int i = 0; i < 6; ++i)
        in.multiple[i] = m_multiple[i]->isChecked();
    in.countText = m_count->text();
    return in;
}

bool TStandAnswerForm::acceptKey()
{
    const AnswerKeyRules::WindowInput in = input();
    // An empty refusal means the key passes; otherwise the message is shown and nothing is written
    // to the record.
    const QString refusal = AnswerKeyRules::check(in, m_opener);
    if (!refusal.isEmpty()) {
        ui::remind(refusal);
        return false;
    }
    AnswerKeyRules::store(in, m_record);
    return true;
}

void TStandAnswerForm::BitBtn1Click()
{
    close();
}

// Escape and other reject paths go through close(), so they meet the same key check and cannot
// dismiss the window without it.
void TStandAnswerForm::reject()
{
    close();
}

void TStandAnswerForm::closeEvent(QCloseEvent* event)
{
    // After one accepted key, m_closing lets later close requests pass without checking or storing
    // again. An accepted close always ends the dialog as Accepted, even when it started with
    // Escape; a refused key ignores the event and the window stays open.
    if (m_closing || acceptKey()) {
        m_closing = true;
        event->accept();
        done(QDialog::Accepted);
    } else {
        event->ignore();
    }
}

} // namespace korvo::questionbank
