#include "exchange/gui/DocumentDelivery.h"

#include "app/TempFiles.h"
#include "ui/DialogService.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace korvo::exchange {

namespace {

DocumentDelivery::Opener& opener()
{
    static DocumentDelivery::Opener o;
    return o;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

void DocumentDelivery::setOpener(Opener o)
{
    opener() = std::move(o);
}

QString DocumentDelivery::deliver(const QByteArray& docx, const QString& prefix)
{
    const QString temp = app::TempFiles::uniqueFile(prefix, QStringLiteral(".docx"));
    if (!temp.isEmpty() && writeFile(temp, docx)) {
        const QUrl url = QUrl::fromLocalFile(temp);
        const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
        if (opened)
            return temp;
        QFile::remove(temp);
    }
    QString target = ui::DialogService::instance().saveFile(SaveTitle, QDir::homePath(),
                                                            QStringLiteral("Word文档 (*.docx)"));
    if (target.isEmpty())
        return {};
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".docx");
    if (!writeFile(target, docx)) {
        ui::error(SaveFailedText);
        return {};
    }
    return target;
}

} // namespace korvo::exchange
