#include "view/SoundControl.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "dialogs/PlayParameterDialog.h"
#include "formats/EditRecovery.h"
#include "project/Project.h"
#include "view/PlaybackFocus.h"
#include "view/ProjectWindowHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSocketNotifier>

using namespace twr;

namespace {

SoundControl* gCurrent = nullptr;

bool Take(bool& flag)
{
    const bool pressed = flag;
    flag = false;
    return pressed;
}

} // namespace

SoundControl::SoundControl() : m_recording(m_playback)
{
    m_playback.SetKeys(this);
    m_playback.SetListener(this);
    m_recording.SetKeys(this);
    m_recording.SetProjectFactory(&NewProjectDocument);
    if (m_playNotices.Fd() >= 0) {
        m_playback.SetNoticeFunction(&NoticeFd::Raise, &m_playNotices);
        m_playNotifier = new QSocketNotifier(m_playNotices.Fd(), QSocketNotifier::Read, this);
        connect(m_playNotifier, &QSocketNotifier::activated, this, &SoundControl::ProcessPlaybackNotices);
    }
    if (m_recordNotices.Fd() >= 0) {
        m_recording.SetNoticeFunction(&NoticeFd::Raise, &m_recordNotices);
        m_recordNotifier = new QSocketNotifier(m_recordNotices.Fd(), QSocketNotifier::Read, this);
        connect(m_recordNotifier, &QSocketNotifier::activated, this, &SoundControl::ProcessRecordingNotices);
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // A window gaining the focus leaves the project for playback alone while
    // something plays, and an open Play-Parameter dialog shows the rate of
    // a new one.
    SetPlaybackFocusHooks({[this] { return m_playback.Playing(); },
                           [this](std::int32_t) {
                               if (m_playParameters)
                                   m_playParameters->ShowProjectRate(::ProjectForPlayback());
                           }});
    gCurrent = this;
}

SoundControl::~SoundControl()
{
    if (gCurrent == this)
        gCurrent = nullptr;
    SetPlaybackFocusHooks({});
    delete m_playParameters.data();
    // The engines end their devices without drawing into windows that may be gone.
    m_drawCursor = false;
    m_recording.SetListener(nullptr);
    m_recording.StopRecording();
    m_playback.SetListener(nullptr);
    m_playback.CloseDevice();
}

SoundControl* SoundControl::Current()
{
    return gCurrent;
}

bool SoundControl::AllocateBuffers()
{
    return m_playback.AllocateBuffers(PlaybackEngine::WantedBufferFrames());
}

void SoundControl::ReallocateBuffers()
{
    m_playback.ReallocateBuffers();
}

Project* SoundControl::ProjectForPlayback() const
{
    return ::ProjectForPlayback();
}

void SoundControl::ProjectClosing(Project* project)
{
    if (!project)
        return;
    if (project == ::ProjectForPlayback())
        SetProjectForPlayback(nullptr);
    if (m_recording.Recording() && m_recording.RecordingProject() == project)
        m_recording.StopRecording();
    if (m_playback.PlayedProject() != project)
        return;
    m_drawCursor = false;
    m_playback.CloseDevice();
    m_drawCursor = true;
    m_cursor.Reset();
    // The closed device returned no last block, so the play state is left
    // as if still playing; it goes back to idle.
    if (m_playback.State() == RunState::Playing)
        m_playback.PlayButton(nullptr);
}

Project* SoundControl::Target(Project* fallback) const
{
    Project* project = ProjectForPlayback();
    return project ? project : fallback;
}

void SoundControl::BeginPlayback(Project* project)
{
    m_cursor.Reset();
    if (project)
        SetProjectForPlayback(project);
}

void SoundControl::PlayOnce(Project* fallback)
{
    Project* project = Target(fallback);
    if (!m_playback.Playing())
        BeginPlayback(project);
    m_playback.PlayOnce(project);
}

void SoundControl::PlayLoop(Project* fallback)
{
    Project* project = Target(fallback);
    if (!m_playback.Playing())
        BeginPlayback(project);
    m_playback.PlayLoop(project);
}

void SoundControl::PlayIntoRange(Project* fallback)
{
    Project* project = Target(fallback);
    if (!m_playback.Playing())
        BeginPlayback(project);
    m_playback.PlayIntoRange(project);
}

void SoundControl::Stop()
{
    m_playback.Stop();
}

void SoundControl::TogglePlayback(Project* fallback)
{
    if (m_playback.State() != RunState::Idle) {
        // Playing: stop and go idle; halted: only go idle.
        m_playback.PlayButton(nullptr);
        return;
    }
    Project* project = Target(fallback);
    if (m_playback.Playing() || !project) {
        m_playback.Stop();
        return;
    }
    BeginPlayback(project);
    project->playModeFlags &= static_cast<std::uint8_t>(~kPlayIntoRangeFlag);
    if (project->playModeFlags & kPlayOnceFlag)
        m_playback.PlayOnce(project);
    else
        m_playback.PlayLoop(project);
}

void SoundControl::ShowPlayParameterDialog(QWidget* parent, Project* fallback)
{
    if (m_playParameters)
        return;
    Project* project = Target(fallback);
    if (!project)
        return;
    if (!m_playback.Playing())
        SetProjectForPlayback(project);
    auto* dialog = new PlayParameterDialog(
        m_playback, [this] { return ProjectForPlayback(); }, parent);
    m_playParameters = dialog;
    dialog->show();
}

bool SoundControl::EscapePressed()
{
    return Take(m_escape);
}

bool SoundControl::SpacePressed()
{
    return Take(m_space);
}

bool SoundControl::RightButtonPressed()
{
    return Take(m_rightButton);
}

void SoundControl::PlayPositionChanged(SampleIndex position)
{
    if (m_drawCursor)
        m_cursor.Update(m_playback.PlayedProject(), position);
}

void SoundControl::PlaybackEnded()
{
    // A playback ended by Stop returns no last block and so leaves the run
    // state at playing; nothing plays any more, so it goes back to idle
    // (the halted state of Space stays).
    if (m_playback.State() == RunState::Playing)
        m_playback.PlayButton(nullptr);
}

void SoundControl::NoteKey(int key, bool autoRepeat)
{
    if (autoRepeat)
        return;
    if (key == Qt::Key_Escape)
        m_escape = true;
    else if (key == Qt::Key_Space)
        m_space = true;
}

bool SoundControl::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        NoteKey(key->key(), key->isAutoRepeat());
        break;
    }
    case QEvent::MouseButtonPress:
        if (static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton)
            m_rightButton = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// A message box shown while notices are processed runs an event loop of its
// own; notices arriving meanwhile are taken once the outer run is done.
template <class Engine>
void SoundControl::NoticeRun::Process(NoticeFd& notices, Engine& engine)
{
    notices.Drain();
    if (running) {
        pending = true;
        return;
    }
    running = true;
    do {
        pending = false;
        engine.ProcessNotices();
    } while (pending);
    running = false;
}

void SoundControl::ProcessPlaybackNotices()
{
    m_playbackRun.Process(m_playNotices, m_playback);
}

void SoundControl::ProcessRecordingNotices()
{
    m_recordingRun.Process(m_recordNotices, m_recording);
    // A hard-disk take has no saved file until it ends: its recovery record
    // follows what the writer has stored, about once a second, so that a
    // run killed during the take loses at most that second.
    Project* take = m_recording.Recording() ? m_recording.RecordingProject() : nullptr;
    const auto now = std::chrono::steady_clock::now();
    if (take && take->storage == kStorageHd && now - m_takeRecordKept >= std::chrono::seconds(1)) {
        m_takeRecordKept = now;
        KeepRecoveryRecord(take);
    }
}
