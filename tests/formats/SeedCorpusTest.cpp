// Small valid files of every kind the loaders read. Each must load without a
// message; with TWR_FUZZ_CORPUS set, they are also written into that
// directory as the fuzzer's seed corpus.
#include "FormatFixtures.h"

#include "core/Pools.h"
#include "edit/ObjectCreation.h"
#include "formats/ProjectFile.h"
#include "formats/ProjectTail.h"
#include "formats/WaveExport.h"
#include "project/RangeList.h"

#include <cstdlib>

using namespace twr;

namespace {

using fmttest::Bytes;
using fmttest::FormatTest;
using fmttest::Wave;
using fmttest::Words;
using testing::IsEmpty;

class SeedCorpusTest : public FormatTest {
protected:
    // Saves the project under name in the temp directory and returns the bytes.
    std::vector<std::uint8_t> Saved(Project* p, const std::string& name)
    {
        const std::string path = PathOf(name);
        EXPECT_TRUE(SaveProjectFile(p, path.c_str()));
        return ReadFile(path);
    }
};

TEST_F(SeedCorpusTest, EverySeedLoadsCleanly)
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds;
    // Native files. The source of the virtual project is "SRC.RAP" in the
    // RAM directory (the fuzz harness makes the same one).
    ProjectPtr source = MakeFilledProject({.tracks = 2, .name = "SRC.RAP"}, twrtest::Pattern(64));
    ASSERT_TRUE(SaveProjectFile(source.get(), (TempPath() + "/ram/SRC.RAP").c_str()));
    ASSERT_TRUE(AppendRange(source.get(), 1, 9, -5, 5, "r"));
    ASSERT_TRUE(InsertCursor(source.get(), 3, "c"));
    seeds.push_back({"ram.rap", Saved(source.get(), "seed.rap")});
    ProjectPtr eight = MakeFilledProject({.bits = 8, .tracks = 1, .name = "E.RAP"}, twrtest::Pattern(40, 8));
    seeds.push_back({"ram8.rap", Saved(eight.get(), "seed8.rap")});
    ProjectPtr hd = MakeFilledProject({.storage = kStorageHd, .tracks = 2, .name = "in.hdp"}, twrtest::Pattern(64));
    ASSERT_TRUE(AppendRange(hd.get(), 0, 10, -1, 1, "hd"));
    seeds.push_back({"hd.hdp", Saved(hd.get(), "in.hdp")});
    ProjectPtr vip = MakeProject({.length = 500, .tracks = 2, .kind = ProjectKind::Virtual, .name = "V.VIP"});
    PlayListEntry* object = PlaceObject(GetTrack(vip.get(), 1), {source.get(), GetTrack(source.get(), 1), 4, 60, 100});
    ASSERT_TRUE(object);
    object->fadeIn = 10;
    SetEntryName(object, "object");
    seeds.push_back({"virtual.vip", Saved(vip.get(), "seed.vip")});
    vip.reset();

    // Sample files.
    seeds.push_back({"pcm16.wav", Wave(1, 2, 44100, 16, Words(twrtest::Pattern(32))).Data()});
    seeds.push_back({"pcm8.wav", Wave(1, 1, 8000, 8, {0x80, 0x00, 0xFF, 0x7F, 0x81}).Data()});
    seeds.push_back({"pcm24.wav", Wave(1, 1, 48000, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9}).Data()});
    seeds.push_back({"float.wav", Wave(3, 1, 48000, 32, Bytes().F32(0.25f).F32(-0.5f).Data()).Data()});
    seeds.push_back({"ext3.wav", Wave(0xFFFE, 3, 32000, 16, Words({1, 2, 3, 4, 5, 6})).Data()});
    seeds.push_back({"mono.8svx", fmttest::Svx(10, 5, std::vector<std::uint8_t>(20, 3), 2, 8000).Data()});
    seeds.push_back({"stereo.8svx", fmttest::Svx(4, 4, {1, 2, 3, 4, 5, 6, 7, 8}, 6).Data()});
    for (std::uint8_t mode = 0; mode < 4; ++mode)
        seeds.push_back({"maes" + std::to_string(mode) + ".raw",
                         Bytes().Tag("MAES").Zeros(9).U8(mode).Zeros(2).I32(4).Zeros(4).Fill(16, 7).Data()});

    const char* corpus = std::getenv("TWR_FUZZ_CORPUS");
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        // Loaded under the harness's name, so the HD seed finds its block files.
        const std::string path = WriteFile(name == "hd.hdp" ? "in.hdp" : "probe-" + name, bytes);
        ProjectPtr loaded(OpenProjectFile(path.c_str()));
        EXPECT_TRUE(loaded);
        if (loaded && loaded->IsVirtual()) {
            EXPECT_EQ(GetTrack(loaded.get(), 1)->objectCount, 1);
        }
        loaded.reset();
        if (corpus) {
            std::ofstream out(std::filesystem::path(corpus) / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

} // namespace
