// Sample files that are damaged or cut off: what can be read is imported,
// the damage is reported with its place, and the project counts as loaded
// with errors.
#include "FormatFixtures.h"

#include "formats/ProjectFile.h"
#include "formats/SampleImport.h"
#include "formats/SampleSource.h"

#include <sndfile.h>

#include <cstdlib>
#include <memory>

using namespace twr;

namespace {

using fmttest::Bytes;
using fmttest::FormatTest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using twrtest::ReadTrack;
using twrtest::Samples;

constexpr std::int32_t kFrames = 441000; // 10 s at 44.1 kHz

// Builds damaged copies of sox-made sweeps and reads files with libsndfile alone, for comparison
// with ImportSample.
class DamagedSamplesTest : public FormatTest {
protected:
    // A 10-second mono FLAC file made by sox, and a copy with 4000 zeroed
    // bytes in its middle.
    void MakeFlacFiles()
    {
        // std::system returns 0 only if sox ran and succeeded; it makes a 300 to 3000 Hz sweep
        // lasting 10 seconds at 44100 Hz, 16-bit mono.
        ASSERT_EQ(std::system(("sox -D -n -r 44100 -c 1 -b 16 '" + PathOf("good.flac") +
                               "' synth 10 sine 300-3000 gain -3 2> /dev/null")
                                  .c_str()),
                  0)
            << "sox is not installed (scripts/install-deps.sh installs it)";
        std::vector<std::uint8_t> bytes = ReadFile(PathOf("good.flac"));
        // The damage starts at the file's middle byte, which need not be its middle sample; the
        // checks below only need it between a quarter and three quarters.
        const std::size_t middle = bytes.size() / 2;
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(middle), 4000, 0);
        WriteFile("damaged.flac", bytes);
        // Read again because bytes holds the damaged copy; the cut file keeps the first two thirds
        // of the good bytes, so 90000 bytes would become 60000.
        bytes = ReadFile(PathOf("good.flac"));
        bytes.resize(bytes.size() * 2 / 3);
        WriteFile("cut.flac", bytes);
    }

    // A 10-second mono Ogg Vorbis file made by sox, a copy with 1000 zeroed
    // bytes in its middle and one cut after two thirds.
    void MakeOggFiles()
    {
        ASSERT_EQ(std::system(("sox -D -n -r 44100 -c 1 '" + PathOf("good.ogg") +
                               "' synth 10 sine 300-3000 gain -3 2> /dev/null")
                                  .c_str()),
                  0)
            << "sox is not installed (scripts/install-deps.sh installs it)";
        std::vector<std::uint8_t> bytes = ReadFile(PathOf("good.ogg"));
        const std::size_t middle = bytes.size() / 2;
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(middle), 1000, 0);
        WriteFile("damaged.ogg", bytes);
        bytes = ReadFile(PathOf("good.ogg"));
        bytes.resize(bytes.size() * 2 / 3);
        WriteFile("cut.ogg", bytes);
    }

    // What libsndfile alone reads of a file, as 16-bit values.
    Samples ReadWithSndfile(const char* name)
    {
        SF_INFO info{};
        // sf_close is the deleter, so the file is closed on every return; a file libsndfile cannot
        // open gives no samples.
        std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(PathOf(name).c_str(), SFM_READ, &info), &sf_close);
        Samples values;
        if (!file)
            return values;
        // Reads up to 4096 frames per call until none come; the files are mono, so each frame is
        // one sample.
        std::vector<float> buffer(4096);
        sf_count_t got = 0;
        while ((got = sf_readf_float(file.get(), buffer.data(), static_cast<sf_count_t>(buffer.size()))) > 0)
            for (sf_count_t i = 0; i < got; ++i)
                values.push_back(FloatTo16(buffer[static_cast<std::size_t>(i)]));
        return values;
    }
};

