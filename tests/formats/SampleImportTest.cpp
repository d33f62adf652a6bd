/*
 * Checks the sample importers by building WAV, 8SVX, MAES and HD project files byte by byte with
 * the fixture helpers, importing them and comparing the resulting Project fields, decoded track
 * samples and reported messages. SampleImportTest turns a write-then-import into one owned
 * pointer. StreamedHdImportTest adds temp directories and whole-directory snapshots, so that
 * ImportSampleToHd can be compared byte for byte with an ImportSample saved through
 * WriteHdProjectFile. StreamedRamImportTest makes the same comparison for the single file that
 * ImportSampleToRamFile writes. The refusal cases also check that nothing is left on the project
 * lists or in the output directory.
 */
#include "FormatFixtures.h"

#include "formats/HdProjectFile.h"
#include "formats/RamProjectFile.h"
#include "formats/SampleImport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

using namespace twr;

namespace {

using fmttest::Bytes;
using fmttest::FormatTest;
using fmttest::Wave;
using fmttest::Words;
using testing::ElementsAre;
using testing::IsEmpty;
using twrtest::ReadTrack;
using twrtest::Samples;

class SampleImportTest : public FormatTest {
protected:
    // Writes the bytes under the given name in the temp directory and wraps the raw Project* from
    // ImportSample, so each test frees what it imported. The pointer is null when the file is
    // refused.
    ProjectPtr Import(const std::string& name, const Bytes& bytes)
    {
        const std::string path = WriteFile(name, bytes);
        return ProjectPtr(ImportSample(path.c_str()));
    }
};

TEST_F(SampleImportTest, EightBitMonoSilenceBecomesZeros)
{
    // 0x80 is the midpoint of unsigned 8-bit audio, so 40000 of these bytes must decode to 40000
    // signed zeros on one 8-bit track.
    ProjectPtr p = Import("quiet.wav", Wave(1, 1, 11025, 8, std::vector<std::uint8_t>(40000, 0x80)));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->trackCount, 1);
    EXPECT_EQ(GetTrack(p.get(), 0)->bits, 8);
    EXPECT_EQ(p->length, 40000);
    EXPECT_EQ(p->sampleRate, 11025);
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), Samples(40000, 0));
    // The project takes the file's base name with the extension RAP and lives in the ram
    // subdirectory. It counts as modified because no file holds it yet.
    EXPECT_STREQ(p->name, "quiet.RAP");
    EXPECT_EQ(std::string(p->directory), TempPath() + "/ram");
    EXPECT_EQ(p->modified, 1);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SampleImportTest, StereoWordsAreSplitAndATrailingFragmentDropped)
{
    // 20000 frames cross block borders; 3 bytes of an unfinished frame follow.
    const Samples left = twrtest::Pattern(20000, 16, 1);
    const Samples right = twrtest::Pattern(20000, 16, 2);
    Samples interleaved;
    // WAV stores stereo frame by frame, left word then right word, so the two patterns are
    // interleaved the same way.
    for (std::size_t i = 0; i < left.size(); ++i) {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
    }
    std::vector<std::uint8_t> data = Words(interleaved);
    // 20000 frames × 2 channels × 2 bytes give 80000 data bytes. The 3 extra bytes are less than
    // one 4-byte frame, so the length must stay 20000.
    data.insert(data.end(), {1, 2, 3});
    ProjectPtr p = Import("st.wav", Wave(1, 2, 44100, 16, data));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->length, 20000);
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), left);
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 1)), right);
    EXPECT_EQ(p->currentRange, (MarkedRange{0, 0, 16383, -16384}));
}

TEST_F(SampleImportTest, EightBitStereoIsUnsignedAndInterleaved)
{
    // 8-bit WAV is unsigned, so 0x80 is subtracted. The frames (0x80,0x00) and (0xFF,0x81) give
    // left 0 and 127 and right -128 and 1.
    ProjectPtr p = Import("b.wav", Wave(1, 2, 8000, 8, {0x80, 0x00, 0xFF, 0x81}));
    ASSERT_TRUE(p);
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), (Samples{0, 127}));
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 1)), (Samples{-128, 1}));
}

