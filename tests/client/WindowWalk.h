#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

class QWidget;

namespace korvo::test {

// What a screenshot of a window shows: the window's own area must be painted (more than one colour) and
// the frame must carry a title bar with text.
struct WindowShot
{
    QImage frame;        // the window with its frame, as on the screen
    QRect client;        // the window's own area within frame
    int titleHeight = 0; // height of the frame above the window's own area

    bool clientIsFlat() const;
    bool titleHasText() const;
    // Empty when the shot looks painted, otherwise what is wrong.
    QString fault() const;
};

// Walks a running program's windows on a real display: each step waits for the named top-level window
// to be the one the user works in (the active modal window, or with no modal window the named one),
// waits until its screenshot looks painted, saves the screenshot and then acts on the window. A window
// that does not come, or stays unpainted, fails the walk; the program is then told to quit.
class WindowWalk : public QObject
{
public:
    using Action = std::function<void(QWidget*)>;

    WindowWalk(QString screenshotDir, int windowTimeoutMs);

    // objectName, or a class name when it starts with "class:".
    void then(const QString& window, const QString& shotName, Action act);
    void start();

    bool finished() const { return m_next == int(m_steps.size()); }
    const QStringList& failures() const { return m_failures; }
    const QStringList& screenshots() const { return m_saved; }

    static WindowShot shoot(QWidget* window);

private:
    struct Step
    {
        QString window;
        QString shotName;
        Action act;
    };

    void poll();
    QWidget* findWindow(const QString& window) const;
    void fail(const QString& text, const WindowShot* shot);
    QString save(const QImage& image, const QString& name);

    QString m_dir;
    int m_timeoutMs;
    std::vector<Step> m_steps;
    int m_next = 0;
    QTimer m_timer;
    QElapsedTimer m_sinceStep;
    QPointer<QWidget> m_seen;
    QStringList m_failures;
    QStringList m_saved;
};

} // namespace korvo::test
