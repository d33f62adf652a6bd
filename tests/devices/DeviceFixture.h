#pragma once

// Shared by the device tests: the engine fixture with buffer and device
// settings for the virtual devices, a sped-up virtual clock, projects of
// known samples and the keys the engines poll.

#include "TestSupport.h"

#include "core/AppSettings.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "devices/PlaybackEngine.h"
#include "devices/VirtualWaveDevice.h"
#include "devices/WaveDevice.h"
#include "edit/ObjectCreation.h"
#include "edit/PlayListEntryOps.h"

#include <chrono>
#include <deque>
#include <thread>

using namespace twr;

namespace devicetest {

using twrtest::Samples;

// Keys pressed from a script: each query takes the next answer (false once
// the script is used up).
class ScriptedKeys : public EngineKeys {
public:
    std::deque<bool> escape, space, right;
    bool EscapePressed() override { return Next(escape); }
    bool SpacePressed() override { return Next(space); }
    bool RightButtonPressed() override { return Next(right); }

private:
    static bool Next(std::deque<bool>& script)
    {
        if (script.empty())
            return false;
        const bool value = script.front();
        script.pop_front();
        return value;
    }
};

class DeviceTest : public twrtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_savedSettings = gSettings;
        gSettings.ramBuffer = 4096;
        gSettings.hdBuffer = 4096;
        gSettings.vipBuffer = 8192;
        gSettings.recordBuffer = 8192;
        gSettings.bufferNumber = 4;
        gSettings.optionFlags = kOptionGraphicWhileRecording;
        gSettings.playDevice = WaveDeviceCount(WaveDirection::Output) - 1;
        gSettings.recordDevice = WaveDeviceCount(WaveDirection::Input) - 1;
        SetVirtualDevicePace(50);
        SetVirtualDeviceLoss(-1);
    }
    void TearDown() override
    {
        SetVirtualDevicePace(1);
        SetVirtualDeviceLoss(-1);
        SetVirtualOutputCapture(0);
        SetVirtualInputSource({});
        gSettings = m_savedSettings;
        EngineTest::TearDown();
    }

    // Runs the engine's notices until the playback ends (at most 20 s).
    static void RunToEnd(PlaybackEngine& engine)
    {
        const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (engine.WaitForNotices(std::chrono::milliseconds(20)) && std::chrono::steady_clock::now() < due) {
        }
    }

    // A physical project whose tracks hold the pattern (track t seeded t + 1).
    ProjectPtr Physical(std::int32_t length, std::int32_t tracks = 1, std::int32_t storage = kStorageRam)
    {
        ProjectPtr project = MakeProject({.storage = storage, .length = length, .tracks = tracks, .name = "PLAY.HDP"});
        for (std::int32_t t = 0; t < tracks && project; ++t)
            twrtest::WriteTrack(GetTrack(project.get(), t),
                                twrtest::Pattern(length, 16, static_cast<std::uint32_t>(t + 1)));
        return project;
    }

    // Puts an object on a virtual track, linked in order of start.
    static PlayListEntry* AddObject(SampleInfo* track, SampleInfo* source, Project* sourceProject, SampleIndex start,
                                    SampleIndex end, SampleIndex sourceStart, std::int32_t fadeIn = 0,
                                    std::int32_t fadeOut = 0, std::int32_t volume = kVolumeUnity)
    {
        PlayListEntry* object =
            PlaceObject(track, {sourceProject, source, sourceStart, sourceStart + end - start, start});
        if (!object)
            return nullptr;
        object->fadeIn = fadeIn;
        object->fadeOut = fadeOut;
        object->volume = volume;
        return object;
    }

    static void SetRange(Project* project, SampleIndex start, SampleIndex end)
    {
        project->currentRange.start = start;
        project->currentRange.end = end;
    }

private:
    AppSettings m_savedSettings{};
};

} // namespace devicetest