TEST_F(DamagedSamplesTest, FlacIsReadPastItsDamageWhichKeepsItsPlace)
{
    MakeFlacFiles();
    ProjectPtr good(ImportSample(PathOf("good.flac").c_str()));
    ASSERT_TRUE(good);
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_EQ(good->loadErrors, 0);
    ASSERT_EQ(good->length, kFrames);

    ProjectPtr damaged(ImportSample(PathOf("damaged.flac").c_str()));
    ASSERT_TRUE(damaged);
    ASSERT_EQ(damaged->length, kFrames) << "lost frames are silent, so that the rest keeps its place";
    EXPECT_EQ(damaged->loadErrors, 1);
    ASSERT_EQ(Messages().size(), 1u);
    // The message names the file and the sample where decoding failed.
    EXPECT_THAT(Messages()[0], HasSubstr("Decoding error in File " + PathOf("damaged.flac") + "\nat sample "));
    const Samples want = ReadTrack(GetTrack(good.get(), 0));
    const Samples got = ReadTrack(GetTrack(damaged.get(), 0));
    // The first and the last quarter are intact; what lies between is the
    // sound or silence.
    std::size_t differing = 0;
    // Each differing sample must be silent and lie strictly between 110250 and 330750, a quarter
    // and three quarters of 441000; HasFailure stops the loop at the first bad sample so one
    // defect does not give thousands of failures.
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (got[i] != want[i]) {
            ++differing;
            EXPECT_EQ(got[i], 0) << i;
            EXPECT_GT(i, want.size() / 4);
            EXPECT_LT(i, want.size() * 3 / 4);
            if (HasFailure())
                break;
        }
    }
    EXPECT_GT(differing, 0u);
    // At least one sample changed, and fewer than 20000 (under half a second at 44.1 kHz) went
    // silent.
    EXPECT_LT(differing, 20000u);
}

TEST_F(DamagedSamplesTest, ACutFlacFileIsReportedAndKeepsWhatItHolds)
{
    MakeFlacFiles();
    ProjectPtr cut(ImportSample(PathOf("cut.flac").c_str()));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->loadErrors, 1);
    // Two thirds of the bytes hold more than half of the 441000 frames but not all; the message
    // gives both counts.
    EXPECT_GT(cut->length, kFrames / 2);
    EXPECT_LT(cut->length, kFrames);
    EXPECT_THAT(Messages(), ElementsAre("Sample file cut off\n " + PathOf("cut.flac") + "\nOnly " +
                                        std::to_string(cut->length) + " of 441000 samples could be read.\n"));
}

TEST_F(DamagedSamplesTest, OggVorbisIsReadPastItsDamageWhichKeepsItsPlace)
{
    MakeOggFiles();
    ProjectPtr good(ImportSample(PathOf("good.ogg").c_str()));
    ASSERT_TRUE(good);
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_EQ(good->loadErrors, 0);
    const Samples want = ReadTrack(GetTrack(good.get(), 0));
    EXPECT_EQ(want, ReadWithSndfile("good.ogg")) << "an intact file reads as libsndfile reads it";
    ASSERT_EQ(good->length, kFrames);

    const std::size_t sndfileRead = ReadWithSndfile("damaged.ogg").size();
    ProjectPtr damaged(ImportSample(PathOf("damaged.ogg").c_str()));
    ASSERT_TRUE(damaged);
    // Fewer than 352800 samples (four fifths) come through libsndfile, while ImportSample keeps
    // all 441000.
    EXPECT_LT(sndfileRead, static_cast<std::size_t>(kFrames) * 4 / 5) << "libsndfile loses the rest's place";
    ASSERT_EQ(damaged->length, kFrames) << "lost samples are silent, so that the rest keeps its place";
    EXPECT_EQ(damaged->loadErrors, 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_THAT(Messages()[0], HasSubstr("Decoding error in File " + PathOf("damaged.ogg") + "\nat sample "));
    // The message says what caused the loss and how many samples were made silent.
    EXPECT_THAT(Messages()[0], HasSubstr("(hole in the stream): "));
    EXPECT_THAT(Messages()[0], HasSubstr(" samples are silent\n"));
    const Samples got = ReadTrack(GetTrack(damaged.get(), 0));
    // The beginning and the last quarter are intact (the sweep's low notes
    // take few bytes, so the middle byte lies early in time).
    std::size_t differing = 0;
    // Unlike the FLAC check, differing samples need not be zero here; they must lie strictly
    // between 88200 and 330750, a fifth and three quarters of the length.
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (got[i] != want[i]) {
            ++differing;
            EXPECT_GT(i, want.size() / 5);
            EXPECT_LT(i, want.size() * 3 / 4);
            if (HasFailure())
                break;
        }
    }
    EXPECT_GT(differing, 0u);
}

