/*
 * Hands a generated .docx to the user: it is written to a unique temporary file and opened, either
 * by a replaceable opener or by the desktop's default handler. An opened temporary file is
 * recorded on the given window, or on the application when there is none, and deleted when that
 * object is destroyed. When no temporary file is made or it cannot be opened, the user picks a
 * place to save it instead.
 */
#include "exchange/gui/DocumentDelivery.h"

#include "app/TempFiles.h"
#include "exchange/OutputFile.h"
#include "ui/DialogService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace korvo::exchange {

namespace {

DocumentDelivery::Opener& opener()
{
    // An empty opener means QDesktopServices::openUrl is used.
    static DocumentDelivery::Opener o;
    return o;
}

// The temporary documents handed out for one window; removed with it.
class TemporaryDocuments : public QObject
{
public:
    static void add(QObject* owner, const QString& path)
    {
        TemporaryDocuments* files = nullptr;
        // One TemporaryDocuments child per owner collects every path, so each window deletes only
        // its own files.
        for (QObject* child : owner->children())
            if ((files = dynamic_cast<TemporaryDocuments*>(child)))
                break;
        if (!files)
            files = new TemporaryDocuments(owner);
        files->m_paths << path;
    }

    ~TemporaryDocuments() override
    {
        // Runs as a QObject child when the owner is destroyed.
        for (const QString& path : m_paths)
            QFile::remove(path);
    }

private:
    explicit TemporaryDocuments(QObject* owner) : QObject(owner) {}

    QStringList m_paths;
};

} // namespace

void DocumentDelivery::setOpener(Opener o)
{
    opener() = std::move(o);
}

QString DocumentDelivery::deliver(const QByteArray& docx, const QString& prefix, QObject* window)
{
    const QString temp = app::TempFiles::uniqueFile(prefix, QStringLiteral(".docx"));
    if (!temp.isEmpty() && !OutputFile::write(temp, docx)) {
        const QUrl url = QUrl::fromLocalFile(temp);
        const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
        if (opened) {
            if (QObject* owner = window ? window : QCoreApplication::instance())
                TemporaryDocuments::add(owner, temp);
            return temp;
        }
        // A copy that could not be opened is removed before the save dialog is offered.
        QFile::remove(temp);
    }
    QString target = ui::DialogService::instance().saveFile(SaveTitle, QDir::homePath(),
                                                            QStringLiteral("Word文档 (*.docx)"));
    // Empty when the user cancels the dialog.
    if (target.isEmpty())
        return {};
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".docx");
    if (OutputFile::write(target, docx)) {
        ui::error(OutputFile::FailedText);
        return {};
    }
    return target;
}

} // namespace korvo::exchange
