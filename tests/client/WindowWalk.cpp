#include "WindowWalk.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace korvo::test {
namespace {

int distinctColours(const QImage& image, const QRect& area, int enough)
{
    QSet<QRgb> seen;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            seen.insert(line[x] & 0xffffff);
            if (seen.size() >= enough)
                return int(seen.size());
        }
    }
    return int(seen.size());
}

} // namespace

bool WindowShot::clientIsFlat() const
{
    return client.isEmpty() || distinctColours(frame, client, 2) < 2;
}

bool WindowShot::titleHasText() const
{
    // Title bars are plain or shaded from top to bottom; the letters of the title are what makes sharp
    // steps along a line. The middle third of the bar is left to the title (the icon and the buttons
    // sit at the ends).
    if (titleHeight < 8)
        return false;
    const int left = frame.width() / 8;
    const int right = frame.width() * 2 / 3;
    int steps = 0;
    for (int y = 2; y < titleHeight - 2; ++y) {
        for (int x = left + 1; x < right; ++x) {
            const int a = qGray(frame.pixel(x - 1, y));
            const int b = qGray(frame.pixel(x, y));
            if (std::abs(a - b) > 60)
                ++steps;
        }
    }
    return steps >= 6;
}

QString WindowShot::fault() const
{
    if (frame.isNull())
        return QStringLiteral("no screenshot");
    if (clientIsFlat())
        return QStringLiteral("the window is one flat colour");
    if (!titleHasText())
        return QStringLiteral("the window has no title text above it");
    return {};
}

WindowWalk::WindowWalk(QString screenshotDir, int windowTimeoutMs)
    : m_dir(std::move(screenshotDir)), m_timeoutMs(windowTimeoutMs)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &WindowWalk::poll);
}

void WindowWalk::then(const QString& window, const QString& shotName, Action act)
{
    m_steps.push_back({window, shotName, std::move(act)});
}

void WindowWalk::start()
{
    QDir().mkpath(m_dir);
    m_sinceStep.start();
    m_timer.start();
}

QWidget* WindowWalk::findWindow(const QString& window) const
{
    auto matches = [&window](QWidget* w) {
        if (window.startsWith(QLatin1String("class:")))
            return w->inherits(window.mid(6).toLatin1().constData());
        return w->objectName() == window;
    };
    QWidget* modal = QApplication::activeModalWidget();
    if (modal)
        return modal->isVisible() && matches(modal) ? modal : nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && matches(w))
            return w;
    return nullptr;
}

WindowShot WindowWalk::shoot(QWidget* window)
{
    WindowShot shot;
    QWindow* handle = window->windowHandle();
    QScreen* screen = window->screen();
    if (!handle || !screen)
        return shot;
    // The window system's own figures: the widget keeps frame margins it read before the window
    // manager framed the window.
    const QRect frame = handle->frameGeometry();
    const QRect inner = handle->geometry();
    if (frame.isEmpty())
        return shot;
    // From the screen, not from the window's own buffer: what the user sees, frame included.
    shot.frame = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32);
    shot.client = QRect(inner.topLeft() - frame.topLeft(), inner.size());
    shot.titleHeight = inner.top() - frame.top();
    return shot;
}

void WindowWalk::poll()
{
    if (finished()) {
        m_timer.stop();
        return;
    }
    const Step& step = m_steps[size_t(m_next)];
    QWidget* w = findWindow(step.window);
    const bool ready = w && w->windowHandle() && w->windowHandle()->isExposed();
    if (!ready) {
        if (m_sinceStep.elapsed() > m_timeoutMs) {
            fail(QStringLiteral("%1 did not come up within %2 ms").arg(step.window).arg(m_timeoutMs),
                 nullptr);
        }
        return;
    }
    if (w != m_seen) {
        // The wait for paint starts when the window is on the screen.
        m_seen = w;
        m_sinceStep.restart();
    }
    const WindowShot shot = shoot(w);
    const QString fault = shot.fault();
    if (!fault.isEmpty()) {
        if (m_sinceStep.elapsed() > m_timeoutMs)
            fail(QStringLiteral("%1: %2 (screenshot %3)")
                     .arg(step.window, fault, save(shot.frame, step.shotName + QStringLiteral("-FAILED"))),
                 &shot);
        return;
    }
    save(shot.frame, step.shotName);
    ++m_next;
    m_seen = nullptr;
    m_sinceStep.restart();
    // The action may open a modal window, whose event loop must not run inside this poll.
    QTimer::singleShot(0, w, [w, act = step.act] { act(w); });
}

void WindowWalk::fail(const QString& text, const WindowShot* shot)
{
    m_failures << text;
    if (!shot) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            save(screen->grabWindow(0).toImage(), QStringLiteral("screen-FAILED"));
    }
    m_timer.stop();
    // Leaves every nested event loop; windows opened while the program unwinds do not wait.
    QCoreApplication::exit(1);
}

QString WindowWalk::save(const QImage& image, const QString& name)
{
    const QString path = QDir(m_dir).filePath(
        QStringLiteral("%1-%2.png").arg(m_saved.size() + 1, 2, 10, QLatin1Char('0')).arg(name));
    image.save(path);
    m_saved << path;
    return path;
}

} // namespace korvo::test
