#pragma once

// Fixture of the sound tests of the program: the main window as twr4 starts
// it, with the virtual wave devices chosen and their clock sped up, projects
// of known samples in windows, and a way to wait for the engines.

#include "DialogTestSupport.h"
#include "FrameTestSupport.h"

#include "core/SampleInfo.h"
#include "core/Text.h"
#include "devices/VirtualWaveDevice.h"
#include "devices/WaveDevice.h"
#include "view/CTwr4View.h"
#include "view/PlaybackFocus.h"
#include "view/ProjectWindowHost.h"
#include "view/ProjectWindows.h"
#include "view/SoundControl.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <string>

using namespace twr;

namespace twrtest {

inline std::int32_t DeviceIndex(WaveDirection direction, const char* name)
{
    const std::vector<std::string> names = WaveDeviceNames(direction);
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<std::int32_t>(it - names.begin());
}

class SoundTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_NE(m_app->Sound(), nullptr);
        gSettings.playDevice = DeviceIndex(WaveDirection::Output, kVirtualOutputName);
        gSettings.recordDevice = DeviceIndex(WaveDirection::Input, kVirtualInputName);
        ASSERT_GE(gSettings.playDevice, 0);
        ASSERT_GE(gSettings.recordDevice, 0);
        gSettings.optionFlags = 0;
        SetVirtualDevicePace(50);
        SetVirtualDeviceLoss(-1);
    }

    void TearDown() override
    {
        FrameTest::TearDown();
        SetVirtualDevicePace(1);
        SetVirtualDeviceLoss(-1);
        SetVirtualInputSource({});
    }

    SoundControl& Sound() { return *m_app->Sound(); }
    PlaybackEngine& Playback() { return Sound().Playback(); }

    // A RAM project of known samples in a window of its own, which becomes
    // the active one and the project for playback.
    Project* NewSoundProject(const char* name, std::int32_t length, std::int32_t tracks = 1)
    {
        ProjectParams params;
        params.length = length;
        params.trackCount = tracks;
        params.sampleRate = 44100;
        CopyToField(params.name, name);
        CopyToField(params.directory, m_home.String());
        Project* project = NewProjectDocument(params);
        if (!project)
            return nullptr;
        for (std::int32_t t = 0; t < tracks; ++t)
            WriteTrack(GetTrack(project, t), Pattern(length, 16, static_cast<std::uint32_t>(t + 1)));
        project->modified = 0;
        if (CTwr4View* view = ProjectView(project)) {
            view->RedrawWindow();
            view->setFocus();
        }
        TakeFocusForPlayback(project);
        return project;
    }

    // Runs the event loop until done() holds; false after timeoutMs.
    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QTest::qWait(2);
        }
        return true;
    }

    // Sections of the project that show the play cursor.
    static int PlayMarks(Project* project)
    {
        int marks = 0;
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
            for (int j = 0; j < project->sectionCount; ++j)
                marks += track->sections[j].playMark;
        return marks;
    }

    // Lets a number of further blocks pass while playing.
    bool PlayOnFor(std::int64_t blocks)
    {
        const std::int64_t until = Playback().BlocksQueued() + blocks;
        return WaitFor([&] { return Playback().BlocksQueued() >= until || !Playback().Playing(); });
    }
};

} // namespace twrtest
