/*
 * Registers the grading windows on the launcher's factory and the item statistics on the
 * question-bank actions. Each window maker first gets the shared connection; without one the user
 * has already been told, and the maker returns a dialog that closes itself. The item statistics
 * action runs only for a selected catalogue that could be unlocked, and asks for the catalogue to
 * be listed again when the form reports rows written.
 */
#include "grading/gui/GradingWindows.h"

#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "app/gui/WindowFactory.h"
#include "db/DbError.h"
#include "db/TMyRec.h"
#include "grading/gui/TCheckForm.h"
#include "grading/gui/TFEEDBACKForm.h"
#include "grading/gui/TKaoshiTongjiForm.h"
#include "grading/gui/TstudentviewForm.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/QuestionBankHost.h"
#include "ui/DialogService.h"

namespace korvo::grading {

namespace {

// The shared connection, or nothing with the message a window without its database gives.
db::Database* connection()
{
    try {
        // connection() throws db::DbError when there is no connection, which is turned into the
        // message and a null result.
        return &app::TDataModule1::instance().connection();
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("数据库没有连接！"));
        return nullptr;
    }
}

// Opened without a window, the factory says the function is not there; a missing connection has been
// told already, so the maker gives an empty window that closes at once.
std::unique_ptr<QDialog> closedWindow(QWidget* parent)
{
    auto dialog = std::make_unique<QDialog>(parent);
    // Queued so reject runs once the caller's event loop is running the dialog; a direct call made
    // before it is shown would not close it.
    QMetaObject::invokeMethod(dialog.get(), &QDialog::reject, Qt::QueuedConnection);
    return dialog;
}

} // namespace

void installGradingWindows(app::WindowFactory& factory)
{
    factory.check = [](app::SessionState& session, QWidget* parent) -> std::unique_ptr<QDialog> {
        db::Database* db = connection();
        if (!db)
            return closedWindow(parent);
        return std::make_unique<TCheckForm>(session, *db, parent);
    };
    factory.examStatistics = [](app::SessionState& session, QWidget* parent) -> std::unique_ptr<QDialog> {
        db::Database* db = connection();
        if (!db)
            return closedWindow(parent);
        return std::make_unique<TKaoshiTongjiForm>(session, *db, parent);
    };
    factory.scoreView = [](app::SessionState& session, QWidget* parent) -> std::unique_ptr<QDialog> {
        db::Database* db = connection();
        if (!db)
            return closedWindow(parent);
        // The score window opens on the session's own account.
        return std::make_unique<TstudentviewForm>(session, *db, session.UserAccount, parent);
    };
}

void installItemStatistics(questionbank::QuestionBankActions& actions)
{
    actions.difficultyCorrection = [](questionbank::QuestionBankHost& host) {
        db::TMyRec* catalogue = host.selectedCatalogue();
        if (!catalogue || !host.unlockSelectedCatalogue())
            return;
        bool listAgain = false;
        {
            TFEEDBACKForm form(host.database(), host.session().CurCourseID, catalogue->MuluId,
                               catalogue->Name, catalogue->CanModify, host.window());
            form.exec();
            listAgain = form.written() > 0;
        }
        if (listAgain)
            host.showSelectedCatalogue();
    };
}

} // namespace korvo::grading
