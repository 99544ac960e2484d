#pragma once

#include "app/SessionState.h"
#include "app/Settings.h"
#include "ui/gui/QtDialogs.h"

#include <QTranslator>
#include <memory>

namespace korvo::app {
class TUserLoginForm;
}

namespace korvo::client {

// The desktop client as started by its program: names and translations, the Qt dialogs, the session's
// folders and offline store, the wiring of every subsystem's windows, and the login window (which loads
// the settings and connects when it is made). A QApplication must exist.
class ClientStart
{
public:
    ClientStart();
    ~ClientStart();
    ClientStart(const ClientStart&) = delete;
    ClientStart& operator=(const ClientStart&) = delete;

    // Sets the names the settings and data folders are found by; before anything reads them.
    static void nameApplication();

    // Makes and shows the login window, runs the program and returns its exit code.
    int run();

    app::TUserLoginForm* loginWindow() const { return m_login.get(); }
    app::SessionState& session() { return m_session; }

private:
    void loadSettingsAndConnect();

    QTranslator m_qtTranslations;
    ui::QtDialogs m_dialogs;
    app::SessionState m_session;
    std::unique_ptr<app::Settings> m_settings;
    std::unique_ptr<app::TUserLoginForm> m_login;
};

} // namespace korvo::client