TEST_F(SampleImportTest, StereoSvxStoresLeftThenRight)
{
    // Unlike WAV, stereo 8SVX holds the whole left channel and then the whole right channel. The
    // 600 body bytes therefore give two tracks of 300 samples.
    std::vector<std::uint8_t> body;
    for (int i = 0; i < 300; ++i)
        body.push_back(static_cast<std::uint8_t>(i));
    for (int i = 0; i < 300; ++i)
        body.push_back(static_cast<std::uint8_t>(-i));
    ProjectPtr p = Import("st.8svx", fmttest::Svx(0, 0, body, 6, 16000));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->trackCount, 2);
    EXPECT_EQ(p->length, 300);
    EXPECT_EQ(p->sampleRate, 16000);
    Samples left, right;
    for (int i = 0; i < 300; ++i) {
        left.push_back(static_cast<std::int8_t>(i));
        right.push_back(static_cast<std::int8_t>(-i));
    }
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), left);
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 1)), right);
}

TEST_F(SampleImportTest, SvxLoopPartBecomesTheCurrentRange)
{
    struct Case {
        std::uint32_t oneShot, repeat;
        std::int32_t start, end;
    };
    // The one-shot part becomes the range start and one-shot plus repeat the end. Case 1: 1000 +
    // 500 gives 1000..1500. A repeat of 0 gives no loop, so 0..0. Case 3: 1500 + 900 = 2400 lies
    // past the 2000-sample body, so the end is cut to 2000.
    for (const Case c : {Case{1000, 500, 1000, 1500}, Case{1000, 0, 0, 0}, Case{1500, 900, 1500, 2000}}) {
        ProjectPtr p = Import("loop.8svx", fmttest::Svx(c.oneShot, c.repeat, std::vector<std::uint8_t>(2000, 0)));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->currentRange.start, c.start) << c.oneShot << "/" << c.repeat;
        EXPECT_EQ(p->currentRange.end, c.end) << c.oneShot << "/" << c.repeat << " (clamped to the length)";
    }
}

TEST_F(SampleImportTest, MaesModesGiveTheirLayouts)
{
    // Mode 2: signed interleaved byte pairs; the header's count is trusted
    // only as far as the file reaches.
    Bytes b;
    // Header layout: tag, 9 zero bytes, the mode byte 2, 2 zeros, a sample count of 1000, 4 zeros.
    // Only 4 bytes of pairs follow, so the length must come out as 2.
    b.Tag("MAES").Zeros(9).U8(2).Zeros(2).I32(1000).Zeros(4);
    // In each pair the first byte goes to track 0 and the second to track 1, read as signed, so
    // 0xFF and 0xFE become -1 and -2.
    b.U8(1).U8(0xFF).U8(2).U8(0xFE);
    ProjectPtr p = Import("raw.mae", b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->length, 2);
    EXPECT_EQ(p->sampleRate, 22050);
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), (Samples{1, 2}));
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 1)), (Samples{-1, -2}));
}

