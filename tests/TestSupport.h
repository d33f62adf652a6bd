#pragma once

// Shared fixture and helpers for the engine tests: the global lists, a
// message collector, temporary directories, projects filled with given
// samples and a track's samples read back into a vector.
//
//   class MyTest : public twrtest::EngineTest {};
//   TEST_F(MyTest, ...) {
//       auto project = MakeProject({.storage = kStorageHd, .length = 1000});
//       WriteTrack(GetTrack(project.get(), 0), {1, 2, 3});
//       EXPECT_EQ(ReadTrack(GetTrack(project.get(), 0), 0, 3), (Samples{1, 2, 3}));
//       EXPECT_THAT(Messages(), testing::IsEmpty());
//   }

#include "core/Alloc.h"
#include "core/Progress.h"
#include "core/SampleInfo.h"
#include "core/ScratchDirectory.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "core/TrackReader.h"
#include "core/VPointer.h"
#include "project/Project.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace twr;

namespace twrtest {

// Sample values of any width as plain integers.
using Samples = std::vector<std::int32_t>;

using coretest::ScratchDirectory;

// What MakeProject builds; the directory defaults to the fixture's temp dir.
struct ProjectSpec {
    std::int32_t storage = kStorageRam; // kStorageRam, kStorageHd or kStorageHdNoGraphic
    std::int32_t length = 0;
    std::int32_t bits = 16;
    std::int32_t tracks = 1;
    ProjectKind kind = ProjectKind::Physical;
    std::int32_t sampleRate = 44100;
    const char* name = "TEST.HDP";
    const char* directory = nullptr;
};

inline ProjectParams ToParams(const ProjectSpec& shape, const std::string& defaultDirectory)
{
    ProjectParams params;
    params.length = shape.length;
    params.bits = shape.bits;
    params.storage = shape.storage;
    params.trackCount = shape.tracks;
    params.kind = shape.kind;
    params.sampleRate = shape.sampleRate;
    CopyToField(params.name, shape.name);
    CopyToField(params.directory, shape.directory ? std::string_view(shape.directory) : defaultDirectory);
    return params;
}

// Reads count samples from index (count < 0: up to the end) through a track
// reader; works for RAM and HD tracks of any sample width.
inline Samples ReadTrack(SampleInfo* track, std::int32_t index = 0, std::int32_t count = -1)
{
    Samples out;
    if (!track || index >= track->length)
        return out;
    if (count < 0)
        count = track->length - index;
    TrackReader reader(track, index);
    const std::size_t width = static_cast<std::size_t>(track->bytesPerSample);
    out.reserve(static_cast<std::size_t>(count));
    while (static_cast<std::int32_t>(out.size()) < count) {
        const auto want = static_cast<std::size_t>(count - static_cast<std::int32_t>(out.size())) * width;
        const std::span<const std::uint8_t> bytes = reader.Next(want);
        if (bytes.empty())
            break;
        for (std::size_t at = 0; at < bytes.size(); at += width) {
            if (width == 1) {
                out.push_back(static_cast<std::int8_t>(bytes[at]));
            }
            else if (width == 2) {
                std::int16_t value;
                std::memcpy(&value, bytes.data() + at, sizeof value);
                out.push_back(value);
            }
            else {
                std::int32_t value;
                std::memcpy(&value, bytes.data() + at, sizeof value);
                out.push_back(value);
            }
        }
    }
    return out;
}

// Writes the values from index through a write pointer (truncated to the
// sample width). Returns the number written.
inline std::int32_t WriteTrack(SampleInfo* track, std::span<const std::int32_t> values, std::int32_t index = 0)
{
    if (!track || values.empty() || index >= track->length)
        return 0;
    VPointer* p = CreateVPointer(track, index, kAccessWrite, track->bytesPerSample);
    if (!p)
        return 0;
    std::int32_t written = 0;
    for (std::int32_t v : values) {
        if (p->step == 1)
            *reinterpret_cast<std::int8_t*>(p->current) = static_cast<std::int8_t>(v);
        else
            *reinterpret_cast<std::int16_t*>(p->current) = static_cast<std::int16_t>(v);
        ++written;
        p->current += p->step;
        if (p->current >= p->pageEnd && written < static_cast<std::int32_t>(values.size()) && !NextPage(p))
            break;
    }
    FreeVPointer(p);
    return written;
}

inline std::int32_t WriteTrack(SampleInfo* track, std::initializer_list<std::int32_t> values, std::int32_t index = 0)
{
    return WriteTrack(track, std::span<const std::int32_t>(values.begin(), values.size()), index);
}

// Deterministic test signal: a mix of ramps and a pseudo-random part,
// within the range of the given bits.
inline Samples Pattern(std::int32_t count, std::int32_t bits = 16, std::uint32_t seed = 1)
{
    Samples out(static_cast<std::size_t>(std::max(count, 0)));
    const std::int32_t maxValue = (1 << (bits - 1)) - 1;
    const std::int32_t minValue = -(1 << (bits - 1));
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const std::int32_t noise = static_cast<std::int32_t>(state >> 16) % (maxValue + 1);
        const std::int32_t ramp = static_cast<std::int32_t>(i % 512) - 256;
        out[i] = std::clamp(noise + ramp, minValue, maxValue);
    }
    return out;
}