TEST_F(DamagedSamplesTest, ACutOggVorbisFileIsReportedAndKeepsWhatItHolds)
{
    // Its length went with its last page: the message says what was read.
    MakeOggFiles();
    ProjectPtr cut(ImportSample(PathOf("cut.ogg").c_str()));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->loadErrors, 1);
    EXPECT_GT(cut->length, kFrames / 4);
    // The importer keeps as many samples as libsndfile reads from the cut file.
    EXPECT_EQ(static_cast<std::size_t>(cut->length), ReadWithSndfile("cut.ogg").size());
    EXPECT_THAT(Messages(), ElementsAre("Sample file cut off\n " + PathOf("cut.ogg") + "\nOnly " +
                                        std::to_string(cut->length) + " samples could be read.\n"));
}

TEST_F(DamagedSamplesTest, BytesBehindTheLastPageOfAnOggVorbisFileAreNoDamage)
{
    MakeOggFiles();
    std::vector<std::uint8_t> bytes = ReadFile(PathOf("good.ogg"));
    // Trailing bytes after a whole stream change neither the length nor the error count and give
    // no message.
    bytes.insert(bytes.end(), 300, 0x55);
    ProjectPtr p(ImportSample(WriteFile("tail.ogg", bytes).c_str()));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->length, kFrames);
    EXPECT_EQ(p->loadErrors, 0);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(DamagedSamplesTest, CutFilesOfTheBuiltInFormatsAreReported)
{
    const std::vector<std::uint8_t> data = fmttest::Words({1, 2, 3, 4, 5, 6, 7, 8});
    Bytes wave = fmttest::Wave(1, 2, 8000, 16, data);
    std::vector<std::uint8_t> cutWave = wave.Data();
    cutWave.resize(cutWave.size() - 6); // 5 of 8 words: 2 whole frames of 4
    // One byte per sample: 8 bytes cut by 3 leave 5 of 8.
    Bytes svx = fmttest::Svx(0, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<std::uint8_t> cutSvx = svx.Data();
    cutSvx.resize(cutSvx.size() - 3);
    Bytes maes;
    // The header declares 10 samples, but only three 16-bit words follow, so 3 of 10 are read.
    maes.Tag("MAES").Zeros(9).U8(1).Zeros(2).I32(10).Zeros(4).Append(fmttest::Words({9, 8, 7}));
    // A WAV written as a stream: the size is not known when the header is.
    Bytes stream = fmttest::Wave(1, 1, 8000, 16, data);
    std::vector<std::uint8_t> streamed = stream.Data();
    // The four bytes from offset 40 become 0xFF; the mono file's 8 samples still import whole,
    // with no error or message.
    for (std::size_t i = 40; i < 44; ++i)
        streamed[i] = 0xFF;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int32_t length;
        std::string message; // empty: none
    } cases[] = {
        {"cut.wav", cutWave, 2, "Only 2 of 4 samples could be read."},
        {"cut.8svx", cutSvx, 5, "Only 5 of 8 samples could be read."},
        {"cut.maes", maes.Data(), 3, "Only 3 of 10 samples could be read."},
        {"stream.wav", streamed, 8, ""},
    };
    for (const auto& c : cases) {
        ClearMessages();
        ProjectPtr p(ImportSample(WriteFile(c.name, c.bytes).c_str()));
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->length, c.length) << c.name;
        if (c.message.empty()) {
            EXPECT_EQ(p->loadErrors, 0) << c.name;
            EXPECT_THAT(Messages(), IsEmpty()) << c.name;
        }
        else {
            // A cut file still imports, counts one load error and gives one message with the
            // counts.
            EXPECT_EQ(p->loadErrors, 1) << c.name;
            EXPECT_THAT(Messages(), ElementsAre("Sample file cut off\n " + PathOf(c.name) + "\n" + c.message + "\n"))
                << c.name;
        }
    }
}

TEST_F(DamagedSamplesTest, AnHdImportOfADamagedFileWritesNothingUnlessAskedTo)
{
    MakeFlacFiles();
    const std::string target = PathOf("hd/take.hdp");
    // Without the third argument, the damaged file's load errors stop the HD import before
    // anything is written; with true it is written, all 441000 frames long.
    EXPECT_EQ(ImportSampleToHd(PathOf("damaged.flac").c_str(), target.c_str()), HdImportResult::LoadErrors);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_THAT(Messages(), ElementsAre(HasSubstr("Decoding error in File")));
    EXPECT_EQ(ImportSampleToHd(PathOf("damaged.flac").c_str(), target.c_str(), true), HdImportResult::Written);
    ProjectPtr written(OpenProjectFile(target.c_str()));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->length, kFrames);
}

