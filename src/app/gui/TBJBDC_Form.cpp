/*
 * The launcher dialog: nine large buttons in a 3×3 grid, each wired by object name to its slot,
 * plus two hidden link labels handled through the dialog's own event filter. activate() runs once
 * from the constructor. It sets the title, clears leftover scratch documents, relabels or disables
 * buttons from the session's rights flags and loads the user's course list, which showEvent loads
 * again on every show. Most slots run a modal window from WindowFactory, often with the launcher
 * hidden. Afterwards they read the session's ExitMode: ExitProgram or ExitChangeUser closes the
 * launcher with reject(), anything else shows it again.
 */
#include "app/gui/TBJBDC_Form.h"

#include "app/DataModule1.h"
#include "app/LoginService.h"
#include "app/gui/TSelectCourseForm.h"
#include "app/gui/WindowFactory.h"
#include "ui/DialogService.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace korvo::app {

TBJBDC_Form::TBJBDC_Form(SessionState& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TBJBDC_Form"));
    setWindowTitle(QStringLiteral("考试培训管理系统"));
    resize(640, 360);

    auto* grid = new QGridLayout(this);
    QPushButton* buttons[] = {
        addButton("BitBtn8", QStringLiteral("系统管理")), addButton("BitBtn1", QStringLiteral("试题管理")),
        addButton("BitBtn2", QStringLiteral("试卷管理")), addButton("BitBtn5", QStringLiteral("监考")),
        addButton("BitBtn4", QStringLiteral("培训自测")), addButton("BitBtn6", QStringLiteral("阅卷")),
        addButton("BitBtn7", QStringLiteral("登录考试")), addButton("BitBtn3", QStringLiteral("成绩查询")),
        addButton("BitBtn9", QStringLiteral("退出")),
    };
    // Fills the grid row by row; for example i = 5 ("阅卷") lands in row 5/3 = 1, column 5%3 = 2,
    // and "退出" (i = 8) in the bottom-right cell.
    for (int i = 0; i < 9; ++i)
        grid->addWidget(buttons[i], i / 3, i % 3);

    // Buttons are found by the object names given in addButton; if a name differs, findChild
    // returns null and that button's slot stays unconnected.
    connect(findChild<QPushButton*>(QStringLiteral("BitBtn1")), &QPushButton::clicked, this,
            &TBJBDC_Form::BitBtn1Click);
    connect(findChild<QPushButton*>(QStringLiteral("BitBtn2")), &QPushButton::clicked, this,
            &TBJBDC_Form::BitBtn2Click);
    connect(findChild<QPushButton*>(QStringLiteral("BitBtn3")), &QPushButton::clicked, this,
            &TBJBDC_Form::BitBtn3Click);
    connect(findChild<QPushButton*>(QStringLiteral("BitBtn4")), &QPushButton::clicked, this,
            &TBJBDC_Form::BitBtn4Click);
    connect(findChild<QPushButton*>(QStringLiteral("BitBtn5")), &QPushButton::clicked, this,
            &TBJBDC_Form::BitBtn5Click);
    connect(findChild<QPushButton*>(QStringLiteral("BitBtn6")), &QPushButton::clicked, this,
            &TBJBDC_Form::BitBtn6Click);
    connect(findChild<QPushButton*>(QStringLiteral("BitBtn7")), &QPushButton::clicked, this,
            &TBJBDC_Form::BitBtn7Click);
    connect(findChild<QPushButton*>(QStringLiteral("BitBtn8")), &QPushButton::clicked, this,
            &TBJBDC_Form::BitBtn8Click);
    connect(findChild<QPushButton*>(QStringLiteral("BitBtn9")), &QPushButton::clicked, this,
            &TBJBDC_Form::BitBtn9Click);

    // The labels act as links: the filter routes their hover and release events to eventFilter.
    // They start hidden.
    auto makeLink = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        label->hide();
        return label;
    };
    m_practiceLink = makeLink("Label1", QStringLiteral("进入练习试题网页"));
    m_classifyLink = makeLink("Label2", QStringLiteral("进入提问归类网页"));
    // Row 3 lies below the three button rows.
    grid->addWidget(m_practiceLink, 3, 0);
    grid->addWidget(m_classifyLink, 3, 2);

    activate();
}

