#include "ScratchDirectory.h"

#include "core/BlockFile.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/WorkArea.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace twr;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;
constexpr std::int64_t kChunk = kBlockFileChunkBytes;

Bytes PatternBytes(std::int64_t size)
{
    Bytes bytes(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 4096) % 251);
    return bytes;
}

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes ReadRecord(BlockFile* file, std::int64_t size)
{
    Bytes bytes(static_cast<std::size_t>(size), 0xEE);
    EXPECT_TRUE(ReadBlockFile(file, 0, bytes));
    return bytes;
}

Bytes ReadDescriptor(int fd, std::int64_t size)
{
    Bytes bytes(static_cast<std::size_t>(size));
    EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return bytes;
}

// A project's block file of known bytes in a scratch folder; the records
// opened on it are closed and the work sessions ended at the end.
class BlockFileChunksTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = (m_scratch.Path() / "TAKE.S0").string();
        m_saved = PatternBytes(3 * kChunk + kChunk / 2 + 100);
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(m_saved.data()), static_cast<std::streamsize>(m_saved.size()));
    }
    void TearDown() override
    {
        for (BlockFile* file : m_files)
            CloseBlockFile(file);
        EndWorkSessions();
    }
    BlockFile* Open()
    {
        BlockFile* file = OpenBlockFile(m_path.c_str(), BlockFileOpen::Read);
        m_files.push_back(file);
        return file;
    }
    static void Write(BlockFile* file, Bytes& expected, std::int64_t offset, std::int64_t length, std::uint8_t value)
    {
        const Bytes bytes(static_cast<std::size_t>(length), value);
        ASSERT_TRUE(WriteBlockFile(file, offset, bytes));
        if (expected.size() < static_cast<std::size_t>(offset + length))
            expected.resize(static_cast<std::size_t>(offset + length));
        std::fill_n(expected.begin() + offset, length, value);
    }
    std::int64_t Size() const { return static_cast<std::int64_t>(m_saved.size()); }

    coretest::ScratchDirectory m_scratch;
    std::string m_path;
    Bytes m_saved;
    std::vector<BlockFile*> m_files;
};

// A write copies from the project's file only what precedes it in its first
// chunk; behind it the record keeps reading the project's file. The record
// reads every byte from where it lives, and the project's file is never
// written.
TEST_F(BlockFileChunksTest, WritesCopyOnlyWhatPrecedesThemInTheirFirstChunk)
{
    BlockFile* file = Open();
    ASSERT_TRUE(file);
    Bytes expected = m_saved;
    // Partial chunks at both ends, one whole chunk between them.
    Write(file, expected, kChunk / 2, 2 * kChunk, 0xAB);
    ASSERT_TRUE(BlockFileSharesSaved(file));
    EXPECT_EQ(BlockFileChangedRanges(file), (Ranges{{0, 2 * kChunk + kChunk / 2}}));
    EXPECT_EQ(ReadRecord(file, Size()), expected);
    EXPECT_TRUE(BlockFileKeepsSavedLength(file));
    // Reads that cross from a changed chunk into an unchanged one.
    Bytes across(100);
    ASSERT_TRUE(ReadBlockFile(file, 3 * kChunk - 50, across));
    EXPECT_EQ(across, Bytes(expected.begin() + 3 * kChunk - 50, expected.begin() + 3 * kChunk + 50));
    // A write that goes on where the held part of a chunk ends copies
    // nothing; a gap before a write is filled from the project's file.
    Write(file, expected, 2 * kChunk + kChunk / 2, 10, 0x22);
    Write(file, expected, 3 * kChunk + 100, Size() - 3 * kChunk - 100, 0x11);
    EXPECT_EQ(BlockFileChangedRanges(file),
              (Ranges{{0, 2 * kChunk + kChunk / 2 + 10}, {3 * kChunk, Size() - 3 * kChunk}}));
    EXPECT_EQ(ReadRecord(file, Size()), expected);
    // The working file holds the bytes itself once filled.
    ASSERT_TRUE(FillBlockFile(file));
    EXPECT_FALSE(BlockFileSharesSaved(file));
    EXPECT_EQ(ReadDescriptor(BlockFileDescriptor(file), Size()), expected);
    EXPECT_EQ(ReadAll(m_path), m_saved);
}

// Shortening and growing after a same-length edit: what was cut off comes
// back as silence, never as the project's old bytes, and filling gives the
// same bytes as the record read.
TEST_F(BlockFileChunksTest, LengthChangeAfterASameLengthEdit)
{
    BlockFile* file = Open();
    ASSERT_TRUE(file);
    Bytes expected = m_saved;
    Write(file, expected, kChunk + 10, 20, 0x5A);
    const std::int64_t shorter = 2 * kChunk + kChunk / 2;
    ASSERT_TRUE(ResizeBlockFile(file, shorter));
    expected.resize(static_cast<std::size_t>(shorter));
    EXPECT_FALSE(BlockFileKeepsSavedLength(file));
    const std::int64_t longer = 4 * kChunk + 3;
    ASSERT_TRUE(ResizeBlockFile(file, longer));
    expected.resize(static_cast<std::size_t>(longer), 0);
    EXPECT_EQ(ReadRecord(file, longer), expected);
    // A write into the chunk that was cut in the middle keeps both parts.
    Write(file, expected, shorter - 5, 10, 0x77);
    EXPECT_EQ(ReadRecord(file, longer), expected);
    ASSERT_TRUE(FillBlockFile(file));
    EXPECT_EQ(ReadDescriptor(BlockFileDescriptor(file), longer), expected);
    EXPECT_EQ(ReadAll(m_path), m_saved);
}

