/*
 * Checks the file side of renaming, moving and deleting projects in the temporary directory.
 * Sample and Graphic give the block file names that a project of a given name would use there, and
 * ExpectBlockFiles checks both files for each of two tracks. Renaming must leave every file as it
 * was, and moving a virtual project changes only its recorded name and directory. Deletion removes
 * the header and block files only for a closed file that is an HD project.
 */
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

// Renaming touches no file: the tracks keep reading what they read (a
// saved project's files, working files of their own), and a user's files
// under the new name stay as they are until the project is saved there.
TEST_F(HdProjectFilesTest, RenameChangesNoFileUntilTheProjectIsSaved)
{
    auto project = MakeProject({.storage = kStorageHd, .length = 1000, .tracks = 2, .name = "Take.hdp"});
    ASSERT_NE(project, nullptr);
    twrtest::WriteTrack(GetTrack(project.get(), 1), {7, -7, 300});
    ASSERT_TRUE(SaveProjectFile(project.get(), (TempPath() + "/Take.hdp").c_str()));
    for (std::int32_t t = 0; t < 2; ++t)
        std::ofstream(Sample("Song.hdp", t)) << "user's";
    // The name of the file track 0 reads from now, kept to show that the rename does not switch
    // it.
    const std::string working = GetTrack(project.get(), 0)->blockFile->name;

    // A return of 1 means success.
    ASSERT_EQ(RenameProject(project.get(), "Song.hdp"), 1);
    EXPECT_STREQ(project->name, "Song.hdp");
    EXPECT_EQ(project->modified, 1) << "saved under the new name only on Save";
    ExpectBlockFiles("Take.hdp", true);
    for (std::int32_t t = 0; t < 2; ++t) {
        std::ifstream in(Sample("Song.hdp", t));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "user's");
    }
    EXPECT_EQ(GetTrack(project.get(), 0)->blockFile->name, working);
    // Track 1 still reads back its own edited samples after the rename.
    EXPECT_EQ(twrtest::ReadTrack(GetTrack(project.get(), 1), 0, 3), (twrtest::Samples{7, -7, 300}));
    EXPECT_THAT(Messages(), testing::IsEmpty());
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

    // The project made above is still open, so deletion is refused with a message and the header
    // stays.
    EXPECT_FALSE(DeleteHdProjectFiles(path.c_str()));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Das Projekt ist noch geöffnet und kann nicht gelöscht werden!"}));
    EXPECT_TRUE(fs::exists(path));
    ClearMessages();

    // Releasing the pointer closes the project; its saved block files stay until they are deleted.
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
    // The header's second tag is SAMP rather than an HD project's, so deletion must refuse and
    // keep both this file and the block file beside it.
    std::ofstream(path, std::ios::binary) << "VORNSAMPxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
    std::ofstream(Sample("Song.hdp", 0)) << "keep";

    EXPECT_FALSE(DeleteHdProjectFiles(path.c_str()));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"This is not a HD-Projekt !"}));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(fs::exists(Sample("Song.hdp", 0)));
}

} // namespace
