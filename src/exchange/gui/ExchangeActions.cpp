/*
 * Menu handlers of the question-bank window: reading questions from a Word document into the
 * selected catalogue, writing that catalogue's questions to a Word document, and writing the whole
 * catalogue tree as an outline. installExchangeActions assigns each handler to its slot in
 * QuestionBankActions. Import and output follow the same order: a selected catalogue, a successful
 * unlock, then the needed right, and only after that the database work. Finished documents go to
 * DocumentDelivery::deliver with a file-name prefix, and failures end in a ui::error message.
 */
#include "exchange/gui/ExchangeActions.h"

#include "app/SessionState.h"
#include "app/Settings.h"
#include "db/DbError.h"
#include "db/TMyRec.h"
#include "exchange/CatalogueOutline.h"
#include "exchange/ImportTexts.h"
#include "exchange/QuestionOutput.h"
#include "exchange/WordImport.h"
#include "exchange/gui/DocumentDelivery.h"
#include "exchange/gui/ImportProgressDialog.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/QuestionBankHost.h"
#include "ui/DialogService.h"
#include "word/WordError.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QTreeWidget>

namespace korvo::exchange {

namespace {

using questionbank::QuestionBankHost;

const QString NoOutputCatalogue = QStringLiteral("没有选定要打印试题的题库！");
const QString NoViewRight = QStringLiteral("没有权限查看该目录！");
const QString OutputFailed = QStringLiteral("输出试题失败！");
const QString DatabaseFailed = QStringLiteral("读写数据库失败！");

// The folder of the last import document, per login, for the next file dialog.
QString& lastImportFolder(int account)
{
    // The map is static, so remembered folders last only while the program runs; operator[]
    // inserts an empty folder for an account on first use, and runImport writes the new folder
    // back through the returned reference.
    static QHash<int, QString> folders;
    return folders[account];
}

void runImport(QuestionBankHost& host, ImportVariant variant)
{
    // Checks run in this order: a selected catalogue, then the unlock, then the modify right; a
    // refused unlock returns here without a message of its own.
    db::TMyRec* rec = host.selectedCatalogue();
    if (!rec) {
        ui::remind(ImportTexts::NoCatalogue);
        return;
    }
    if (!host.unlockSelectedCatalogue())
        return;
    if (!rec->CanModify) {
        ui::remind(ImportTexts::NoModifyRight);
        return;
    }
    const int muluId = rec->MuluId;
    app::SessionState& session = host.session();
    // The import is tied to the session's current course and to the variant the menu entry chose.
    WordImport import(host.database(), session.CurCourseID, variant);
    import.setStoredSizeLimit(app::Settings().importLimit());
    try {
        // The catalogue is checked and the parameter names are reloaded before the file dialog
        // opens, so a refusal here never asks the user for a file; a database error in either step
        // shows DatabaseFailed.
        if (!import.checkLeafCatalogue(muluId) || !host.reloadParameterNames())
            return;
    } catch (const db::DbError&) {
        ui::error(DatabaseFailed);
        return;
    }

    QString& folder = lastImportFolder(session.UserAccount);
    const QString path = ui::DialogService::instance().openFile(ImportTexts::FileDialogTitle, folder,
                                                                QLatin1String(ExchangeActions::ImportFilter));
    if (path.isEmpty())
        return;
    // The folder is remembered only after a file was actually chosen, so cancelling keeps the
    // previous one.
    folder = QFileInfo(path).absolutePath();

    {
        // The inner block destroys the dialog before the catalogue is redisplayed, because
        // autoClose is off and destruction is what removes it; a DbError is reported, but the
        // display and the beep still follow.
        ImportProgressDialog progress(host.window());
        try {
            import.importFile(muluId, path, progress.callback());
        } catch (const db::DbError&) {
            ui::error(DatabaseFailed);
        }
    }
    host.showSelectedCatalogue();
    QApplication::beep();
}

void runOutput(QuestionBankHost& host, OutputLayout layout)
{
    db::TMyRec* rec = host.selectedCatalogue();
    if (!rec) {
        ui::remind(NoOutputCatalogue);
        return;
    }
    if (!host.unlockSelectedCatalogue())
        return;
    if (!rec->CanView) {
        ui::remind(NoViewRight);
        return;
    }
    // An empty refusal means the layout may be produced; any other text is shown and ends the
    // output.
    QuestionOutput output(host.database(), host.session().CurCourseID);
    try {
        const QString refusal = output.refusal(layout);
        if (!refusal.isEmpty()) {
            ui::remind(refusal);
            return;
        }
        // The wait cursor covers only the build; build throwing skips the restore on the next
        // line, so each catch restores it too.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::optional<word::DocxPackage> doc = output.build(rec->MuluId, layout);
        QApplication::restoreOverrideCursor();
        // A build that yields nothing ends without a message or beep.
        if (!doc)
            return;
        DocumentDelivery::deliver(doc->toBytes(), QStringLiteral("Ti_"), host.window());
    } catch (const word::WordError& e) {
        QApplication::restoreOverrideCursor();
        ui::error(e.message());
        return;
    } catch (const std::exception&) {
        QApplication::restoreOverrideCursor();
        ui::error(OutputFailed);
        return;
    }
    QApplication::beep();
}

// A depth-first walk that lists each item before its children, using column 0 only: top item A
// with child B and grandchild C gives (0, A), (1, B), (2, C).
void collect(QTreeWidgetItem* item, int level, QList<CatalogueOutline::Line>& lines)
{
    lines.append({level, item->text(0)});
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), level + 1, lines);
}

} // namespace

