/*
 * Builds the login main window; its constructor names the session's temporary files, clears the
 * exit mode, installs a NoDialer when the session has no dialer, and then runs the supplied
 * connect callback. BitBtn1Click checks the name and password through LoginService against the
 * shared connection, hides the window and runs the TBJBDC_Form launcher modally; the session's
 * ExitMode afterwards decides between closing and showing the login again. BitBtn3Click opens the
 * server settings window through WindowFactory. Closing the window deletes the question and answer
 * temporary documents.
 */
#include "app/gui/TUserLoginForm.h"

#include "app/DataModule1.h"
#include "app/Dialer.h"
#include "app/LoginService.h"
#include "app/TempFiles.h"
#include "app/gui/TBJBDC_Form.h"
#include "app/gui/WindowFactory.h"
#include "ui/DialogService.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace korvo::app {

TUserLoginForm::TUserLoginForm(SessionState& session, const std::function<void()>& connectDatabase, QWidget* parent)
    : QMainWindow(parent), m_session(session)
{
    setObjectName(QStringLiteral("TUserLoginForm"));
    setWindowTitle(QStringLiteral("用户登录"));

    auto* central = new QWidget(this);
    auto* form = new QFormLayout;
    auto* title = new QLabel(QStringLiteral("考试培训管理系统"), central);
    title->setObjectName(QStringLiteral("TitleLabel"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    m_user = new QLineEdit(central);
    m_user->setObjectName(QStringLiteral("Edit1"));
    m_password = new QLineEdit(central);
    m_password->setObjectName(QStringLiteral("Edit2"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户名(或工号)："), m_user);
    form->addRow(QStringLiteral("密码："), m_password);

    // Shown by earlier versions of the window but never had a function.
    auto* remember = new QCheckBox(QStringLiteral("记住帐户和密码直接登录"), central);
    remember->setObjectName(QStringLiteral("CheckBox1"));
    remember->hide();

    auto* ok = new QPushButton(QStringLiteral("确  定"), central);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), central);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    auto* settings = new QPushButton(QStringLiteral("设  置"), central);
    settings->setObjectName(QStringLiteral("BitBtn3"));
    settings->setToolTip(QStringLiteral("服务器登录设置"));
    connect(ok, &QPushButton::clicked, this, &TUserLoginForm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(settings, &QPushButton::clicked, this, &TUserLoginForm::BitBtn3Click);
    connect(m_password, &QLineEdit::returnPressed, this, &TUserLoginForm::BitBtn1Click);
    // Enter in the user field moves to the password field, and Enter there logs in.
    connect(m_user, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(settings);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(remember);
    layout->addLayout(buttons);
    setCentralWidget(central);

    auto* status = new QLabel(QStringLiteral("请输入用户名和密码登录"), this);
    status->setObjectName(QStringLiteral("StatusLabel"));
    status->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(status, 1);

    // The connect callback runs last, with the temporary file names, the exit mode and the dialer
    // already set in the session.
    prepareTempFiles();
    m_session.ExitMode = ExitNone;
    // After construction m_session.dialer is never null.
    if (!m_session.dialer)
        m_session.dialer = std::make_shared<NoDialer>();
    if (connectDatabase)
        connectDatabase();
}

void TUserLoginForm::prepareTempFiles()
{
    // An empty TempDir falls back to the system temporary folder.
    if (m_session.TempDir.isEmpty())
        m_session.TempDir = QDir::tempPath();
    const QString dir = m_session.TempDir;
    // Three names are asked of uniqueFile, with prefixes NS_, ND_ and TMP_ and suffix .DOC in the
    // same folder; each .mht name is its .DOC name with the suffix swapped.
    m_session.QuestionDocFile = TempFiles::uniqueFile(QStringLiteral("NS_"), QStringLiteral(".DOC"), dir);
    m_session.QuestionMhtFile = TempFiles::withSuffix(m_session.QuestionDocFile, QStringLiteral(".mht"));
    m_session.AnswerDocFile = TempFiles::uniqueFile(QStringLiteral("ND_"), QStringLiteral(".DOC"), dir);
    m_session.AnswerMhtFile = TempFiles::withSuffix(m_session.AnswerDocFile, QStringLiteral(".mht"));
    m_session.TempDocFile = TempFiles::uniqueFile(QStringLiteral("TMP_"), QStringLiteral(".DOC"), dir);
}

void TUserLoginForm::BitBtn1Click()
{
    TDataModule1& module = TDataModule1::instance();
    // The connection is handed over only when the session and the data module both say it is open;
    // otherwise LoginService gets a null database.
    db::Database* db = m_session.Connected && module.isConnected() ? &module.connection() : nullptr;
    const LoginService::Outcome outcome = LoginService(db).login(m_user->text(), m_password->text(), m_session);
    // Any outcome other than LoggedIn shows its message and leaves the window as it was.
    if (outcome != LoginService::Outcome::LoggedIn) {
        ui::remind(LoginService::message(outcome));
        return;
    }

    // A way out chosen in an earlier session must not steer this one.
    m_session.ExitMode = ExitNone;
    hide();
    {
        // The launcher lives in its own scope, so it is destroyed before the exit mode is read and
        // this window is shown again.
        TBJBDC_Form launcher(m_session);
        launcher.exec();
    }
    // ExitProgram closes the main window, which runs closeEvent; every other mode, changing user
    // included, returns to the login.
    if (m_session.ExitMode == ExitProgram)
        close();
    else
        show();
}

void TUserLoginForm::BitBtn3Click()
{
    WindowFactory::runModal(WindowFactory::instance().serverSettings, m_session, this);
}

void TUserLoginForm::closeEvent(QCloseEvent* event)
{
    // Only the two .DOC files are removed here; the .mht and TMP_ names are not deleted by this
    // method.
    QFile::remove(m_session.QuestionDocFile);
    QFile::remove(m_session.AnswerDocFile);
    QMainWindow::closeEvent(event);
}

} // namespace korvo::app
