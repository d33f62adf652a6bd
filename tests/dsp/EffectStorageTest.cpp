/*
 * Runs five effect configurations on the same stereo material and marked range, once on a RAM
 * project and once on an HD project, and requires identical samples, length and rate from both.
 * Each EffectCase pairs an effect function with a configure callback that writes its settings into
 * gSettings before the project is built; the Stretch case reuses Resample with another algorithm.
 * After each run, RunOn undoes the effect and finds the restored project by name in the temporary
 * directory. It checks the original tracks there, then frees every undo copy and the restored
 * project, so the next run starts with none.
 */
#include "EffectTestSupport.h"

#include "dsp/Echo.h"
#include "dsp/Filters.h"
#include "dsp/Resample.h"
#include "dsp/Reverb.h"

namespace twrtest {
namespace {

// Every effect on the same stereo material, once on a RAM and once on an HD
// project: the samples agree, and Undo brings the old samples back exactly.
struct EffectCase {
    const char* name;
    bool (*run)(Project*);
    void (*configure)();
};

// Lets gtest print a case by its name in failure output.
std::ostream& operator<<(std::ostream& out, const EffectCase& c)
{
    return out << c.name;
}

class EffectStorageTest : public EffectTest, public testing::WithParamInterface<EffectCase> {
protected:
    // The outcome captured before Undo and compared between the two storages. Length and rate are
    // kept so that the resampling cases are compared on them as well as on the samples.
    struct Result {
        Samples left;
        Samples right;
        SampleCount length;
        std::int32_t rate;
    };

    Result RunOn(std::int32_t storage, const char* name)
    {
        // The fixture clears undoFlags in SetUp; both flags are set here so that the Undo below
        // has a copy to restore on either storage.
        gSettings.undoFlags = kUndoRam | kUndoHd;
        GetParam().configure();
        // Longer than a block, so that pointers change pages mid-effect.
        auto project = MakeFilledProject({.storage = storage, .tracks = 2, .sampleRate = 22050, .name = name},
                                         Pattern(50000, 16, 3));
        // Track 1 gets a different pattern, so swapped tracks between storages would show up.
        WriteTrack(GetTrack(project.get(), 1), Pattern(50000, 16, 4));
        // The range leaves 1000 samples at the start and 5000 at the end outside the effect.
        Mark(project.get(), 1000, 45000);
        EXPECT_TRUE(GetParam().run(project.get()));
        Result result{Track(project.get(), 0), Track(project.get(), 1), project->length, project->sampleRate};
        // Guards against an effect that did nothing, which would make the RAM/HD comparison pass
        // trivially.
        EXPECT_NE(result.left, Pattern(50000, 16, 3));

        // Undo exchanges the project with its copy: the earlier state carries the name.
        EXPECT_TRUE(Undo(project.get()));
        // The restored project is looked up by the name passed in, in the temporary path that the
        // fixture set as the HD directory.
        Project* restored = FindProject(name, TempPath().c_str());
        EXPECT_NE(restored, nullptr);
        if (restored) {
            EXPECT_EQ(Track(restored, 0), Pattern(50000, 16, 3));
            EXPECT_EQ(Track(restored, 1), Pattern(50000, 16, 4));
            EXPECT_EQ(restored->sampleRate, 22050);
        }
        EXPECT_THAT(Messages(), testing::IsEmpty());
        project.release(); // now the undo copy, freed with it below
        // Frees every remaining undo copy, including the one the released pointer held, so it is
        // not freed twice.
        while (Project* copy = FindUndoCopy())
            FreeProject(copy);
        FreeProject(restored);
        return result;
    }
};

TEST_P(EffectStorageTest, SameSamplesOnRamAndHdAndUndoRestoresThem)
{
    // The names only label the two projects; the storage constant decides where the samples live.
    const Result ram = RunOn(kStorageRam, "RAM.RAP");
    const Result hd = RunOn(kStorageHd, "DISK.HDP");
    EXPECT_EQ(ram.length, hd.length);
    EXPECT_EQ(ram.rate, hd.rate);
    // Comparing with == inside EXPECT_TRUE keeps gtest from printing two 50000-element vectors on
    // failure.
    EXPECT_TRUE(ram.left == hd.left);
    EXPECT_TRUE(ram.right == hd.right);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectStorageTest,
                         testing::Values(EffectCase{"Echo", &Echo,
                                                    [] {
                                                        gSettings.echoDelay = 100;
                                                        gSettings.echoDecay = 60;
                                                    }},
                                         EffectCase{"Reverb", &Reverb,
                                                    [] {
                                                        gSettings.reverbRoom = 50;
                                                        gSettings.reverbDecay = 70;
                                                        gSettings.reverbAmount = 80;
                                                    }},
                                         EffectCase{"Filter", &Filter,
                                                    [] {
                                                        gSettings.filterSelection =
                                                            kBandPassActive | kLowPassActive | kHighPassActive;
                                                        gSettings.bandPassFrequency = 2000;
                                                        gSettings.bandPassWidth = 1000;
                                                        gSettings.lowPassFrequency = 4000;
                                                        gSettings.highPassFrequency = 200;
                                                    }},
                                         EffectCase{"Resample", &Resample,
                                                    [] {
                                                        gSettings.resampleAlgorithm = 0;
                                                        gSettings.resampleFactor = 1.5;
                                                    }},
                                         EffectCase{"Stretch", &Resample,
                                                    [] {
                                                        gSettings.resampleAlgorithm = 3;
                                                        gSettings.resampleFactor = 0.75;
                                                        gSettings.resampleDelta = 0;
                                                    }}),
                         [](const testing::TestParamInfo<EffectCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace twrtest
