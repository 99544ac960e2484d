/*
 * Starts the desktop client: the constructor names the application, installs Qt translations and
 * the dialog service, prepares the session folders and offline templates, and wires the windows to
 * the settings. run() shows the login window, whose callback loads the settings and connects, and
 * the destructor undoes the global installs.
 */
#include "client/ClientStart.h"

#include "app/OfflineTemplates.h"
#include "app/SettingsLoader.h"
#include "app/gui/TUserLoginForm.h"
#include "app/gui/TWaitMessageForm.h"
#include "app/gui/WindowFactory.h"
#include "client/WindowWiring.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>

namespace korvo::client {

void ClientStart::nameApplication()
{
    QApplication::setOrganizationName(QStringLiteral("Korvo"));
    QApplication::setApplicationName(QStringLiteral("korvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("考试培训管理系统"));
}

ClientStart::ClientStart()
{
    nameApplication();
    // Qt's own strings become Chinese only if the qtbase catalogue is found; otherwise Qt's
    // defaults stay.
    if (m_qtTranslations.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                              QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&m_qtTranslations);
    ui::DialogService::install(&m_dialogs);

    // ProgramDir ends in a slash, so a file name can be appended to it directly.
    m_session.ProgramDir =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/');
    // The folder name carries USER, or "user" when unset, keeping users of one machine apart.
    m_session.TempDir = QDir::temp().filePath(QStringLiteral("korvo-") +
                                              qEnvironmentVariable("USER", QStringLiteral("user")));
    QDir().mkpath(m_session.TempDir);
    app::OfflineTemplates::ensureTemplates(m_session.ProgramDir);
    app::OfflineTemplates::prepareOfflineFolder(m_session.ProgramDir);

    m_settings = std::make_unique<app::Settings>();
    app::wireWindows(*m_settings);
}

ClientStart::~ClientStart()
{
    // The login window is destroyed first, before the global installs it was made under are
    // undone.
    m_login.reset();
    // The wiring refers to this object's settings.
    app::WindowFactory::instance() = app::WindowFactory();
    // The dialog service must not keep pointing at m_dialogs once this object is gone.
    ui::DialogService::install(nullptr);
    QApplication::removeTranslator(&m_qtTranslations);
}

void ClientStart::loadSettingsAndConnect()
{
    app::SettingsLoader loader(m_session, *m_settings);
    loader.setWaitRunner([](const QString& text, const std::function<void()>& work) {
        app::TWaitMessageForm wait;
        wait.setText(text);
        // The wait window is painted before `work` runs on the same thread, so its text shows
        // during the blocking work.
        wait.showAndPaint();
        work();
    });
    loader.run();
}

int ClientStart::run()
{
    m_login = std::make_unique<app::TUserLoginForm>(m_session, [this] { loadSettingsAndConnect(); });
    m_login->show();
    return QApplication::exec();
}

} // namespace korvo::client
