#include "TestSupport.h"

#include "core/SampleInfo.h"
#include "formats/HdProjectFiles.h"
#include "formats/ProjectFile.h"

#include <filesystem>
#include <fstream>

using namespace twr;

namespace {

using twrtest::EngineTest;
namespace fs = std::filesystem;

class HdProjectFilesTest : public EngineTest {
protected:
    std::string Sample(const char* name, std::int32_t track) const
    {
        return SampleFileName(TempPath().c_str(), name, track);
    }
    std::string Graphic(const char* name, std::int32_t track) const
    {
        return GraphicFileName(TempPath().c_str(), name, track);
    }
    // Every block file of a two-track project under name exists (or none does).
    void ExpectBlockFiles(const char* name, bool exist) const
    {
        for (std::int32_t t = 0; t < 2; ++t) {
            EXPECT_EQ(fs::exists(Sample(name, t)), exist) << name << " track " << t;
            EXPECT_EQ(fs::exists(Graphic(name, t)), exist) << name << " track " << t;
        }
    }
};

TEST_F(HdProjectFilesTest, RenameMovesEveryBlockFileAndKeepsThemOpen)
{
    auto project = MakeProject({.storage = kStorageHd, .length = 1000, .tracks = 2, .name = "Take.hdp"});
    ASSERT_NE(project, nullptr);
    twrtest::WriteTrack(GetTrack(project.get(), 1), {7, -7, 300});

    ASSERT_EQ(RenameProject(project.get(), "Song.hdp"), 1);
    EXPECT_STREQ(project->name, "Song.hdp");
    EXPECT_EQ(project->directory, TempPath());
    ExpectBlockFiles("Take.hdp", false);
    ExpectBlockFiles("Song.hdp", true);
    for (std::int32_t t = 0; t < 2; ++t) {
        EXPECT_EQ(GetTrack(project.get(), t)->blockFile->name, Sample("Song.hdp", t));
        EXPECT_GT(GetTrack(project.get(), t)->blockFile->handle, 0) << "reopened";
    }
    EXPECT_EQ(twrtest::ReadTrack(GetTrack(project.get(), 1), 0, 3), (twrtest::Samples{7, -7, 300}));
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(HdProjectFilesTest, RenameThatFailsHalfWayPutsEveryFileBack)
{
    auto project = MakeProject({.storage = kStorageHd, .length = 1000, .tracks = 2, .name = "Take.hdp"});
    ASSERT_NE(project, nullptr);
    // The second track's new name is taken by a directory that is not empty,
    // so its rename fails after the first track's files have moved.
    fs::create_directories(Sample("Busy.hdp", 1) + "/x");

    EXPECT_EQ(RenameProject(project.get(), "Busy.hdp"), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Error while renaming " + Sample("Take.hdp", 1) + " in " + Sample("Busy.hdp", 1) + " !");
    EXPECT_STREQ(project->name, "Take.hdp");
    ExpectBlockFiles("Take.hdp", true);
    EXPECT_FALSE(fs::exists(Sample("Busy.hdp", 0)));
    EXPECT_FALSE(fs::exists(Graphic("Busy.hdp", 0)));
    for (std::int32_t t = 0; t < 2; ++t) {
        const SampleInfo* track = GetTrack(project.get(), t);
        EXPECT_EQ(track->blockFile->name, Sample("Take.hdp", t));
        EXPECT_GT(track->blockFile->handle, 0);
        EXPECT_EQ(track->graphic->blockFile->name, Graphic("Take.hdp", t));
    }
}

TEST_F(HdProjectFilesTest, MovingAVirtualProjectChangesOnlyItsPlace)
{
    auto project = MakeProject({.length = 1000, .tracks = 2, .kind = ProjectKind::Virtual, .name = "NewVip.vip"});
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(MoveProject(project.get(), "/music", "Arrangement.vip"), 1);
    EXPECT_STREQ(project->name, "Arrangement.vip");
    EXPECT_STREQ(project->directory, "/music");
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(HdProjectFilesTest, DeleteRemovesTheProjectAndItsBlockFilesOnlyWhenClosed)
{
    auto project = MakeProject({.storage = kStorageHd, .length = 300, .tracks = 2, .name = "Take.hdp"});
    ASSERT_NE(project, nullptr);
    const std::string path = TempPath() + "/Take.hdp";
    ASSERT_TRUE(SaveProjectFile(project.get(), path.c_str()));

    EXPECT_FALSE(DeleteHdProjectFiles(path.c_str()));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Das Projekt ist noch geöffnet und kann nicht gelöscht werden!"}));
    EXPECT_TRUE(fs::exists(path));
    ClearMessages();

    project.reset();
    ExpectBlockFiles("Take.hdp", true);
    EXPECT_TRUE(DeleteHdProjectFiles(path.c_str()));
    EXPECT_FALSE(fs::exists(path));
    ExpectBlockFiles("Take.hdp", false);
    EXPECT_THAT(Messages(), testing::IsEmpty());
}

TEST_F(HdProjectFilesTest, DeleteRefusesAFileThatIsNoHdProject)
{
    const std::string path = TempPath() + "/Song.hdp";
    std::ofstream(path, std::ios::binary) << "VORNSAMPxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
    std::ofstream(Sample("Song.hdp", 0)) << "keep";

    EXPECT_FALSE(DeleteHdProjectFiles(path.c_str()));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"This is not a HD-Projekt !"}));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(fs::exists(Sample("Song.hdp", 0)));
}

} // namespace
