#pragma once

#include "questionbank/AnswerKeyRules.h"
#include "questionbank/QuestionEditorRecord.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace korvo::questionbank {

// "标准化试题答案": the answer key of a true/false, single-choice or multiple-choice question. It works on
// the record of the window that opened it and stores the key there when it closes; a key that breaks a
// rule keeps the window open with the rule's message.
class TStandAnswerForm : public QDialog
{
    Q_OBJECT
public:
    // showStored: show the record's key (a changed question, or a new one whose key was set before);
    // otherwise the window starts from "对", no letter and the count 4.
    TStandAnswerForm(QuestionEditorRecord& record, bool showStored, AnswerKeyRules::Opener opener,
                     QWidget* parent = nullptr);

    // The window's content as the rules read it.
    AnswerKeyRules::WindowInput input() const;

public Q_SLOTS:
    void BitBtn1Click(); // "关 闭"
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool acceptKey();

    QuestionEditorRecord& m_record;
    AnswerKeyRules::Opener m_opener;
    QGroupBox* m_trueFalseGroup;
    QButtonGroup* m_trueFalse;
    QGroupBox* m_singleGroup;
    QButtonGroup* m_single;
    QGroupBox* m_multipleGroup;
    QCheckBox* m_multiple[6];
    QLineEdit* m_count;
    bool m_closing = false;
};

} // namespace korvo::questionbank