// A refusal always says why.
TEST_F(DamagedSamplesTest, FilesCutInTheirHeaderOrOfAnUnknownTypeAreRefusedWithTheReason)
{
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"short.8svx", Bytes().Tag("FORM").U8(0).U8(0), "the FORM header is cut off"},
        {"nobody.8svx", Bytes().Tag("FORM").U32BE(40).Tag("8SVX").Tag("VHDR").U32BE(20).Zeros(20), "no BODY chunk"},
        {"over.8svx", Bytes().Tag("FORM").U32BE(40).Tag("8SVX").Tag("VHDR").U32BE(20).Zeros(20).Tag("ANNO").U32BE(99),
         "chunk \"ANNO\" reaches past the end of the file"},
        {"tag.rap", Bytes().Tag("VORN").Tag("SAMx").Zeros(400), "unknown file type \"SAMx\" behind \"VORN\""},
        {"tag.vip", Bytes().Tag("VORN").U8(0x50).U8(0).U8(0x41).U8(0x59).Zeros(400),
         "unknown file type \"P?AY\" behind \"VORN\""},
        {"old.vip", Bytes().Tag("SAMP").Tag("PLAx").Zeros(400), "unknown file type \"PLAx\" behind \"SAMP\""},
    };
    for (const auto& c : cases) {
        ClearMessages();
        // Each file must fail to open with exactly one message giving its reason, and leave no
        // project on any list.
        EXPECT_FALSE(ProjectPtr(OpenProjectFile(WriteFile(c.name, c.bytes).c_str()))) << c.name;
        EXPECT_THAT(Messages(), ElementsAre(std::string("File damaged (") + c.reason + ")\n " + PathOf(c.name) + "\n"))
            << c.name;
        EXPECT_EQ(ProjectsOnLists(), 0) << c.name;
    }
}

TEST_F(DamagedSamplesTest, LongFileNamesGiveShortenedDistinctProjectNames)
{
    // 86 copies of a two-byte UTF-8 letter make a 172-byte stem; plain is 200 bytes.
    std::string letters;
    for (int i = 0; i < 86; ++i)
        letters += "\xC3\xA9"; // é
    const std::string plain(200, 'a');
    const Bytes wave = fmttest::Wave(1, 1, 8000, 16, fmttest::Words({1, 2, 3}));
    std::vector<std::string> names;
    std::vector<ProjectPtr> projects;
    for (const std::string& stem : {letters, plain, plain + "b", letters + "x"}) {
        ProjectPtr p(ImportSample(WriteFile(stem + ".wav", wave).c_str()));
        ASSERT_TRUE(p) << stem;
        const std::string name = p->name;
        // Each name fits the name buffer with its terminator, ends with .RAP and keeps the stem's
        // first 40 bytes; no two are equal with case ignored.
        EXPECT_LT(name.size(), sizeof p->name);
        EXPECT_TRUE(name.ends_with(".RAP")) << name;
        EXPECT_EQ(stem.substr(0, 40), name.substr(0, 40)) << "cut at the end, at a whole character";
        for (const std::string& other : names)
            EXPECT_FALSE(EqualsIgnoringCase(other, name)) << name;
        names.push_back(name);
        projects.push_back(std::move(p));
    }
    // 86 two-byte letters: 42 of them fit beside ".RAP".
    EXPECT_EQ(names[0], letters.substr(0, 84) + ".RAP");
    // Plain letters stop at 85 bytes, so 85 + 4 = 89 bytes is the most a name holds here; the
    // two-byte letters stop at 84, since 85 would split one.
    EXPECT_EQ(names[1], plain.substr(0, 85) + ".RAP");
    // plain + "b" cut the same way would equal the second name, so it takes "~2" and gives up two
    // more bytes: 83 + 2 + 4 = 89.
    EXPECT_EQ(names[2], plain.substr(0, 83) + "~2.RAP");
    // letters + "x" would clash with the first name; 83 bytes would split a letter, so it keeps 82
    // and reaches 88.
    EXPECT_EQ(names[3], letters.substr(0, 82) + "~2.RAP");
    EXPECT_THAT(Messages(), IsEmpty());
}

} // namespace
