#include "questionbank/gui/TMEDIAForm.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace korvo::questionbank {
namespace {

// Qt 6.4's GStreamer backend crashes while making a player when the GStreamer base plugins are not
// installed (Debian does not pull them in with Qt Multimedia); the FFmpeg backend needs only libraries
// that Qt Multimedia itself depends on. The backend is chosen when the first player is made, so this
// must run before that; a backend the user chose is kept.
void chooseMediaBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

} // namespace

TMEDIAForm::TMEDIAForm(const QUrl& source, QWidget* parent) : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("TMEDIAForm"));
    setWindowTitle(QStringLiteral("多媒体"));
    resize(480, 400);

    chooseMediaBackend();
    m_video = new QVideoWidget(this);
    m_video->setObjectName(QStringLiteral("MediaPlayer1"));
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
    // Rewind at the end, so that playing again starts from the beginning.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            m_player->stop();
            m_player->setPosition(0);
        }
    });

    auto* close = new QPushButton(QStringLiteral("关 闭"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_video, 1);
    layout->addLayout(buttons);
}

TMEDIAForm::~TMEDIAForm()
{
    m_player->stop();
}

void TMEDIAForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_player->setSource(m_source);
    m_player->play();
}

} // namespace korvo::questionbank
