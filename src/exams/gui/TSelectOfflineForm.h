#pragma once

#include "exams/CandidateConnection.h"
#include "exams/CandidateStore.h"
#include "exams/OfflineStore.h"

#include <QDialog>
#include <QList>

class QTableWidget;

namespace korvo::app {
struct SessionState;
}

namespace korvo::exams {

// "选择本地试卷": the candidate's downloaded exams; he answers one ("进入考试"), hands its answers in to
// the server ("递交服务器") or deletes the local copy ("删除").
class TSelectOfflineForm : public QDialog
{
    Q_OBJECT
public:
    TSelectOfflineForm(app::SessionState& session, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // "进入考试"
    void Button2Click(); // "递交服务器"
    void Button3Click(); // "删除"

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<OfflineExam> chosen() const;
    static void say(const QString& text);

    app::SessionState& m_session;
    SharedConnection m_connection;
    CandidateStore m_server;
    OfflineStore m_local;
    QList<OfflineExam> m_exams;
    QTableWidget* m_grid;
};

} // namespace korvo::exams
