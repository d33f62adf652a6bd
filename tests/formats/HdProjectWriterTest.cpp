// Streaming a new HD project: what arrives block by block opens as the
// project, and a failure at any step (a full disk included) leaves the
// directory exactly as it was.
#include "FileSizeLimit.h"
#include "FormatFixtures.h"
#include "HdSaveStepHook.h"

#include "formats/HdProjectFile.h"
#include "formats/ProjectFile.h"

#include <map>

using namespace twr;

namespace {

using fmttest::FormatTest;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;
using twrtest::Samples;

class HdProjectWriterTest : public FormatTest {
protected:
    void TearDown() override
    {
        // Cleared before the base teardown because an ASSERT inside the failure loop returns
        // before that loop clears the hook itself, and a hook left set would fail steps in later
        // tests.
        gHdSaveStepHook = nullptr;
        FormatTest::TearDown();
    }

    std::string HeaderPath() const { return PathOf("hd/BOUNCE.HDP"); }

    // Maps each file name, hidden ones included, to its bytes, so comparing two snapshots catches
    // any added, removed or changed file.
    static std::map<std::string, std::vector<std::uint8_t>> Snapshot(const std::string& directory)
    {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            files[entry.path().filename().string()] = ReadFile(entry.path().string());
        return files;
    }

    // Interleaves the channels' samples.
    static std::vector<std::int16_t> Interleave(const std::vector<Samples>& channels)
    {
        std::vector<std::int16_t> out;
        // Takes its length from the first channel, so it needs at least one channel and all of
        // equal length. The output is frame by frame: channels a0 a1 and b0 b1 give a0 b0 a1 b1.
        for (std::size_t i = 0; i < channels[0].size(); ++i)
            for (const Samples& c : channels)
                out.push_back(static_cast<std::int16_t>(c[i]));
        return out;
    }

