/*
 * Feeds hand-built byte sequences to file-kind detection and checks three things: the kind code it
 * returns, where it leaves the file position, and which header fields it fills in. Detect writes
 * each sequence to the same probe file, opens it, runs DetectFileKind, and returns the code
 * together with the position. Further cases cover FileAccess read errors, including quiet nested
 * reads while a message box is up. They also cover the open-failure message, directory memory for
 * the file dialogs, and the bare-file-name check.
 */
#include "FormatFixtures.h"

#include "core/Text.h"
#include "formats/FileAccess.h"
#include "formats/FileKind.h"
#include "formats/ProjectDirectories.h"

#include <array>

using namespace twr;

namespace {

using fmttest::Bytes;
using fmttest::FormatTest;
using testing::ElementsAre;
using testing::IsEmpty;

class FileKindTest : public FormatTest {
protected:
    // Kind and file position after detection of the given bytes.
    std::pair<std::int32_t, std::int64_t> Detect(const Bytes& bytes, DetectedHeaders* out = nullptr)
    {
        // Each call truncates and rewrites probe.bin, so no case can see bytes left by another.
        const std::string path = WriteFile("probe.bin", bytes);
        std::optional<FileAccess> file = FileAccess::Open(path.c_str(), OpenMode::Existing);
        EXPECT_TRUE(file);
        DetectedHeaders headers;
        // Headers are filled in by detection as the found kind needs; they are copied out only
        // when the caller passed a target.
        const FileKind kind = DetectFileKind(*file, path.c_str(), headers);
        if (out)
            *out = headers;
        // The position shows how much detection consumed: the tests below expect it just past the
        // header, at the start of the payload.
        return {KindCode(kind), file->Position()};
    }
};

TEST_F(FileKindTest, TagsGiveTheirKinds)
{
    struct Case {
        Bytes bytes;
        std::int32_t kind;
    };
    // A VORN file needs a known second tag, while SAMP followed by PLAY has a code of its own. In
    // a MAES header the byte at offset 13, after the tag and nine zero bytes, picks the kind: 0
    // and 3 give their own codes, and 4 gives 2.
    const std::vector<Case> cases = {
        {Bytes().Tag("VORN").Tag("SAMP"), 38},
        {Bytes().Tag("VORN").Tag("RANG"), 33},
        {Bytes().Tag("VORN").Tag("PLAY"), 34},
        {Bytes().Tag("VORN").Tag("SAMD"), 35},
        {Bytes().Tag("VORN").Tag("KEYT"), 36},
        {Bytes().Tag("VORN").Tag("XXXX"), 0}, // unknown second tag: 0, not 2
        {Bytes().Tag("VORN").Tag("samr"), 0}, // tags are exact bytes
        {Bytes().Tag("SAMP").Tag("PLAY"), 39},
        {Bytes().Tag("SAMP").Tag("RANG"), 0},
        {Bytes().Tag("FORM").U32BE(4).Tag("AIFF"), 2},
        {Bytes().Tag("JUNK").Zeros(40), 2},
        {Bytes().U8(0xF0).U8(0x7E).U8(1).U8(2).Zeros(17), 8},
        {Bytes().Tag("MAES").Zeros(9).U8(0).Zeros(10), 10},
        {Bytes().Tag("MAES").Zeros(9).U8(3).Zeros(10), 13},
        {Bytes().Tag("MAES").Zeros(9).U8(4).Zeros(10), 2},
        {Bytes().U8('V').U8('O'), 0}, // first tag short
    };
    for (const Case& c : cases)
        EXPECT_EQ(Detect(c.bytes).first, c.kind) << std::string(c.bytes.Data().begin(), c.bytes.Data().begin() + 4);
}

TEST_F(FileKindTest, NativeHeaderIsReadAndTheFileLeftBehindIt)
{
    DetectedHeaders headers;
    // Two tags (8 bytes) are followed by seven 32-bit fields (28 bytes), so the header ends at
    // offset 36 and the last 8 zero bytes stay unread. Of the fields, the test checks the first
    // (99, replaced by the detected code), the channels, the length 1000 and the rate 44100.
    const auto [kind, position] = Detect(
        Bytes().Tag("VORN").Tag("SAMR").I32(99).I32(16).I32(2).I32(2).I32(1000).I32(44100).I32(0).Zeros(8), &headers);
    EXPECT_EQ(kind, 37);
    EXPECT_EQ(position, 36);
    EXPECT_EQ(headers.sample.format, 37) << "the stored format is replaced by the detected kind";
    EXPECT_EQ(headers.sample.channels, 2);
    EXPECT_EQ(headers.sample.length, 1000);
    EXPECT_EQ(headers.sample.rate, 44100);
}

TEST_F(FileKindTest, MaesHeaderGivesFrameCountAndPosition)
{
    DetectedHeaders headers;
    const auto [kind, position] =
        Detect(Bytes().Tag("MAES").Zeros(9).U8(1).Zeros(2).I32(1234).Zeros(4).Zeros(6), &headers);
    EXPECT_EQ(kind, 11);
    EXPECT_EQ(position, 24);
    EXPECT_EQ(headers.sample.length, 1234);
}

TEST_F(FileKindTest, WaveIsFoundByChunksInAnyOrderAndLeftAtTheData)
{
    // data before fmt, an odd-sized chunk with its pad byte in between.
    Bytes b;
    // The RIFF size counts WAVE (4), the data chunk (8+4), the odd chunk with its pad byte (8+3+1)
    // and fmt (8+16): 52 in all.
    b.Tag("RIFF").I32(4 + 8 + 4 + 8 + 3 + 1 + 8 + 16).Tag("WAVE");
    b.Tag("data").I32(4).I16(1).I16(2);
    b.Tag("odd ").I32(3).U8(1).U8(2).U8(3).U8(0);
    b.Tag("fmt ").I32(16).I16(1).I16(1).I32(8000).I32(16000).I16(2).I16(16);
    DetectedHeaders headers;
    const auto [kind, position] = Detect(b, &headers);
    EXPECT_EQ(kind, 40);
    // 20 is the RIFF header (12) plus the data chunk's tag and size (8). The format chunk lies
    // after the data, so the reader has to return to the data payload after reading it.
    EXPECT_EQ(position, 20);
    EXPECT_EQ(headers.sample.length, 4) << "data bytes";
    EXPECT_EQ(headers.sample.rate, 8000);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(FileKindTest, DefectiveWaveFilesReportWhyAndFallThrough)
{
    struct Case {
        Bytes bytes;
        const char* message;
    };
    std::vector<Case> cases;
    // The cases, in order, are a data chunk with no format chunk, a format tag of 2 instead of 1,
    // a format chunk without a data chunk, an empty data chunk, and a format chunk cut off after 4
    // of its 16 bytes.
    cases.push_back({Bytes().Tag("RIFF").I32(12).Tag("WAVE").Tag("data").I32(0), "Wave-file defect!"});
    cases.push_back({fmttest::Wave(2, 1, 8000, 4, {1, 2}), "File is no PCM file"});
    cases.push_back(
        {Bytes().Tag("RIFF").I32(28).Tag("WAVE").Tag("fmt ").I32(16).I16(1).I16(1).I32(8000).I32(8000).I16(1).I16(8),
         "WAVE file has no data chunk."});
    cases.push_back({fmttest::Wave(1, 1, 8000, 8, {}), "File does not contain sample data"});
    cases.push_back(
        {Bytes().Tag("RIFF").I32(20).Tag("WAVE").Tag("fmt ").I32(16).I16(1).I16(1), "Failed to read format chunk."});
    for (const Case& c : cases) {
        ClearMessages();
        // Every defect falls back to code 2, the same code the non-RIFF JUNK bytes get above, and
        // shows exactly one message.
        EXPECT_EQ(Detect(c.bytes).first, 2);
        EXPECT_THAT(Messages(), ElementsAre(c.message));
    }
}

TEST_F(FileKindTest, IffVoiceHeaderAndChannelChunk)
{
    DetectedHeaders headers;
    auto [kind, position] = Detect(fmttest::Svx(1000, 500, std::vector<std::uint8_t>(8, 1), 6, 8000), &headers);
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(headers.oneShot, 1000u);
    EXPECT_EQ(headers.repeat, 500u);
    EXPECT_EQ(headers.sample.rate, 8000);
    // Built without the rate, the file has the same size, since the rate is a fixed two-byte
    // field; subtracting the 8-byte body gives the offset where the body starts.
    EXPECT_EQ(position,
              static_cast<std::int64_t>(fmttest::Svx(1000, 500, std::vector<std::uint8_t>(8, 1), 6).Size()) - 8);
    // A CHAN chunk naming one side (2 left, 4 right) is a one-channel file.
    EXPECT_EQ(Detect(fmttest::Svx(0, 0, {1, 2}, 2)).first, 6);
    EXPECT_EQ(Detect(fmttest::Svx(0, 0, {1, 2})).first, 6);
    // Ten zero bytes stand where the voice header chunk should be, and detection then gives 0.
    EXPECT_EQ(Detect(Bytes().Tag("FORM").U32BE(100).Tag("8SVX").Zeros(10)).first, 0) << "short voice header";
}

TEST_F(FileKindTest, ShortReadsShowOneMessageWithCounts)
{
    // The file is 12 bytes long. After the 8 tag bytes, the 28-byte header read gets only 4 bytes,
    // yet the kind is still returned and one message reports both counts.
    EXPECT_EQ(Detect(Bytes().Tag("VORN").Tag("SAMH").I32(1)).first, 32);
    EXPECT_THAT(Messages(), ElementsAre(testing::HasSubstr("Requested: 28 Actual: 4")));
}

TEST_F(FileKindTest, AShortReadWhileTheReadErrorIsShownStaysQuiet)
{
    // A 4-byte file, so any 8-byte read of it is short.
    const std::string path = WriteFile("short.bin", Bytes().Tag("VORN"));
    std::optional<FileAccess> file = FileAccess::Open(path.c_str(), OpenMode::Existing);
    ASSERT_TRUE(file);
    std::vector<std::int32_t> nested;
    std::vector<std::string> shown;
    // The message box is modal: whatever reads while it waits gets -1 and no second box.
    MessageSink previous = SetMessageSink([&](std::string_view text) {
        shown.emplace_back(text);
        std::array<std::uint8_t, 8> more{};
        nested.push_back(file->ReadChecked(more, path.c_str()));
        nested.push_back(file->ReadQuiet(more));
    });
    std::array<std::uint8_t, 8> bytes{};
    const std::int32_t got = file->ReadChecked(bytes, path.c_str());
    SetMessageSink(previous);
    EXPECT_EQ(got, 4);
    EXPECT_THAT(shown, ElementsAre("Read error in File " + path + "\nRequested: 8 Actual: 4\n"));
    EXPECT_THAT(nested, ElementsAre(-1, -1));
    // The showing flag is cleared once the sink returns, so later reads behave normally again.
    EXPECT_FALSE(ReadErrorShowing());
    file->Seek(0, SeekFrom::Start);
    EXPECT_EQ(file->ReadQuiet(bytes), 4) << "without a message on screen a short quiet read gives its count";
}

TEST_F(FileKindTest, OpenFailureNamesThePath)
{
    const std::string path = PathOf("missing.wav");
    EXPECT_FALSE(FileAccess::Open(path.c_str(), OpenMode::Existing));
    EXPECT_THAT(Messages(), ElementsAre("Cannot open File\n " + path + "\n"));
}

TEST_F(FileKindTest, FileDialogsRememberTheirDirectory)
{
    // The path is split: the directory is remembered for Import, and the bare name goes into the
    // dialog's file-name buffer.
    RememberDirectory(DirectoryKind::Import, "/music/takes/kick.wav");
    EXPECT_EQ(DirectoryFor(DirectoryKind::Import), "/music/takes");
    EXPECT_STREQ(gSettings.fileNameBuffer, "kick.wav");
    CopyToField(gSettings.ramDirectory, "/projects/ram/");
    EXPECT_EQ(DirectoryFor(DirectoryKind::Ram), "/projects/ram") << "trailing separator removed";
    EXPECT_EQ(JoinPath("/projects/ram/", "A.RAP"), "/projects/ram/A.RAP");
    // Rejected: empty and dot names, parent references, separators of either kind, and absolute
    // paths. A name that merely starts with two dots is allowed.
    for (const char* bad : {"", ".", "..", "../x.rap", "a/b.rap", "/abs.rap", "..\\x.rap"})
        EXPECT_FALSE(IsBareFileName(bad)) << bad;
    EXPECT_TRUE(IsBareFileName("..x.rap"));
}

} // namespace
