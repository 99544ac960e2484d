#pragma once

#include "app/SessionState.h"

#include <QMainWindow>
#include <functional>

class QLineEdit;

namespace korvo::app {

// "用户登录": the program's main window. It owns the session, logs users in and runs the launcher; the
// user comes back here when leaving to log in as someone else. Closing it ends the program.
class TUserLoginForm : public QMainWindow
{
    Q_OBJECT
public:
    // connect loads the connection settings into the session and opens the shared connection.
    TUserLoginForm(SessionState& session, const std::function<void()>& connect, QWidget* parent = nullptr);

    SessionState& session() { return m_session; }

public Q_SLOTS:
    void BitBtn1Click(); // "确  定": log in
    void BitBtn3Click(); // "设  置": server settings

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void prepareTempFiles();

    SessionState& m_session;
    QLineEdit* m_user;
    QLineEdit* m_password;
};

} // namespace korvo::app