TEST_F(SampleImportTest, WideFloatExtensibleAndMultichannelWavesKeepTheirSamples)
{
    // 24-bit: 0x123456 -> 0x1234 + rounding of 0x56 (< 0x80: down), 0x00FF80 -> 0x0100.
    {
        ProjectPtr p = Import("w24.wav", Wave(1, 1, 48000, 24, {0x56, 0x34, 0x12, 0x80, 0xFF, 0x00}));
        ASSERT_TRUE(p);
        // 24-bit input is stored on 16-bit tracks.
        EXPECT_EQ(GetTrack(p.get(), 0)->bits, 16);
        EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), (Samples{0x1234, 0x0100}));
    }
    {
        Bytes data;
        // Float samples are scaled by 32768, so 0.5 gives 16384 and -1.0 gives -32768. 2.0 lies
        // beyond full scale and must saturate at 32767 rather than wrap.
        data.F32(0.5f).F32(-1.0f).F32(2.0f);
        ProjectPtr p = Import("f32.wav", Wave(3, 1, 48000, 32, data.Data()));
        ASSERT_TRUE(p);
        EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), (Samples{16384, -32768, 32767}));
    }
    {
        // Format tag 0xFFFE (WAVE_FORMAT_EXTENSIBLE) with 16-bit PCM imports like plain PCM. Track
        // 1 gets the odd-indexed words -5 and -7.
        ProjectPtr p = Import("ext.wav", Wave(0xFFFE, 2, 32000, 16, Words({5, -5, 7, -7})));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->sampleRate, 32000);
        EXPECT_EQ(ReadTrack(GetTrack(p.get(), 1)), (Samples{-5, -7}));
    }
    {
        Samples frames;
        for (int f = 0; f < 100; ++f)
            for (int c = 0; c < 3; ++c)
                frames.push_back(f * 10 + c);
        ProjectPtr p = Import("three.wav", Wave(1, 3, 44100, 16, Words(frames)));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->trackCount, 3);
        EXPECT_EQ(p->length, 100);
        // Reads one sample at frame 99 of the third track, which must be 99*10+2 = 992.
        EXPECT_EQ(ReadTrack(GetTrack(p.get(), 2), 99, 1), (Samples{992}));
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SampleImportTest, RefusedFilesCreateNothing)
{
    struct Case {
        Bytes bytes;
        std::vector<std::string> messages;
    };
    std::vector<Case> cases;
    cases.push_back({Bytes().Tag("FORM").U32BE(4).Tag("ILBM").Zeros(40), {"Not a Wave File!"}});
    cases.push_back({Bytes().Tag("junk").Zeros(100), {"Not a Wave File!"}});
    // A format tag of 2 is not PCM. The importer reports that first and then the general refusal.
    cases.push_back({Wave(2, 1, 8000, 4, {1, 2, 3, 4}), {"File is no PCM file", "Not a Wave File!"}});
    // An empty data chunk is refused rather than turned into an empty project.
    cases.push_back({Wave(1, 1, 8000, 16, {}), {"File does not contain sample data", "Not a Wave File!"}});
    // 40 bits gives no sample width; nothing reads it.
    cases.push_back({Wave(1, 1, 8000, 40, std::vector<std::uint8_t>(10, 1)), {"Modus nicht implementiert"}});
    // Nine channels are refused with the same message as the 40-bit width in the case above.
    cases.push_back({Wave(1, 9, 8000, 16, std::vector<std::uint8_t>(36, 1)), {"Modus nicht implementiert"}});
    // A VORN/PLAY file is refused by the sample importer without any message.
    cases.push_back({Bytes().Tag("VORN").Tag("PLAY").I32(1), {}});
    for (const Case& c : cases) {
        // The message log is cleared per case, so each case's expected list is compared on its
        // own.
        ClearMessages();
        EXPECT_FALSE(Import("refused.wav", c.bytes));
        EXPECT_EQ(Messages(), c.messages);
        // A refusal must not leave a half-built project registered on the system lists.
        EXPECT_EQ(ProjectsOnLists(), 0);
    }
}

TEST_F(SampleImportTest, RecognisedButUnreadableKindsGiveASilentProject)
{
    // A VORN/SAMP file is recognised, but its samples are not read. It gives a project of length 0
    // plus one message instead of a refusal.
    ProjectPtr p = Import("old.smp", Bytes().Tag("VORN").Tag("SAMP").Zeros(30));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->length, 0);
    EXPECT_THAT(Messages(), ElementsAre("Modus nicht implementiert"));
}

TEST_F(SampleImportTest, DataChunkLongerThanTheFileImportsWhatIsThere)
{
    // In this layout the data chunk's size field starts at byte 40. Setting its three low bytes to
    // 0xFF announces about 16 MB where only 6 bytes exist.
    Bytes b = Wave(1, 1, 8000, 16, Words({1, 2, 3}));
    std::vector<std::uint8_t> bytes = b.Data();
    bytes[40] = 0xFF; // data size low byte: announce far more than is there
    bytes[41] = 0xFF;
    bytes[42] = 0xFF;
    // Calls ImportSample directly because the helper takes Bytes, and this is a patched raw
    // vector.
    ProjectPtr p(ImportSample(WriteFile("cut.wav", bytes).c_str()));
    ASSERT_TRUE(p);
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), (Samples{1, 2, 3}));
}

TEST_F(SampleImportTest, ProgressAdvancesPerBlock)
{
    twrtest::RecordingProgressSink progress;
    // 100000 16-bit samples make 200000 data bytes, enough for several read blocks, so the sink
    // should record at least one empty bar and some columns.
    ProjectPtr p = Import("long.wav", Wave(1, 1, 8000, 16, Words(Samples(100000, 7))));
    ASSERT_TRUE(p);
    EXPECT_GE(progress.emptyBars, 1);
    EXPECT_FALSE(progress.columns.empty());
}

