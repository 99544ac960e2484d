#pragma once

#include "app/CourseChoice.h"
#include "app/SessionState.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace korvo::app {

// The launcher: the system's main functions as large buttons, gated by the user's flags.
class TBJBDC_Form : public QDialog
{
    Q_OBJECT
public:
    explicit TBJBDC_Form(SessionState& session, QWidget* parent = nullptr);

    // The courses the user may enter, rebuilt every time the launcher is shown.
    const QVector<CourseRightsRow>& courses() const { return m_courses; }
    static QUrl webPage(const SessionState& session, const QString& path);

public Q_SLOTS:
    void BitBtn1Click(); // "试题管理"
    void BitBtn2Click(); // "试卷管理"
    void BitBtn3Click(); // "成绩查询"
    void BitBtn4Click(); // "培训自测"
    void BitBtn5Click(); // "监考"
    void BitBtn6Click(); // "阅卷"
    void BitBtn7Click(); // "登录考试"
    void BitBtn8Click(); // "系统管理" or "修改密码"
    void BitBtn9Click(); // "退出"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addButton(const char* name, const QString& caption);
    void activate();
    void rebuildCourseList();
    void openBank(bool questionBank);
    void changePassword();
    // Hides the launcher while a window runs; shows it again unless the user chose to leave.
    void runHidden(const std::function<void()>& run);

    SessionState& m_session;
    QVector<CourseRightsRow> m_courses;
    bool m_questionBankChosen = false;
    bool m_paperBankChosen = false;
    QLabel* m_practiceLink;
    QLabel* m_classifyLink;
};

} // namespace korvo::app
