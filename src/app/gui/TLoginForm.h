#pragma once

#include "app/ServerSettingsEditor.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvo::app {

class Settings;
struct SessionState;

// "数据库服务器登录": where the database server is, how to log in to it, the web and invigilation server
// addresses, the address this computer uses in exams, and dial-up. Opened modally from the login window;
// on a successful connection it saves the settings and updates the session.
class TLoginForm : public QDialog
{
    Q_OBJECT

public:
    TLoginForm(SessionState& session, Settings& settings, QWidget* parent = nullptr);

    // The logic behind the window; configure it before the window is first shown.
    ServerSettingsEditor& editor() { return m_editor; }

    // Fills the controls from the dialer, the settings and the detected addresses (once, when first shown).
    void FormActivate();
    // What the controls hold now.
    ServerSettingsInput input() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CheckBox1Click();
    void Edit1Change(const QString& text);
    void ConnListClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void setBusy(bool busy);

    SessionState& m_session;
    ServerSettingsEditor m_editor;
    bool m_activated = false;
    bool m_remoteAccess = false;

    QLineEdit* Edit1;
    QCheckBox* CheckBox1;
    QCheckBox* TlsCheckBox;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QLabel* Label4;
    QLineEdit* Edit4;
    QLabel* Label5;
    QLineEdit* Edit5;
    QListWidget* ConnList;
    QLabel* DialUserLabel;
    QLabel* DialPasswordLabel;
    QLabel* DialPhoneLabel;
    QCheckBox* CheckBox2;
    QListWidget* ListBox1;
    QCheckBox* CheckBox3;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace korvo::app