TEST_F(SampleImportTest, HdProjectFileGivesItsRangesAndSettingsButReadsNoSamples)
{
    Bytes b;
    // The SAMH header is a run of 32-bit fields. The 500 is the length the imported project must
    // report, and the 32000 later matches the settings block.
    b.Tag("VORN").Tag("SAMH").I32(32).I32(16).I32(2).I32(1).I32(500).I32(32000).I32(0);
    // One range record: a count of 1, its position fields, 16 zero bytes, the name "Intro" in a
    // 30-byte field, and then a count of 0.
    b.I32(1).I32(10).I32(20).I32(-5).I32(5).Zeros(16).Text("Intro", 30).I32(0);
    // One cursor record at position 77 named "Mark".
    b.I32(1).I32(77).Zeros(16).Text("Mark", 30);
    // Settings block: nine 4-byte fields (36 bytes), padded with zeros to 348 bytes, carrying 3
    // beats per bar and a tempo of 100.
    b.I32(2).I32(1).I32(0).I32(0).I32(0).I32(32000).I32(3).I32(4).F32(100.0f).Zeros(348 - 36);
    // Without its sample file the project is refused.
    EXPECT_FALSE(Import("take.hdp", b));
    EXPECT_THAT(Messages(), ElementsAre(testing::StartsWith("Cannot open File")));
    ClearMessages();
    // The block file beside the header holds the 500 samples, so the same header now opens.
    WriteFile("take.S0°", Words(Samples(500, 3)));
    ProjectPtr p = Import("take.hdp", b);
    ASSERT_TRUE(p);
    // Unlike the sample formats, the project keeps the HD name and storage; nothing is copied into
    // RAM.
    EXPECT_EQ(p->storage, kStorageHd);
    EXPECT_STREQ(p->name, "take.hdp");
    EXPECT_EQ(p->length, 500);
    EXPECT_EQ(GetTrack(p.get(), 0)->graphic, nullptr) << "imported HD projects carry no graphic data";
    ASSERT_EQ(p->rangeCount, 1);
    EXPECT_STREQ(static_cast<PlayListEntry*>(p->ranges.head)->name, "Intro");
    ASSERT_EQ(p->cursorCount, 1);
    EXPECT_EQ(static_cast<PlayListEntry*>(p->cursors.head)->sourceStart, 77);
    EXPECT_EQ(p->sectionCount, 2);
    EXPECT_EQ(p->beatsPerBar, 3);
    EXPECT_EQ(p->tempo, 100.0f);
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), Samples(500, 3)) << "the samples stay in the block file";
    EXPECT_THAT(Messages(), IsEmpty());
}

} // namespace

namespace {

using fmttest::Bytes;
using fmttest::Wave;
using fmttest::Words;
using testing::ElementsAre;
using testing::IsEmpty;
using twrtest::Samples;

// Importing straight into an HD project streams the file; what it writes must
// be what importing into memory and saving as an HD project writes.
class StreamedHdImportTest : public fmttest::FormatTest {
protected:
    // Creates a named directory under the temp path (parents too) and returns its path.
    std::string Directory(const std::string& name)
    {
        const std::string path = TempPath() + "/" + name;
        std::filesystem::create_directories(path);
        return path;
    }
    // Maps the file name of every entry directly in the directory to its full contents, read in
    // binary, so two directories can be compared byte for byte.
    static std::map<std::string, std::string> FilesIn(const std::string& directory)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }
};

