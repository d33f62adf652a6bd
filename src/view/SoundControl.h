#pragma once

#include "devices/NoticeFd.h"
#include "devices/PlaybackEngine.h"
#include "devices/RecordingEngine.h"
#include "dialogs/PlayParameterDialog.h"
#include "view/PlayCursor.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <memory>

class QSocketNotifier;
class QWidget;
namespace twr {
struct Project;
}

// The program's sound: owns the playback and the recording engine, turns the
// devices' block-done notices into queued events of the user-interface
// thread (an eventfd watched by a QSocketNotifier per engine), answers the
// keys the engines poll from an application-wide event filter (so Escape,
// Space and the right button work in every window of the program), draws
// the play cursor of the played project and keeps the project for playback:
// the project of the view that last gained the focus while nothing played.
// One exists while the application runs (Current()); GUI thread only.
class SoundControl : public QObject, public twr::EngineKeys, public twr::PlaybackListener {
    Q_OBJECT

public:
    SoundControl();
    ~SoundControl() override;

    // The instance of the running program, null when none exists.
    static SoundControl* Current();

    twr::PlaybackEngine& Playback() { return m_playback; }
    twr::RecordingEngine& Recording() { return m_recording; }

    // The playback buffers for the buffer settings; false after "Global
    // memory full !..." (the program then does not start).
    [[nodiscard]] bool AllocateBuffers();
    // After a change of the buffer settings, with the engine's fallback.
    void ReallocateBuffers();

    // The project the play commands start: the one of the view that last
    // gained the focus while nothing played; null when it has gone.
    twr::Project* ProjectForPlayback() const;
    // The project's window closes: a playback of it stops at once and it is
    // no longer the project for playback.
    void ProjectClosing(twr::Project* project);

    // The play commands, for the project for playback (or the given one
    // when there is none); each stops a running playback instead.
    void PlayOnce(twr::Project* fallback);
    void PlayLoop(twr::Project* fallback);
    void PlayIntoRange(twr::Project* fallback);
    void Stop();
    // Space in a project window and the middle button: stop, leave the
    // halted state, or start as the project's play-mode flags say.
    void TogglePlayback(twr::Project* fallback);
    bool Playing() const { return m_playback.Playing(); }

    // Opens the modeless Play-Parameter dialog, unless one is open or there
    // is no project for playback.
    void ShowPlayParameterDialog(QWidget* parent, twr::Project* fallback);
    PlayParameterDialog* PlayParameters() const { return m_playParameters; }

    // EngineKeys: pressed since the last query (automatic repeats do not count).
    bool EscapePressed() override;
    bool SpacePressed() override;
    bool RightButtonPressed() override;

    // PlaybackListener.
    void PlayPositionChanged(twr::SampleIndex position) override;
    void PlaybackEnded() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    twr::Project* Target(twr::Project* fallback) const;
    void BeginPlayback(twr::Project* project);
    void ProcessPlaybackNotices();
    void ProcessRecordingNotices();
    // One engine's notices, taken without re-entering itself.
    struct NoticeRun {
        bool running = false;
        bool pending = false;
        template <class Engine>
        void Process(twr::NoticeFd& notices, Engine& engine);
    };
    void NoteKey(int key, bool autoRepeat);

    twr::PlaybackEngine m_playback;
    twr::RecordingEngine m_recording;
    twr::NoticeFd m_playNotices;
    twr::NoticeFd m_recordNotices;
    QSocketNotifier* m_playNotifier = nullptr;
    QSocketNotifier* m_recordNotifier = nullptr;
    PlayCursor m_cursor;
    bool m_drawCursor = true;
    QPointer<PlayParameterDialog> m_playParameters;
    bool m_escape = false;
    bool m_space = false;
    bool m_rightButton = false;
    NoticeRun m_playbackRun;
    NoticeRun m_recordingRun;
    // When the running take's recovery record was last brought up to date.
    std::chrono::steady_clock::time_point m_takeRecordKept{};
};