QPushButton* TBJBDC_Form::addButton(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(72);
    b->setAutoDefault(false);
    return b;
}

void TBJBDC_Form::activate()
{
    setWindowTitle(QStringLiteral("登录名：") + m_session.UserName);

    // Scratch documents left behind by earlier document work.
    QDir temp(m_session.TempDir.isEmpty() ? QDir::tempPath() : m_session.TempDir);
    // Files are removed only when a session temp folder is set; with none, the system temp folder
    // is never cleaned.
    if (!m_session.TempDir.isEmpty())
        for (const QString& f : temp.entryList({QStringLiteral("tmp*.doc")}, QDir::Files))
            temp.remove(f);

    // BitBtn8Click tests the same condition, so the caption and the action it runs stay in step.
    const bool admin = m_session.IsRootDep || m_session.CanManageDep;
    findChild<QPushButton*>(QStringLiteral("BitBtn8"))
        ->setText(admin ? QStringLiteral("系统管理") : QStringLiteral("修改密码"));
    findChild<QPushButton*>(QStringLiteral("BitBtn5"))->setEnabled(m_session.CanInvigilate);
    findChild<QPushButton*>(QStringLiteral("BitBtn6"))->setEnabled(m_session.CanGrade);
    findChild<QPushButton*>(QStringLiteral("BitBtn3"))->setEnabled(m_session.CanQueryScores);
    rebuildCourseList();
}

void TBJBDC_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    rebuildCourseList();
}

void TBJBDC_Form::rebuildCourseList()
{
    // Cleared first, so when the query throws, the list ends up empty rather than keeping the
    // previous user's or the previous show's courses.
    m_courses.clear();
    try {
        m_courses = CourseChoice::coursesFor(TDataModule1::instance().connection(), m_session.UserAccount);
    } catch (const db::DbError&) {
        ui::remind(QStringLiteral("课程查询错误！"));
    }
}

bool TBJBDC_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Only the two link labels get special handling. Every event is still passed on to
    // QDialog::eventFilter, so none is consumed here.
    if (watched == m_practiceLink || watched == m_classifyLink) {
        auto* label = static_cast<QLabel*>(watched);
        if (event->type() == QEvent::Enter)
            label->setStyleSheet(QStringLiteral("color: teal"));
        else if (event->type() == QEvent::Leave)
            label->setStyleSheet(QString());
        else if (event->type() == QEvent::MouseButtonRelease)
            QDesktopServices::openUrl(webPage(m_session, watched == m_practiceLink
                                                             ? QStringLiteral("/zeldir/querylxsj.asp")
                                                             : QStringLiteral("/zeldir/question.asp")));
    }
    return QDialog::eventFilter(watched, event);
}

QUrl TBJBDC_Form::webPage(const SessionState& session, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(session.WebServerIP);
    url.setPath(path);
    return url;
}

void TBJBDC_Form::runHidden(const std::function<void()>& run)
{
    // run must block, as runModal does; the exit decision is read only after it returns.
    hide();
    run();
    if (m_session.ExitMode == ExitProgram || m_session.ExitMode == ExitChangeUser)
        reject();
    else
        show();
}

void TBJBDC_Form::openBank(bool questionBank)
{
    // These flags are set only while the course selection dialog runs, and reset once it closes.
    m_questionBankChosen = questionBank;
    m_paperBankChosen = !questionBank;
    {
        // The inner scope destroys the selection dialog before the flags are reset and the
        // launcher decides whether to close.
        TSelectCourseForm courses(
            m_session, m_courses,
            questionBank ? TSelectCourseForm::Bank::Question : TSelectCourseForm::Bank::Paper, this);
        courses.exec();
    }
    m_questionBankChosen = m_paperBankChosen = false;
    // Same exit rule as runHidden, but the launcher was never hidden here, so show() only keeps it
    // visible.
    if (m_session.ExitMode == ExitProgram || m_session.ExitMode == ExitChangeUser)
        reject();
    else
        show();
}

