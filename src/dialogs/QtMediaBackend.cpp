/*
 * Plays linked media through Qt Multimedia. The backend's Open makes a QtMedium and runs its
 * blocking Load, and hands the device out only if the player accepted the file. Each medium owns
 * its player, its audio output and, for files with video, a window that the video is routed into
 * and that Play shows. InstallQtMediaBackend registers the one static backend with the media
 * service and arranges for every medium to be closed during QCoreApplication teardown.
 */
#include "dialogs/QtMediaBackend.h"

#include "devices/MediaControl.h"
#include "dialogs/CMediaWindow.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

#include <memory>

using namespace twr;

namespace {

// How long opening may take before the file counts as unplayable.
constexpr int kOpenTimeoutMs = 5000;

// One wave or video file on a QMediaPlayer. Qt's stop rewinds, the service's
// stop keeps the position: Stop pauses.
class QtMedium final : public MediaDevice {
public:
    QtMedium() : m_player(std::make_unique<QMediaPlayer>()), m_audio(std::make_unique<QAudioOutput>())
    {
        m_player->setAudioOutput(m_audio.get());
    }
    ~QtMedium() override
    {
        // m_window is declared last and so is destroyed first; detaching the video output here
        // keeps the player from holding the window's video widget while it goes.
        m_player->stop();
        m_player->setVideoOutput(nullptr);
    }

    // Loads the file and waits until the player knows whether it can play it.
    bool Load(const QString& path, std::string& error)
    {
        // A local event loop blocks the caller while Qt keeps processing events, until the status
        // leaves LoadingMedia, an error is reported or the timer fires.
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, &loop,
                         [&loop](QMediaPlayer::MediaStatus s) {
                             if (s != QMediaPlayer::LoadingMedia)
                                 loop.quit();
                         });
        QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        m_player->setSource(QUrl::fromLocalFile(path));
        // setSource can finish or fail at once. When loading is already over, waiting could only
        // end at the timeout, so the loop runs only while loading is still pending.
        if (m_player->mediaStatus() == QMediaPlayer::LoadingMedia && m_player->error() == QMediaPlayer::NoError) {
            timeout.start(kOpenTimeoutMs);
            loop.exec();
        }
        // A timeout leaves the status at LoadingMedia, which counts as a failure just like an
        // error, invalid media or no media.
        if (m_player->error() != QMediaPlayer::NoError || m_player->mediaStatus() == QMediaPlayer::InvalidMedia ||
            m_player->mediaStatus() == QMediaPlayer::LoadingMedia || m_player->mediaStatus() == QMediaPlayer::NoMedia) {
            const QString reason = m_player->errorString();
            error = reason.isEmpty() ? "the file cannot be decoded" : reason.toStdString();
            return false;
        }
        if (m_player->hasVideo()) {
            m_window = std::make_unique<CMediaWindow>(path);
            m_player->setVideoOutput(m_window->Video());
        }
        return true;
    }

    bool Seek(std::int64_t ms) override
    {
        const qint64 length = m_player->duration();
        // Positions past the end are pulled back to the length when it is known; with an unknown
        // length the request goes through as it is.
        m_player->setPosition(length > 0 ? std::min<qint64>(ms, length) : ms);
        return true;
    }
    bool Cue() override { return m_player->error() == QMediaPlayer::NoError; }
    bool Play() override
    {
        if (m_window)
            m_window->show();
        m_player->play();
        return m_player->error() == QMediaPlayer::NoError;
    }
    void Stop() override { m_player->pause(); }
    // A factor of 0 or below plays at normal speed.
    void SetRate(double factor) override { m_player->setPlaybackRate(factor > 0.0 ? factor : 1.0); }
    std::int64_t PositionMs() const override { return m_player->position(); }
    std::int64_t LengthMs() const override { return m_player->duration(); }
    bool Playing() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }

private:
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
    std::unique_ptr<CMediaWindow> m_window;
};

class QtMediaBackend final : public MediaBackend {
public:
    std::unique_ptr<MediaDevice> Open(const std::string& path, std::string& error) override
    {
        auto medium = std::make_unique<QtMedium>();
        if (!medium->Load(QString::fromStdString(path), error))
            return nullptr;
        return medium;
    }
};

QtMediaBackend gBackend;

// The players belong to the application's objects: they go before it does.
void CloseQtMedia()
{
    CloseAllMedia();
    SetMediaBackend(nullptr);
}

} // namespace

void InstallQtMediaBackend()
{
    static bool installed = false;
    // installed is set only once an application exists, so a call made too early can be repeated
    // later.
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    // Qt's FFmpeg backend crashes without an audio output; GStreamer plays
    // silently when there is no sound card.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    SetMediaBackend(&gBackend);
    // Post routines run while QCoreApplication is being destroyed, so the media close before the
    // application object goes.
    qAddPostRoutine(&CloseQtMedia);
}
