#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QFileSystemWatcher;
class QTemporaryDir;
class QTimer;

namespace korvo::word {

// A document handed to the desktop's word processor: written to a temporary file, opened with the
// desktop's handler, and watched; each time the word processor saves it, saved() delivers the new
// bytes. Word processors save by writing a new file and renaming it over the old one, so the folder is
// watched too and the file is watched again after every save.
class WordProcessorSession : public QObject
{
    Q_OBJECT
public:
    using Opener = std::function<bool(const QUrl&)>;

    explicit WordProcessorSession(QObject* parent = nullptr);
    ~WordProcessorSession() override;

    // Replaces how files are opened (QDesktopServices::openUrl by default); for tests.
    static void setOpener(Opener opener);

    // Writes the document and opens it; false with a message when either fails.
    bool start(const QByteArray& docx, QString* error = nullptr);
    void stop();
    bool isRunning() const;
    QString filePath() const { return m_path; }

    // How long the file must stay unchanged before it is read (the word processor may write in steps).
    void setSettleDelay(int ms);

Q_SIGNALS:
    void saved(const QByteArray& docx);

private:
    void changed();
    void readBack();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QByteArray m_last;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_settle = nullptr;
};

} // namespace korvo::word
