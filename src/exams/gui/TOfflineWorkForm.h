#pragma once

#include "exams/OfflineScript.h"
#include "exams/gui/ExamAnswerWindow.h"

namespace korvo::exams {

// "本地考试": the candidate answers a downloaded exam without the server. Each answer is saved to the
// offline store when he leaves the question; there is no heartbeat and no time limit, and the status bar
// (the exam's end and the local time) stays hidden.
class TOfflineWorkForm : public ExamAnswerWindow
{
    Q_OBJECT
public:
    TOfflineWorkForm(app::SessionState& session, OfflineStore& store, const OfflineExam& exam,
                     QWidget* parent = nullptr);

    void FormShow();
    void Timer1Timer();

    static inline const QString TrueFalseSaveFailedText = QStringLiteral("写入答案时出错!");
    static inline const QString SaveFailedText = QStringLiteral("写入远端答案时出错!");

protected:
    ExamScript& script() override { return m_script; }
    const ExamScript& script() const override { return m_script; }
    void saveResult(const CandidateAnswer& answer, CandidateStore::Save result) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    OfflineStore& m_store;
    OfflineScript m_script;
    QDateTime m_end;
};

} // namespace korvo::exams