void ExchangeActions::N31Click(QuestionBankHost& host)
{
    runImport(host, ImportVariant::Parameters);
}

void ExchangeActions::Word1Click(QuestionBankHost& host)
{
    runImport(host, ImportVariant::Corrected);
}

void ExchangeActions::N46Click(QuestionBankHost& host)
{
    runImport(host, ImportVariant::Plain);
}

void ExchangeActions::WORD2Click(QuestionBankHost& host)
{
    runOutput(host, OutputLayout::Plain);
}

void ExchangeActions::WORD3Click(QuestionBankHost& host)
{
    runOutput(host, OutputLayout::Parameters);
}

void ExchangeActions::N37Click(QuestionBankHost& host)
{
    runOutput(host, OutputLayout::Corrected);
}

void ExchangeActions::N41Click(QuestionBankHost& host)
{
    runOutput(host, OutputLayout::Corrected2);
}

// No selection, unlock or right check here; the whole tree is written, and without a tree an empty
// outline is still delivered.
void ExchangeActions::N35Click(QuestionBankHost& host)
{
    QList<CatalogueOutline::Line> lines;
    if (QTreeWidget* tree = host.catalogueTree()) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            collect(tree->topLevelItem(i), 0, lines);
    }
    try {
        DocumentDelivery::deliver(CatalogueOutline::document(lines).toBytes(), QStringLiteral("Mu_"),
                                  host.window());
    } catch (const word::WordError& e) {
        ui::error(e.message());
    }
}

// Each QuestionBankActions slot receives exactly one handler; the import entries pass Parameters,
// Corrected and Plain, and the output entries pass the four OutputLayout values.
void installExchangeActions(questionbank::QuestionBankActions& actions)
{
    actions.wordImport = &ExchangeActions::N31Click;
    actions.wordImportCorrected = &ExchangeActions::Word1Click;
    actions.wordImportPlain = &ExchangeActions::N46Click;
    actions.outputQuestions = &ExchangeActions::WORD2Click;
    actions.outputWithParameters = &ExchangeActions::WORD3Click;
    actions.outputCorrected = &ExchangeActions::N37Click;
    actions.outputCorrected2 = &ExchangeActions::N41Click;
    actions.outputCatalogue = &ExchangeActions::N35Click;
}

} // namespace korvo::exchange
