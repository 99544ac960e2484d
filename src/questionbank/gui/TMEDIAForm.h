#pragma once

#include <QDialog>
#include <QUrl>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace korvo::questionbank {

// Plays a question's media file from the web server's media folder. Starts playing when shown, without
// the player's own controls; rewinds at the end. "关 闭" closes it.
class TMEDIAForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMEDIAForm(const QUrl& source, QWidget* parent = nullptr);
    ~TMEDIAForm() override;

    QUrl source() const { return m_source; }
    QMediaPlayer* player() const { return m_player; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QUrl m_source;
    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    QVideoWidget* m_video;
    bool m_started = false;
};

} // namespace korvo::questionbank