TEST_F(StreamedHdImportTest, WritesWhatAnImportSavedAsHdWrites)
{
    Samples stereo;
    // The step 7919 modulo 65536 spreads the values over the whole 16-bit range. For example, i=1
    // gives 7919-32768 = -24849.
    for (int i = 0; i < 2 * 1000; ++i)
        stereo.push_back((i * 7919) % 65536 - 32768);
    std::vector<std::uint8_t> unsignedBytes;
    for (int i = 0; i < 300; ++i)
        unsignedBytes.push_back(static_cast<std::uint8_t>(i * 37));
    Bytes floats;
    for (int i = 0; i < 3 * 400; ++i)
        floats.F32(static_cast<float>((i % 200) - 100) / 90.0f); // some beyond full scale
    Bytes maes;
    // Mode 2 with a count of 260 and 520 following bytes is exactly 260 pairs, so the count is not
    // cut here.
    maes.Tag("MAES").Zeros(9).U8(2).Zeros(2).I32(260).Zeros(4);
    for (int i = 0; i < 520; ++i)
        maes.U8(static_cast<std::uint8_t>(i * 11));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"stereo16.wav", Wave(1, 2, 44100, 16, Words(stereo))},
        {"mono8.wav", Wave(1, 1, 11025, 8, unsignedBytes)},
        {"loop.8svx", fmttest::Svx(500, 300, std::vector<std::uint8_t>(1400, 0x35), 6)},
        {"pairs.mae", maes},
        {"float3.wav", Wave(3, 3, 48000, 32, floats.Data())}, // through libsndfile
    };
    for (const Case& c : cases) {
        const std::string in = WriteFile(c.name, c.bytes);
        // Separate directories per path, both with a project named X.hdp, let the block files
        // named after the project be matched by file name.
        const std::string saved = Directory(std::string("saved-") + c.name);
        const std::string streamed = Directory(std::string("streamed-") + c.name);
        {
            ProjectPtr p(ImportSample(in.c_str()));
            ASSERT_TRUE(p) << c.name;
            // The scope frees the in-memory import before the streamed import reads the same
            // input.
            ASSERT_TRUE(WriteHdProjectFile(p.get(), (saved + "/X.hdp").c_str())) << c.name;
        }
        // The streamed import must write directly without building a project on the lists.
        ASSERT_EQ(ImportSampleToHd(in.c_str(), (streamed + "/X.hdp").c_str()), HdImportResult::Written) << c.name;
        const auto want = FilesIn(saved);
        const auto got = FilesIn(streamed);
        // Same number of files, and each expected file present with identical bytes.
        ASSERT_EQ(got.size(), want.size()) << c.name;
        for (const auto& [file, bytes] : want)
            EXPECT_TRUE(got.count(file) && got.at(file) == bytes) << c.name << ": " << file;
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(StreamedHdImportTest, RefusalsWriteNothingAndProjectFilesTakeTheOrdinaryWay)
{
    struct Case {
        const char* name;
        Bytes bytes;
        HdImportResult result;
        std::vector<std::string> messages;
    };
    // Junk and nine channels fail with the importer's messages. The two VORN files are NotSample
    // without a message, which leaves them to the project-file loaders. Under ImportSample, the
    // SAMP file instead gives a silent project with a message.
    const Case cases[] = {
        {"junk.wav", Bytes().Tag("junk").Zeros(100), HdImportResult::Failed, {"Not a Wave File!"}},
        {"nine.wav",
         Wave(1, 9, 8000, 16, std::vector<std::uint8_t>(36, 1)),
         HdImportResult::Failed,
         {"Modus nicht implementiert"}},
        {"song.vip", Bytes().Tag("VORN").Tag("PLAY").I32(1), HdImportResult::NotSample, {}},
        {"old.smp", Bytes().Tag("VORN").Tag("SAMP").Zeros(30), HdImportResult::NotSample, {}},
    };
    for (const Case& c : cases) {
        ClearMessages();
        const std::string in = WriteFile(c.name, c.bytes);
        const std::string out = Directory(std::string("out-") + c.name);
        EXPECT_EQ(ImportSampleToHd(in.c_str(), (out + "/X.hdp").c_str()), c.result) << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
        // Neither a failure nor a NotSample may leave a file in the target directory.
        EXPECT_THAT(FilesIn(out), IsEmpty()) << c.name;
        EXPECT_EQ(ProjectsOnLists(), 0);
    }
}

} // namespace

