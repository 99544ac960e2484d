#include "app/OfflineTemplates.h"
#include "app/SessionState.h"
#include "app/Settings.h"
#include "app/SettingsLoader.h"
#include "app/gui/TUserLoginForm.h"
#include "client/WindowWiring.h"
#include "ui/gui/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

using namespace korvo;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Korvo"));
    QApplication::setApplicationName(QStringLiteral("korvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("考试培训管理系统"));

    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    ui::QtDialogs dialogs;
    ui::DialogService::install(&dialogs);

    app::SessionState session;
    session.ProgramDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/');
    session.TempDir = QDir::temp().filePath(QStringLiteral("korvo-") + qEnvironmentVariable("USER", QStringLiteral("user")));
    QDir().mkpath(session.TempDir);
    app::OfflineTemplates::ensureTemplates(session.ProgramDir);
    app::OfflineTemplates::prepareOfflineFolder(session.ProgramDir);

    app::Settings settings;
    app::wireWindows(settings);

    app::TUserLoginForm login(session, [&] { app::SettingsLoader(session, settings).run(); });
    login.show();
    const int code = QApplication::exec();
    ui::DialogService::install(nullptr);
    return code;
}