    // Streams the frames in blocks of `block` frames; true when committed.
    static bool Stream(const std::string& path, std::int32_t channels, const std::vector<std::int16_t>& frames,
                       std::size_t block = 3000)
    {
        HdProjectWriter writer(path.c_str(), channels, 32000);
        if (!writer.Ok())
            return false;
        // Counts samples, not frames: with 3000-frame blocks and 2 channels, each Append gets 6000
        // samples.
        const auto step = block * static_cast<std::size_t>(channels);
        for (std::size_t at = 0; at < frames.size(); at += step) {
            // The last block may be shorter: 10007 mono frames go as 3000, 3000, 3000 and 1007.
            const std::size_t n = std::min(step, frames.size() - at);
            // On a failed Append the writer leaves scope without Commit, the case the failure
            // test's last block checks on its own.
            if (!writer.Append(std::span(frames).subspan(at, n)))
                return false;
        }
        return writer.Commit();
    }
};

TEST_F(HdProjectWriterTest, AStreamedProjectOpensWithItsTracksSamplesAndRate)
{
    // Mono then stereo to the same path, so the second stream replaces the first project.
    for (const std::int32_t channels : {1, 2}) {
        std::vector<Samples> tracks;
        for (std::int32_t c = 0; c < channels; ++c)
            tracks.push_back(twrtest::Pattern(10007, 16, static_cast<std::uint32_t>(c + 5)));
        ASSERT_TRUE(Stream(HeaderPath(), channels, Interleave(tracks))) << channels;
        ProjectPtr p(OpenProjectFile(HeaderPath().c_str()));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->trackCount, channels);
        EXPECT_EQ(p->length, 10007);
        EXPECT_EQ(p->sampleRate, 32000);
        for (std::int32_t c = 0; c < channels; ++c)
            EXPECT_EQ(twrtest::ReadTrack(GetTrack(p.get(), c)), tracks[static_cast<std::size_t>(c)]);
        // The graphic data is built on opening.
        const Samples graphic = twrtest::ReadTrack(GetTrack(p.get(), 0)->graphic);
        // Integer division: 10007 / 128 gives 78 graphic samples.
        EXPECT_EQ(graphic.size(), 10007u / 128);
        EXPECT_NE(graphic, Samples(graphic.size(), 0));
    }
    // Staging files would carry names starting with '.', so any left over fails here.
    for (const auto& [name, bytes] : Snapshot(PathOf("hd")))
        EXPECT_NE(name[0], '.') << "left behind: " << name;
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(HdProjectWriterTest, AFailureAtAnyStepLeavesTheDirectoryAsItWas)
{
    // The stereo project every failed save must leave exactly as it is.
    const std::vector<std::int16_t> old = Interleave({twrtest::Pattern(4000, 16, 1), twrtest::Pattern(4000, 16, 2)});
    ASSERT_TRUE(Stream(HeaderPath(), 2, old));
    const auto before = Snapshot(PathOf("hd"));
    const std::vector<std::int16_t> frames = Interleave({twrtest::Pattern(90000, 16, 7)});

    // Each step of staging and committing fails in turn.
    static int failAt;
    static int steps;
    for (failAt = 0;; ++failAt) {
        steps = 0;
        // Returns false only at the step whose count, from zero, equals failAt. The loop ends once
        // failAt passes the last step and the stream commits.
        gHdSaveStepHook = [](HdSaveStep) { return steps++ != failAt; };
        ClearMessages();
        const bool written = Stream(HeaderPath(), 1, frames);
        gHdSaveStepHook = nullptr;
        if (written)
            break;
        // Exactly one message per failed save, whichever step failed.
        EXPECT_THAT(Messages(), ElementsAre(StartsWith("Project not saved"))) << failAt;
        ASSERT_EQ(Snapshot(PathOf("hd")), before) << "failing at step " << failAt;
    }
    // At least four steps were failed in turn before a save got through.
    EXPECT_GT(failAt, 3);
    // The successful save replaced the old project, so it is streamed again before the next part,
    // which compares against the same snapshot.
    ASSERT_TRUE(Stream(HeaderPath(), 2, old));
    ClearMessages();

    // A full disk while the samples stream in; the writer keeps its one message.
    {
        // The limit lasts only for this block, so the checks after it run without it.
        twrtest::FileSizeLimit limit(60000);
        EXPECT_FALSE(Stream(HeaderPath(), 1, frames));
    }
    EXPECT_THAT(Messages(), ElementsAre(StartsWith("Project not saved")));
    EXPECT_EQ(Snapshot(PathOf("hd")), before);
    ClearMessages();

    // A writer given up without Commit (a cancelled bounce).
    {
        HdProjectWriter writer(HeaderPath().c_str(), 1, 44100);
        ASSERT_TRUE(writer.Append(frames));
    }
    EXPECT_EQ(Snapshot(PathOf("hd")), before);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(HdProjectWriterTest, TheProjectOfAnOpenWindowIsNotReplaced)
{
    const std::vector<std::int16_t> frames = Interleave({twrtest::Pattern(2000, 16, 1)});
    ASSERT_TRUE(Stream(HeaderPath(), 1, frames));
    // Kept open through the replace attempt, so the project belongs to an open window.
    ProjectPtr open(OpenProjectFile(HeaderPath().c_str()));
    ASSERT_TRUE(open);
    const auto before = Snapshot(PathOf("hd"));
    ClearMessages();
    EXPECT_FALSE(Stream(HeaderPath(), 1, Interleave({twrtest::Pattern(3000, 16, 2)})));
    EXPECT_THAT(Messages(), ElementsAre("Project BOUNCE.HDP is open and cannot be replaced"));
    EXPECT_EQ(Snapshot(PathOf("hd")), before);
    // The open project still reads the first stream's samples.
    EXPECT_EQ(twrtest::ReadTrack(GetTrack(open.get(), 0)), twrtest::Pattern(2000, 16, 1));
}

} // namespace