namespace {

// Importing into a RAM project file writes the file while the samples are
// read; it must hold what importing into memory and saving writes, also for
// files long enough that the writing runs beside the reading.
class StreamedRamImportTest : public StreamedHdImportTest {
protected:
    // Reads a whole file in binary, or an empty string when it cannot be opened.
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(StreamedRamImportTest, WritesWhatAnImportSavedAsRamProjectWrites)
{
    // 1,500,000 stereo frames of 16 bits are 6,000,000 data bytes.
    Samples longStereo(2 * 1500000);
    for (std::size_t i = 0; i < longStereo.size(); ++i)
        longStereo[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
    std::vector<std::uint8_t> stereoBytes(2 * 2100000);
    for (std::size_t i = 0; i < stereoBytes.size(); ++i)
        stereoBytes[i] = static_cast<std::uint8_t>(i * 37 + i / 5000);
    // Announces more samples than the file holds: written only when asked.
    std::vector<std::uint8_t> cut = Wave(1, 2, 22050, 16, Words(Samples(2 * 600000, -5))).Data();
    // The header announces 2,400,000 data bytes. Cutting 1,000,001 leaves fewer, ending in half a
    // sample.
    cut.resize(cut.size() - 1000001);
    struct Case {
        const char* name;
        Bytes bytes;
        bool damaged;
    };
    const Case cases[] = {
        {"long-stereo16.wav", Wave(1, 2, 44100, 16, Words(longStereo)), false},
        {"stereo8.wav", Wave(1, 2, 11025, 8, stereoBytes), false},
        {"mono8.wav", Wave(1, 1, 11025, 8, std::vector<std::uint8_t>(300, 0x90)), false},
        {"loop.8svx", fmttest::Svx(500, 300, std::vector<std::uint8_t>(1400, 0x35), 6), false},
        {"cut.wav", Bytes().Append(cut), true},
    };
    for (const Case& c : cases) {
        ClearMessages();
        const std::string in = WriteFile(c.name, c.bytes);
        const std::string saved = TempPath() + "/saved-" + c.name + ".rap";
        const std::string streamed = TempPath() + "/streamed-" + c.name + ".rap";
        {
            ProjectPtr p(ImportSample(in.c_str()));
            ASSERT_TRUE(p) << c.name;
            // Only the cut file must carry load errors after the in-memory import.
            EXPECT_EQ(p->loadErrors != 0, c.damaged) << c.name;
            ASSERT_TRUE(WriteRamProjectFile(p.get(), saved.c_str())) << c.name;
        }
        const std::string want = Contents(saved);
        if (c.damaged) {
            // Without permission to accept damage, the streamed import stops with LoadErrors. It
            // leaves no file and no project behind.
            EXPECT_EQ(ImportSampleToRamFile(in.c_str(), streamed.c_str()), HdImportResult::LoadErrors) << c.name;
            EXPECT_FALSE(std::filesystem::exists(streamed)) << c.name;
            EXPECT_EQ(ProjectsOnLists(), 0) << c.name;
        }
        Project* imported = nullptr;
        // The fourth argument accepts the damage. The fifth receives the imported project, whose
        // ownership passes to the ProjectPtr below.
        ASSERT_EQ(ImportSampleToRamFile(in.c_str(), streamed.c_str(), c.damaged, &imported), HdImportResult::Written)
            << c.name;
        ProjectPtr p(imported);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->modified, 1) << c.name;
        // EXPECT_TRUE instead of EXPECT_EQ keeps a mismatch from printing megabytes of file
        // contents.
        EXPECT_TRUE(Contents(streamed) == want) << c.name;
    }
}

TEST_F(StreamedRamImportTest, OtherFilesAreLeftToTheirLoadersAndFailuresLeaveNothing)
{
    Bytes floats;
    for (int i = 0; i < 3 * 400; ++i)
        floats.F32(static_cast<float>(i % 200) / 300.0f);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* target;
        HdImportResult result;
        std::size_t messages;
    };
    const Case cases[] = {
        {"float3.wav", Wave(3, 3, 48000, 32, floats.Data()), "out/X.rap", HdImportResult::NotSample, 0},
        {"junk.wav", Bytes().Tag("junk").Zeros(100), "out/X.rap", HdImportResult::NotSample, 0},
        {"song.vip", Bytes().Tag("VORN").Tag("PLAY").I32(1), "out/X.rap", HdImportResult::NotSample, 0},
        {"mono16.wav", Wave(1, 1, 8000, 16, Words({1, 2, 3})), "missing/X.rap", HdImportResult::Failed, 1},
    };
    for (const Case& c : cases) {
        ClearMessages();
        const std::string in = WriteFile(c.name, c.bytes);
        const std::string out = Directory(std::string("out-") + c.name);
        const std::string target = out + "/" + c.target;
        // Only out/out exists, so the first three targets could be written, and the check below
        // sees any stray file.
        std::filesystem::create_directories(out + "/out");
        EXPECT_EQ(ImportSampleToRamFile(in.c_str(), target.c_str()), c.result) << c.name;
        EXPECT_EQ(Messages().size(), c.messages) << c.name;
        EXPECT_THAT(FilesIn(out + "/out"), IsEmpty()) << c.name;
        EXPECT_EQ(ProjectsOnLists(), 0) << c.name;
    }
}

} // namespace
