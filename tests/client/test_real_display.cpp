// The client on a real X display (Xvfb with the openbox window manager, the xcb platform): the walk
// from the login to a message box over the question editor, with a screenshot of every window taken
// from the screen. A window that stays one flat colour (never painted) or comes without its title
// fails the test. The screenshots stay in the build tree.

#include "WindowWalk.h"
#include "XvfbDisplay.h"

#include "app/PasswordHasher.h"
#include "app/Provisioning.h"
#include "app/Settings.h"
#include "app/gui/TSelectCourseForm.h"
#include "app/gui/TWaitMessageForm.h"
#include "client/ClientStart.h"
#include "db/Database.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using namespace korvo;

namespace {

const QString AdminPassword = QStringLiteral("walk-through-pw");
constexpr int WindowTimeoutMs = 10000;

void click(QWidget* window, const char* button)
{
    auto* b = window->findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// The database of a fresh installation, and settings that point the client at it.
void prepareInstallation(const QString& dataDir)
{
    app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
    ASSERT_TRUE(QDir().mkpath(dataDir));
    db::DbUrl url;
    url.path = dataDir + QStringLiteral("/walk.sqlite");
    {
        db::Database database(url, QStringLiteral("walk-setup"));
        app::Provisioning::init(database, AdminPassword);
        app::Provisioning::demo(database);
    }
    app::ServerSettings values = app::Settings::defaults(dataDir, QStringLiteral("127.0.0.1"));
    values.server = QStringLiteral("sqlite:") + url.path;
    values.autoCheckIP = false;
    ASSERT_TRUE(app::Settings().writeAll(values));
}

void walkToAMessageBox(test::WindowWalk& walk)
{
    walk.then(QStringLiteral("TUserLoginForm"), QStringLiteral("login"), [](QWidget* w) {
        w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(app::Provisioning::AdminLogin);
        w->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(AdminPassword);
        click(w, "BitBtn1");
    });
    walk.then(QStringLiteral("TBJBDC_Form"), QStringLiteral("launcher"),
              [](QWidget* w) { click(w, "BitBtn1"); });
    walk.then(QStringLiteral("TSelectCourseForm"), QStringLiteral("course-choice"), [](QWidget* w) {
        EXPECT_EQ(static_cast<app::TSelectCourseForm*>(w)->courseList()->selectedItems().size(), 1);
        click(w, "BitBtn1");
    });
    walk.then(QStringLiteral("TKORVOSYSForm"), QStringLiteral("question-bank"), [](QWidget* w) {
        auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("StTreeView"));
        ASSERT_NE(tree, nullptr);
        tree->expandAll();
        const auto leaves =
            tree->findItems(QStringLiteral("第一节 电路的基本概念"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(leaves.size(), 1);
        tree->setCurrentItem(leaves.first());
        w->findChild<QAction*>(QStringLiteral("NewQuestionButton"))->trigger();
    });
    // Closing the editor asks whether to save.
    walk.then(QStringLiteral("TStEditForm"), QStringLiteral("question-editor"),
              [](QWidget* w) { w->close(); });
    walk.then(QStringLiteral("class:QMessageBox"), QStringLiteral("message-box"), [](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        EXPECT_EQ(box->text(), QStringLiteral("保存修改吗？"));
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("否"))
                b->click();
    });
    walk.then(QStringLiteral("TKORVOSYSForm"), QStringLiteral("question-bank-again"),
              [](QWidget* w) { w->findChild<QAction*>(QStringLiteral("ExitProgramItem"))->trigger(); });
}

// One X display, window manager and QApplication (xcb) for the program; each test's screenshots go to
// the build tree.
class RealDisplay : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const QStringList missing = test::XvfbDisplay::missingPrograms();
        if (!missing.isEmpty()) {
            skipReason = missing.join(QStringLiteral(", ")) +
                         QStringLiteral(" not installed (scripts/install-deps.sh installs them): the client "
                                        "is not tried on a real display");
            return;
        }
        home = std::make_unique<QTemporaryDir>();
        display = std::make_unique<test::XvfbDisplay>();
        if (!display->start(home->path(), &startError))
            return;
        // The client reads its settings and data from a home of its own.
        qputenv("HOME", home->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home->path() + QStringLiteral("/cache")).toLocal8Bit());
        qputenv("DISPLAY", display->name().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "test_real_display";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        QDir(screenshots()).removeRecursively();
        QDir().mkpath(screenshots());
        std::cout << "display " << display->name().toStdString() << "; screenshots in "
                  << screenshots().toStdString() << std::endl;
    }

    static void TearDownTestSuite()
    {
        // The application's connection goes before its server.
        app.reset();
        display.reset();
        home.reset();
    }

    void SetUp() override
    {
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
        ASSERT_TRUE(app) << startError.toStdString();
        ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    }

    static QString screenshots() { return QStringLiteral(KORVO_SCREENSHOT_DIR); }

    static inline QString skipReason;
    static inline QString startError;
    static inline std::unique_ptr<QTemporaryDir> home;
    static inline std::unique_ptr<test::XvfbDisplay> display;
    static inline std::unique_ptr<QApplication> app;
};

TEST_F(RealDisplay, EveryWindowFromLoginToAMessageBoxIsPainted)
{
    client::ClientStart::nameApplication();
    ASSERT_NO_FATAL_FAILURE(prepareInstallation(home->path() + QStringLiteral("/data/Korvo/korvo")));

    client::ClientStart client;
    test::WindowWalk walk(screenshots(), WindowTimeoutMs);
    walkToAMessageBox(walk);
    walk.start();
    client.run();
    for (const QString& f : walk.failures())
        ADD_FAILURE() << f.toStdString();
    EXPECT_TRUE(walk.finished()) << "the walk stopped before its end";
}

// The wait panel is shown just before work that holds the event loop: it must be on the screen,
// painted, when showAndPaint() returns.
TEST_F(RealDisplay, WaitPanelIsPaintedBeforeTheWorkStarts)
{
    app::TWaitMessageForm wait;
    wait.setText(QStringLiteral("正在读入当前目录数据，请稍等..."));
    wait.showAndPaint();
    const test::WindowShot shot = test::WindowWalk::shoot(&wait);
    const QString path = screenshots() + QStringLiteral("/wait-panel.png");
    shot.frame.save(path);
    EXPECT_FALSE(shot.clientIsFlat())
        << "the wait panel is not painted (screenshot " << path.toStdString() << ')';
}

} // namespace
