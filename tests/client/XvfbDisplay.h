#pragma once

#include <QString>
#include <sys/types.h>

namespace korvo::test {

// A private X display for a test: an Xvfb server on the first free display number of a range, with the
// openbox window manager, both stopped (and killed should the test die) with this object.
class XvfbDisplay
{
public:
    // The display numbers tried, from KORVO_TEST_DISPLAYS ("FIRST-LAST"), else 90 to 189.
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // The names of the programs that are not installed, empty when both are.
    static QStringList missingPrograms();

    // Starts the server and the window manager and waits until both are ready. On failure error says why.
    // logDir receives their output.
    bool start(const QString& logDir, QString* error);
    void stop();

    // ":N"
    QString name() const { return QStringLiteral(":%1").arg(m_number); }

private:
    bool startServer(int number, const QString& logDir);
    bool startWindowManager(const QString& logDir, QString* error);

    int m_first = 90;
    int m_last = 189;
    int m_number = -1;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
};

} // namespace korvo::test
