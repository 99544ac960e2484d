/*
 * Holds one process-wide factory, built on first use, whose makers are filled in elsewhere;
 * runModal runs a made window with exec or, when there is no maker or it makes nothing, shows the
 * not-available notice.
 */
#include "app/gui/WindowFactory.h"

#include "ui/DialogService.h"

namespace korvo::app {

WindowFactory& WindowFactory::instance()
{
    static WindowFactory factory;
    return factory;
}

QString WindowFactory::notAvailableText()
{
    return QStringLiteral("此功能尚未安装，将在后续版本中提供。");
}

void WindowFactory::runModal(const Maker& maker, SessionState& session, QWidget* parent)
{
    std::unique_ptr<QDialog> window = maker ? maker(session, parent) : nullptr;
    if (!window) {
        ui::inform(notAvailableText());
        return;
    }
    window->exec();
}

} // namespace korvo::app
