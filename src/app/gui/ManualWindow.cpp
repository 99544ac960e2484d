/*
 * Shows the manual that is compiled into a Qt resource, as Markdown, in a non-modal top-level
 * window that deletes itself when closed. text() registers the resource once per process and reads
 * it as UTF-8, returning an empty string when the file cannot be opened. The constructor shows
 * either that Markdown or a fixed notice. open() reuses a manual that is already a direct child of
 * the owner's top window, so each top window has at most one.
 */
#include "app/gui/ManualWindow.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

// The manual lives in a static library: its resource registers only when something refers to it.
static void registerManual()
{
    // The static local's initializer runs only on the first call, so Q_INIT_RESOURCE is executed
    // once however often text() is called.
    static const bool registered = [] {
        Q_INIT_RESOURCE(manual);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace korvo::app {

ManualWindow::ManualWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ManualWindow"));
    setWindowTitle(QStringLiteral("使用手册"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 700);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("ManualBrowser"));
    m_browser->setOpenExternalLinks(true);
    m_browser->document()->setDocumentMargin(12);
    const QString manual = text();
    if (manual.isEmpty())
        m_browser->setPlainText(QStringLiteral("本程序没有附带使用手册。"));
    else
        m_browser->setMarkdown(manual);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

ManualWindow* ManualWindow::open(QWidget* owner)
{
    QWidget* top = owner ? owner->window() : nullptr;
    // With no owner, top is null, so nothing is looked up and every call makes a new parentless
    // window.
    ManualWindow* manual =
        top ? top->findChild<ManualWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!manual)
        manual = new ManualWindow(top);
    manual->show();
    manual->raise();
    manual->activateWindow();
    return manual;
}

QString ManualWindow::text()
{
    registerManual();
    QFile file(QStringLiteral(":/manual/manual.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace korvo::app