// Copies between records go through the chunk maps of both.
TEST_F(BlockFileChunksTest, RegionCopiesReadAndWriteThroughTheChunks)
{
    BlockFile* from = Open();
    BlockFile* to = Open();
    ASSERT_TRUE(from && to);
    Bytes expectedFrom = m_saved;
    Write(from, expectedFrom, 100, 50, 0x42);
    Bytes expectedTo = m_saved;
    ASSERT_TRUE(CopyBlockFileRegion(from, 0, to, kChunk - 100, 400));
    std::copy_n(expectedFrom.begin(), 400, expectedTo.begin() + kChunk - 100);
    EXPECT_EQ(ReadRecord(to, Size()), expectedTo);
    EXPECT_EQ(BlockFileChangedRanges(to), (Ranges{{0, kChunk + 300}}));
    // From a record that shares its file into a plain working file.
    BlockFile* plain = OpenBlockFile((m_scratch.Path() / "NEW.S0").c_str(), BlockFileOpen::Create);
    m_files.push_back(plain);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(CopyBlockFileRegion(to, kChunk / 2, plain, 0, Size() - kChunk / 2));
    EXPECT_EQ(ReadDescriptor(BlockFileDescriptor(plain), Size() - kChunk / 2),
              Bytes(expectedTo.begin() + kChunk / 2, expectedTo.end()));
}

// The state of the chunk map survives as text for crash recovery, and is
// refused once the project's file is no longer the one it was made from.
TEST_F(BlockFileChunksTest, ChunkStateComesBackOnlyOverTheSameSavedFile)
{
    BlockFile* file = Open();
    ASSERT_TRUE(file);
    Bytes expected = m_saved;
    Write(file, expected, 2 * kChunk + 7, 9, 0x33);
    ASSERT_TRUE(ResizeBlockFile(file, Size() - 10));
    expected.resize(expected.size() - 10);
    const std::string state = BlockFileChunkState(file);
    ASSERT_FALSE(state.empty());
    const std::string working = file->name;

    BlockFile* again = Open();
    ASSERT_TRUE(again);
    ASSERT_TRUE(TakeWorkFile(again, ::open(working.c_str(), O_RDWR | O_CLOEXEC), working.c_str(), state));
    EXPECT_EQ(ReadRecord(again, Size() - 10), expected);
    EXPECT_EQ(BlockFileChangedRanges(again), (Ranges{{2 * kChunk, 16}}));
    Write(again, expected, 0, kChunk + 5, 0x44);
    EXPECT_EQ(ReadRecord(again, Size() - 10), expected);

    for (const std::string& bad : {std::string("1 2 3"), state.substr(0, state.rfind(' ')) + " 0-99"}) {
        BlockFile* other = Open();
        ASSERT_TRUE(other);
        EXPECT_FALSE(TakeWorkFile(other, ::open(working.c_str(), O_RDWR | O_CLOEXEC), working.c_str(), bad)) << bad;
    }
    // A save since (the file's time changes) makes the state useless.
    const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, m_path.c_str(), times, 0), 0);
    BlockFile* later = Open();
    ASSERT_TRUE(later);
    EXPECT_FALSE(TakeWorkFile(later, ::open(working.c_str(), O_RDWR | O_CLOEXEC), working.c_str(), state));
}

// A reader takes the old bytes a cut-short save kept in place of what the
// file holds there.
TEST_F(BlockFileChunksTest, OldBytesOfACutShortSaveAreReadInstead)
{
    const std::string keptPath = (m_scratch.Path() / "kept").string();
    std::ofstream(keptPath, std::ios::binary) << "0123456789";
    BlockFile* file = nullptr;
    {
        const BlockFileOldBytesSource source([&](const std::string&, int) {
            return BlockFileOldBytes{::open(keptPath.c_str(), O_RDONLY | O_CLOEXEC), {{kChunk - 2, 4, 3}}};
        });
        file = Open();
    }
    ASSERT_TRUE(file);
    Bytes expected = m_saved;
    std::copy_n(std::string("3456").begin(), 4, expected.begin() + kChunk - 2);
    EXPECT_EQ(ReadRecord(file, Size()), expected);
    // A partial write copies the old bytes too, not the file's.
    Write(file, expected, kChunk + 10, 1, 0x01);
    EXPECT_EQ(ReadRecord(file, Size()), expected);
}

} // namespace