// Records what the progress bar would draw.
class RecordingProgressSink : public ProgressSink {
public:
    RecordingProgressSink() : m_previous(SetProgressSink(this)) {}
    ~RecordingProgressSink() override { SetProgressSink(m_previous); }
    RecordingProgressSink(const RecordingProgressSink&) = delete;
    RecordingProgressSink& operator=(const RecordingProgressSink&) = delete;

    void DrawEmptyBar() override { ++emptyBars; }
    void DrawColumn(std::int32_t x) override { columns.push_back(x); }

    std::int32_t emptyBars = 0;
    std::vector<std::int32_t> columns;

private:
    ProgressSink* m_previous;
};

// Sets up the global lists and collects messages for one test; checks on
// tear-down that every record and memory block of the test was returned
// (set m_checkLeaks = false in a test that deliberately keeps something).
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAllocationFailures();
        m_startBytes = AllocatedBytes();
        m_startBlocks = LiveGlobalBlocks();
        ASSERT_TRUE(CreateSystemLists());
    }

    void TearDown() override
    {
        ResetAllocationFailures();
        DestroySystemLists();
        if (m_checkLeaks) {
            EXPECT_EQ(AllocatedBytes(), m_startBytes) << "MyAlloc bytes leaked";
            EXPECT_EQ(LiveGlobalBlocks(), m_startBlocks) << "global blocks leaked";
        }
    }

    const std::vector<std::string>& Messages() const { return m_messages.Texts(); }
    void ClearMessages() { m_messages.Clear(); }
    std::string TempPath() const { return m_temp.String(); }

    ProjectPtr MakeProject(const ProjectSpec& shape) { return ProjectPtr(CreateProject(ToParams(shape, TempPath()))); }

    // A project of samples.size() samples whose every track holds these
    // samples (graphic data not built: call BuildProjectGraphic for that).
    ProjectPtr MakeFilledProject(ProjectSpec shape, const Samples& samples)
    {
        shape.length = static_cast<std::int32_t>(samples.size());
        ProjectPtr project = MakeProject(shape);
        if (!project)
            return project;
        for (std::int32_t t = 0; t < project->trackCount; ++t)
            WriteTrack(GetTrack(project.get(), t), samples);
        return project;
    }

    bool m_checkLeaks = true;

private:
    MessageCollector m_messages;
    ScratchDirectory m_temp;
    std::int32_t m_startBytes = 0;
    std::int32_t m_startBlocks = 0;
};

// A parameterised case's name for GoogleTest from the texts that tell the
// cases apart: letters and digits kept, every other character an underscore,
// the parts joined by underscores ("193_70000").
inline std::string CaseName(std::initializer_list<std::string_view> parts)
{
    std::string name;
    for (const std::string_view part : parts) {
        if (!name.empty())
            name += '_';
        for (const char c : part)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name.empty() ? std::string("_") : name;
}

} // namespace twrtest
