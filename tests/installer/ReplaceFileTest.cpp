/*
 * Tests ReplaceFile, which finds a placeholder in a binary file and overwrites it in place with
 * the new text, a '/' and a NUL inside a fixed-size field. It returns the number of patches made,
 * 0 when none apply, and -1 for a missing file or text too long for the field. MakeFile builds
 * files of '.' holding the placeholder and NUL padding to a kField-byte field at chosen offsets.
 * The cases cover short files, matches across chunk boundaries, logged refusals and patches that
 * would run past the end of the file.
 */
#include "ReplaceFile.h"
#include "LogFile.h"

#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using insttest::ReadFileBytes;
using insttest::WriteFileBytes;

// The placeholder is six characters long, which is why MakeFile pads each field with kField - 6
// NULs.
constexpr const char* kOld = "C:\\RAP";
constexpr std::size_t kField = 120;

class ReplaceFileTest : public ::testing::Test {
protected:
    // A file of `size` bytes of '.' with the placeholder at the given offsets,
    // each followed by zero bytes up to the end of its field.
    std::string MakeFile(std::size_t size, std::initializer_list<std::size_t> offsets)
    {
        std::string bytes(size, '.');
        for (std::size_t at : offsets) {
            const std::string field = std::string(kOld) + std::string(kField - 6, '\0');
            // A field near the end of the file is cut at the file's last byte, so the file keeps
            // its size.
            bytes.replace(at, std::min(field.size(), size - at), field.substr(0, size - at));
        }
        return bytes;
    }

    insttest::ScratchDirectory dir;
    std::string file = dir / "house.vip";
};

TEST_F(ReplaceFileTest, WritesTheNewTextWithSlashAndTerminatorIntoTheField)
{
    const std::string before = MakeFile(400, {40});
    WriteFileBytes(file, before);
    // The patch is 22 characters of text, plus '/' and a NUL, for 24 bytes. The other 96 bytes of
    // the field stay NUL.
    EXPECT_EQ(ReplaceFile(file, kOld, "/home/u/Tonewright/RAP", kField), 1);
    std::string expected = before;
    const std::string patch = std::string("/home/u/Tonewright/RAP/") + '\0';
    expected.replace(40, patch.size(), patch);
    EXPECT_EQ(ReadFileBytes(file), expected);
    EXPECT_EQ(ReadFileBytes(file).size(), 400u);
}

TEST_F(ReplaceFileTest, AFileOf150BytesIsScannedInItsFirst50BytesOnly)
{
    // Matches at 49 and 50, each with room for its patch before the end.
    std::string bytes(150, '.');
    bytes.replace(49, 6, kOld);
    WriteFileBytes(file, bytes);
    // The patch "/r/" plus a NUL takes 4 bytes, well inside the 150-byte file.
    EXPECT_EQ(ReplaceFile(file, kOld, "/r", 20), 1);
    EXPECT_EQ(ReadFileBytes(file).substr(49, 4), std::string("/r/") + '\0');

    bytes.assign(150, '.');
    bytes.replace(50, 6, kOld);
    WriteFileBytes(file, bytes);
    EXPECT_EQ(ReplaceFile(file, kOld, "/r", 20), 0);
    EXPECT_EQ(ReadFileBytes(file), bytes);
}

TEST_F(ReplaceFileTest, ChunksOverlapSoAMatchAcrossAChunkBoundaryIsFound)
{
    // The first chunk scans 0..1899; 1990 straddles the 2000-byte chunk end
    // and is found in the second chunk, which starts at 1900.
    const std::string before = MakeFile(5000, {10, 1990, 3700});
    WriteFileBytes(file, before);
    // Each patch is "/p/RAP" plus '/' and a NUL, 8 bytes at each of the three offsets.
    EXPECT_EQ(ReplaceFile(file, kOld, "/p/RAP", kField), 3);
    const std::string after = ReadFileBytes(file);
    for (std::size_t at : {10u, 1990u, 3700u})
        EXPECT_EQ(after.substr(at, 8), std::string("/p/RAP/") + '\0') << at;
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(ReplaceFileTest, ATextThatDoesNotFitItsFieldIsRefusedAndLogged)
{
    const std::string before = MakeFile(400, {40, 200});
    WriteFileBytes(file, before);
    const std::string log = dir / "LOGFILE.TXT";
    ASSERT_TRUE(OpenLogFile(log, LogMode::New));
    const std::string tooLong = "/" + std::string(kField - 2, 'x'); // + "/" + NUL = 121 bytes
    // The file is left unchanged even though two placeholders were present.
    EXPECT_EQ(ReplaceFile(file, kOld, tooLong, kField), -1);
    // The log is closed before its bytes are read back.
    CloseLogFile();
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_NE(ReadFileBytes(log).find("Not patched: " + file), std::string::npos);

    // One byte less fits exactly.
    EXPECT_EQ(ReplaceFile(file, kOld, tooLong.substr(1), kField), 2);
    EXPECT_EQ(ReadFileBytes(file).size(), 400u);
    // The terminating NUL lands on the field's last byte at 40 + 119 = 159, and byte 160 is still
    // '.'.
    EXPECT_EQ(ReadFileBytes(file).substr(40 + kField - 1, 2), std::string("\0.", 2));
}

TEST_F(ReplaceFileTest, APatchThatWouldRunPastTheEndOfTheFileIsSkipped)
{
    std::string bytes(200, '.');
    bytes.replace(90, 6, kOld);
    WriteFileBytes(file, bytes);
    // This patch needs 116 + 1 + 1 = 118 bytes, so it fits the field. Starting at 90, though, it
    // would end at 208, past the 200-byte file, so the match is skipped.
    EXPECT_EQ(ReplaceFile(file, kOld, "/" + std::string(115, 'y'), kField), 0);
    EXPECT_EQ(ReadFileBytes(file), bytes);
}

TEST_F(ReplaceFileTest, AMissingFileGivesMinusOne)
{
    EXPECT_EQ(ReplaceFile(dir / "missing.vip", kOld, "/r", kField), -1);
}

} // namespace