void TBJBDC_Form::BitBtn1Click()
{
    openBank(true);
}

void TBJBDC_Form::BitBtn2Click()
{
    openBank(false);
}

void TBJBDC_Form::BitBtn3Click()
{
    // Invigilators get the statistics window as a child of the visible launcher. Everyone else
    // gets the score view, with the launcher hidden and no parent.
    if (m_session.CanInvigilate) {
        WindowFactory::runModal(WindowFactory::instance().examStatistics, m_session, this);
        return;
    }
    runHidden([this] { WindowFactory::runModal(WindowFactory::instance().scoreView, m_session, nullptr); });
}

void TBJBDC_Form::BitBtn4Click()
{
    QDesktopServices::openUrl(webPage(m_session, QStringLiteral("/zeldir/index.asp")));
}

void TBJBDC_Form::BitBtn5Click()
{
    // After the invigilation window, the launcher is always shown again; ExitMode is not consulted
    // here.
    hide();
    WindowFactory::runModal(WindowFactory::instance().watch, m_session, nullptr);
    show();
}

void TBJBDC_Form::BitBtn6Click()
{
    WindowFactory::runModal(WindowFactory::instance().check, m_session, this);
}

void TBJBDC_Form::BitBtn7Click()
{
    // Yes opens the online exam choice; any other answer opens the window for completing papers
    // already downloaded.
    const ui::Answer online = ui::DialogService::instance().ask(
        QStringLiteral("询问！"),
        QStringLiteral("选择“是”进行联机新考试或已有考试，选择“否”完成已经下载的试卷？"), ui::Buttons::YesNo,
        ui::Icon::Warning);
    hide();
    const WindowFactory& f = WindowFactory::instance();
    WindowFactory::runModal(online == ui::Answer::Yes ? f.examChoice : f.offlineChoice, m_session, nullptr);
    show();
}

void TBJBDC_Form::BitBtn8Click()
{
    // Users without management rights see "修改密码" on this button (see activate), so they get the
    // password dialog instead.
    if (!(m_session.IsRootDep || m_session.CanManageDep)) {
        changePassword();
        return;
    }
    runHidden([this] { WindowFactory::runModal(WindowFactory::instance().rights, m_session, nullptr); });
}

void TBJBDC_Form::changePassword()
{
    const auto first =
        ui::inputBox(QStringLiteral("新密码"), QStringLiteral("请输入新密码"), QString(), true);
    // An empty optional means the prompt was cancelled, so nothing is said.
    if (!first)
        return;
    // Logins with an empty password are refused, so an empty one would lock the user out.
    if (first->isEmpty()) {
        ui::remind(QStringLiteral("密码不能为空！"));
        return;
    }
    const auto second =
        ui::inputBox(QStringLiteral("新密码"), QStringLiteral("请再输入一遍新密码"), QString(), true);
    // Cancelling the second prompt is also reported as a mismatch.
    if (!second || *second != *first) {
        ui::remind(QStringLiteral("输入的密码不一致！"));
        return;
    }
    // Without an open connection, LoginService gets a null database pointer; the message shown
    // depends only on changePassword's result.
    db::Database* db =
        TDataModule1::instance().isConnected() ? &TDataModule1::instance().connection() : nullptr;
    if (LoginService(db).changePassword(m_session, *first))
        ui::inform(QStringLiteral("修改密码成功！"));
    else
        ui::error(QStringLiteral("修改密码失败！"));
}

void TBJBDC_Form::BitBtn9Click()
{
    // ExitProgram tells whoever opened the launcher that the user chose to leave, not merely to
    // close this window.
    m_session.ExitMode = ExitProgram;
    reject();
}

} // namespace korvo::app
