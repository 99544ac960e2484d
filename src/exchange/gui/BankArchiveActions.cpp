#include "exchange/gui/BankArchiveActions.h"

#include "app/SessionState.h"
#include "db/DbError.h"
#include "db/TMyRec.h"
#include "exchange/BankArchiveExport.h"
#include "exchange/BankArchiveImport.h"
#include "exchange/BankArchiveTexts.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/QuestionBankHost.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTreeWidget>

namespace korvo::exchange {

namespace {

using questionbank::QuestionBankHost;

// The progress of an export or import: modal to every window of the client (an import writes in one
// transaction, and nothing another window might write on the same connection should go with it),
// without a cancel button (an archive half written or a bank half imported is never left behind
// anyway, so there is nothing to stop cleanly), painted at each step of its scale.
class ArchiveProgressDialog : public QProgressDialog
{
public:
    ArchiveProgressDialog(QWidget* parent, const QString& label) : QProgressDialog(parent)
    {
        setObjectName(QStringLiteral("BankArchiveProgress"));
        setWindowModality(Qt::ApplicationModal);
        setCancelButton(nullptr);
        setAutoClose(false);
        setAutoReset(false);
        setMinimumDuration(300);
        setRange(0, 1000);
        setLabelText(label);
        setValue(0);
    }

    BankArchiveProgress::Callback callback()
    {
        return [this](const BankArchiveProgress& p) {
            setValue(qBound(0, p.permille(), 1000));
            QCoreApplication::processEvents();
        };
    }
};

// Restores the cursor however the handler is left.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void collect(QTreeWidgetItem* item, QList<int>& ids)
{
    if (const db::TMyRec* rec = ui::CatalogueTreeView::record(item))
        ids << rec->MuluId;
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), ids);
}

// The selected catalogue and the sub-catalogues the window shows below it, in tree order: what the
// user sees is what leaves (a sub-catalogue he may not view stays behind with its questions).
QList<int> shownSubtree(QuestionBankHost& host, int muluId)
{
    QList<int> ids;
    if (QTreeWidget* tree = host.catalogueTree()) {
        if (QTreeWidgetItem* item = ui::CatalogueTreeView::findItem(tree, muluId))
            collect(item, ids);
    }
    if (ids.isEmpty())
        ids << muluId;
    return ids;
}

} // namespace

QString BankArchiveActions::startFolder(const QString& programDir)
{
    const QString folder = QDir(programDir).filePath(BankArchiveTexts::BackupFolder);
    QDir().mkpath(folder);
    return folder;
}

QString BankArchiveActions::withExtension(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + BankArchiveTexts::Extension;
}

void BankArchiveActions::N_dcClick(QuestionBankHost& host)
{
    db::TMyRec* rec = host.selectedCatalogue();
    if (!rec) {
        ui::remind(BankArchiveTexts::NoExportCatalogue);
        return;
    }
    // A locked root gives its questions away only to whoever knows its password.
    if (!host.unlockSelectedCatalogue())
        return;
    if (!rec->CanModify) {
        ui::remind(BankArchiveTexts::NoExportRight);
        return;
    }
    const int muluId = rec->MuluId;
    app::SessionState& session = host.session();
    const QString path = withExtension(ui::DialogService::instance().saveFile(
        BankArchiveTexts::FileDialogTitle, startFolder(session.ProgramDir), BankArchiveTexts::FileFilter));
    if (path.isEmpty())
        return;

    BankArchiveExport::Outcome outcome;
    {
        WaitCursor cursor;
        ArchiveProgressDialog progress(host.window(), BankArchiveTexts::Exporting);
        BankArchiveExport exporter(host.database(), session.CurCourseID);
        exporter.setProgress(progress.callback());
        outcome = exporter.exportCatalogues(shownSubtree(host, muluId), path);
    }
    if (!outcome.archiveError.isEmpty())
        ui::error(outcome.archiveError);
    ui::remind(outcome.message);
}

void BankArchiveActions::N_drClick(QuestionBankHost& host)
{
    app::SessionState& session = host.session();
    const QString path = ui::DialogService::instance().openFile(
        BankArchiveTexts::FileDialogTitle, startFolder(session.ProgramDir), BankArchiveTexts::FileFilter);
    if (path.isEmpty())
        return;

    BankArchiveImport::Outcome outcome;
    {
        WaitCursor cursor;
        ArchiveProgressDialog progress(host.window(), BankArchiveTexts::Importing);
        BankArchiveImport importer(host.database(), session.CurCourseID, session.UserAccount);
        importer.setProgress(progress.callback());
        outcome = importer.importFile(path);
    }
    // The archive's own error comes first, as the archive component says it, then the import's message.
    if (!outcome.archiveError.isEmpty())
        ui::error(outcome.archiveError);
    if (!outcome.message.isEmpty())
        ui::remind(outcome.message);
    // Once the archive was unpacked, the import ends by closing the window, whether it succeeded or
    // not: the window shows the new catalogues when it is opened again. A file that is no bank archive
    // and a course whose question types do not match end the import before that.
    const bool finished = outcome.result == BankArchiveImport::Result::Done ||
                          outcome.result == BankArchiveImport::Result::Failed;
    if (finished)
        if (QWidget* window = host.window())
            window->close();
}

void installBankArchiveActions(questionbank::QuestionBankActions& actions)
{
    actions.exportBank = &BankArchiveActions::N_dcClick;
    actions.importBank = &BankArchiveActions::N_drClick;
}

} // namespace korvo::exchange
