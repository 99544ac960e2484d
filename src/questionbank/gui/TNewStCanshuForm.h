#pragma once

#include "questionbank/ParameterInput.h"
#include "questionbank/QuestionEditorRecord.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// "试题参数": the parameters of one question, or in a batch change the values and the tick boxes of the
// parameters to set. "确 定" checks the input and stores it into the record.
class TNewStCanshuForm : public QDialog
{
    Q_OBJECT
public:
    using Choices = QList<QPair<int, QString>>;

    // The lists offer the course's parameter tables with the record's values chosen; the edits show its
    // score, time and usage count.
    TNewStCanshuForm(db::Database& db, int courseId, QuestionEditorRecord& record, bool batch,
                     QWidget* parent = nullptr);
    // The same with the lists given (type, difficulty, knowledge type, level).
    TNewStCanshuForm(const std::array<Choices, 4>& choices, QuestionEditorRecord& record, bool batch,
                     QWidget* parent = nullptr);

    // After a confirmed batch dialog: the ticked parameters.
    ParameterTicks ticks() const { return m_ticks; }
    bool confirmed() const { return m_confirmed; }

    ParameterInput input() const;

public Q_SLOTS:
    void BitBtn1Click(); // "确 定"

private:
    void build(const std::array<Choices, 4>& choices);

    QuestionEditorRecord& m_record;
    bool m_batch;
    bool m_confirmed = false;
    ParameterTicks m_ticks;
    QComboBox* m_lists[4]; // type, difficulty, knowledge type, level
    QCheckBox* m_listTicks[4];
    QLabel* m_typeLabel;
    QLineEdit* m_fenzhi;
    QLineEdit* m_timeOver;
    QLineEdit* m_zjTimes;
    QCheckBox* m_fenzhiTick;
    QCheckBox* m_timeOverTick;
    QCheckBox* m_zjTimesTick;
    QLabel* m_zjTimesLabel;
    QLabel* m_hint;
};

} // namespace korvo::questionbank
