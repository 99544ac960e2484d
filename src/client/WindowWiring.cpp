/*
 * Fills the process-wide window factory and action tables with each subsystem's concrete windows
 * and actions, and sets the filler for a newly made embedded database. The settings passed in must
 * outlive the factory entries, which keep a reference to them.
 */
#include "client/WindowWiring.h"

#include "admin/gui/AdminHooks.h"
#include "admin/gui/TRightForm.h"
#include "app/EmbeddedDatabaseSetup.h"
#include "app/Settings.h"
#include "app/gui/TLoginForm.h"
#include "app/gui/WindowFactory.h"
#include "exams/gui/TSelectOfflineForm.h"
#include "exams/gui/TWatchForm.h"
#include "exams/gui/TselectkaoshiForm.h"
#include "exchange/DemoContent.h"
#include "exchange/gui/BankArchiveActions.h"
#include "exchange/gui/ExchangeActions.h"
#include "layout/gui/PaperBankLayoutActions.h"
#include "grading/gui/GradingWindows.h"
#include "paperbank/gui/HandEnteredActions.h"
#include "paperbank/CompositionDemo.h"
#include "paperbank/gui/CompositionActions.h"
#include "paperbank/gui/PaperBankActions.h"
#include "paperbank/gui/TSQLSjsysForm.h"
#include "questionbank/gui/EditorActions.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/SearchActions.h"
#include "questionbank/gui/TKORVOSYSForm.h"

namespace korvo::app {

void wireWindows(Settings& settings)
{
    WindowFactory& f = WindowFactory::instance();
    // Only the server settings window needs the settings; this lambda keeps a reference, which is
    // why ClientStart clears the factory before its settings go.
    f.serverSettings = [&settings](SessionState& session, QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TLoginForm>(session, settings, parent);
    };
    f.questionBank = [](SessionState& session, QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<questionbank::TKORVOSYSForm>(session, parent);
    };
    f.paperBank = [](SessionState& session, QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<paperbank::TSQLSjsysForm>(session, parent);
    };
    f.rights = [](SessionState& session, QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<admin::TRightForm>(session, parent);
    };
    // The rights window's "考试信息查询" opens the same window as the launcher's score query.
    admin::AdminHooks::installed().examStatistics = [](SessionState& session, QWidget* parent) {
        WindowFactory::runModal(WindowFactory::instance().examStatistics, session, parent);
    };
    f.watch = [](SessionState& session, QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<exams::TWatchForm>(session, parent);
    };
    f.examChoice = [](SessionState& session, QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<exams::TselectkaoshiForm>(session, parent);
    };
    f.offlineChoice = [](SessionState& session, QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<exams::TSelectOfflineForm>(session, parent);
    };
    // The installers add to the shared action tables; each question bank installer gets the same
    // installed instance.
    questionbank::QuestionBankActions& bank = questionbank::QuestionBankActions::installed();
    questionbank::installEditorActions(bank);
    questionbank::installSearchActions(bank);
    exchange::installExchangeActions(bank);
    exchange::installBankArchiveActions(bank);
    layout::installLayoutActions(paperbank::PaperBankActions::installed());
    grading::installItemStatistics(bank);
    grading::installGradingWindows(f);
    paperbank::installHandEnteredActions(paperbank::PaperBankActions::installed());
    paperbank::installCompositionActions(paperbank::PaperBankActions::installed());

    // A database made at first start gets the demo course's sample questions, as korvoctl demo gives them.
    EmbeddedDatabaseSetup::setDemoFiller([](db::Database& db, const Provisioning::DemoSummary& demo) {
        exchange::DemoContent::fill(db, demo);
        paperbank::CompositionDemo::add(db, demo.courseId);
    });
}

} // namespace korvo::app
