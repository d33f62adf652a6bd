/*
 * Tests MIDI Sample Dump handling both ways: a .syx file of dump messages imported as a one-track
 * project, and a project turned into a DumpSample and saved as a RAM project file. MakeDump builds
 * a header and a sample pattern, and DumpMessages encodes them as they travel, the header first
 * and then numbered data packets. Join concatenates the messages into file bytes, which tests
 * alter before importing. Broken dumps must give exactly one message and leave no project on the
 * lists. Real-time bytes are skipped silently, and data after the first dump is ignored with a
 * message.
 */
#include "FormatFixtures.h"

#include "core/SampleDump.h"
#include "formats/DumpProject.h"
#include "formats/RamProjectFile.h"
#include "formats/SampleImport.h"

#include <filesystem>
#include <functional>

using namespace twr;

namespace {

using fmttest::FormatTest;
using testing::ElementsAre;
using testing::IsEmpty;
using twrtest::ReadTrack;
using twrtest::Samples;

using Message = std::vector<std::uint8_t>;

DumpSample MakeDump(std::int32_t bits, std::int32_t length, std::int32_t rate)
{
    DumpSample s;
    s.header.bits = bits;
    s.header.length = length;
    // The rate is stored as a sample period; the tests expect 22050, 32000, 44100 and 48000 to
    // come back exactly.
    s.header.periodNs = DumpPeriodForRate(rate);
    // The pattern is seeded by the bit depth, so each depth gets different samples.
    s.samples = twrtest::Pattern(length, bits, static_cast<std::uint32_t>(bits));
    return s;
}

// The dump as it went over the wire: header, then the packets.
std::vector<Message> DumpMessages(const DumpSample& s)
{
    std::vector<Message> messages{EncodeDumpHeader(s.header)};
    // The number of samples per packet depends on the bit depth, and the last packet takes
    // whatever is left.
    const auto per = static_cast<std::size_t>(DumpSamplesPerPacket(s.header.bits));
    for (std::size_t first = 0, n = 0; first < s.samples.size(); first += per, ++n) {
        const std::size_t count = std::min(per, s.samples.size() - first);
        const DumpPacketData data = PackDumpSamples(std::span(s.samples).subspan(first, count), s.header.bits);
        // Packet numbers wrap modulo 128 so they fit a 7-bit MIDI data byte.
        messages.push_back(EncodeDumpPacket(0, static_cast<std::uint8_t>(n & 0x7F), data));
    }
    return messages;
}

std::vector<std::uint8_t> Join(const std::vector<Message>& messages)
{
    std::vector<std::uint8_t> bytes;
    for (const Message& m : messages)
        bytes.insert(bytes.end(), m.begin(), m.end());
    return bytes;
}

class SampleDumpFileTest : public FormatTest {
protected:
    ProjectPtr Import(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        // Writes the bytes to the temporary directory under the given name and imports that file.
        return ProjectPtr(ImportSample(WriteFile(name, bytes).c_str()));
    }
};

TEST_F(SampleDumpFileTest, ADumpFileImportsWithItsSamplesRateAndLoop)
{
    const struct {
        std::int32_t bits;
        std::int32_t length;
        std::int32_t rate;
    } cases[] = {{8, 200, 22050}, {12, 5000, 32000}, {16, 40001, 44100}};
    for (const auto& c : cases) {
        DumpSample dump = MakeDump(c.bits, c.length, c.rate);
        // The loop runs forward from sample 10 to two before the end.
        dump.header.loopType = DumpLoopType::Forward;
        dump.header.loopStart = 10;
        dump.header.loopEnd = c.length - 2;
        ProjectPtr p = Import("voice.syx", Join(DumpMessages(dump)));
        ASSERT_TRUE(p) << c.bits;
        EXPECT_EQ(p->trackCount, 1);
        EXPECT_EQ(GetTrack(p.get(), 0)->bits, c.bits);
        EXPECT_EQ(p->length, c.length);
        EXPECT_EQ(p->sampleRate, c.rate);
        EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), dump.samples) << c.bits;
        EXPECT_EQ(p->currentRange.start, 10);
        // The range end is one past the loop end: for length 200, loopEnd 198 gives 199.
        EXPECT_EQ(p->currentRange.end, c.length - 1);
        // An imported dump takes the file's base name with .RAP, lives in the ram subdirectory of
        // the temporary path, and is marked modified.
        EXPECT_STREQ(p->name, "voice.RAP");
        EXPECT_EQ(std::string(p->directory), TempPath() + "/ram");
        EXPECT_EQ(p->modified, 1);
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SampleDumpFileTest, DeepSamplesArriveAsSixteenBitsRoundedAndALoopOffLeavesNoRange)
{
    DumpSample dump = MakeDump(24, 100, 48000);
    // Rounding to 16 bits divides by 256: 8388607 gives 32767, 383 gives 1 (1.496), and 384 gives
    // 2 (1.5 rounds up).
    dump.samples[0] = (1 << 23) - 1;
    dump.samples[1] = 383;
    dump.samples[2] = 384;
    ProjectPtr p = Import("deep.syx", Join(DumpMessages(dump)));
    ASSERT_TRUE(p);
    EXPECT_EQ(GetTrack(p.get(), 0)->bits, 16);
    EXPECT_THAT(ReadTrack(GetTrack(p.get(), 0), 0, 3), ElementsAre(32767, 1, 2));
    // MakeDump leaves the loop type at its default, and with no loop the range stays 0 to 0.
    EXPECT_EQ(p->currentRange.start, 0);
    EXPECT_EQ(p->currentRange.end, 0);
}

TEST_F(SampleDumpFileTest, BrokenDumpFilesGiveAMessageAndNoProject)
{
    const DumpSample dump = MakeDump(16, 100, 44100); // 3 packets
    const std::vector<Message> good = DumpMessages(dump);
    // Copies the good messages, applies one change, and joins them into file bytes.
    const auto with = [&](auto change) {
        std::vector<Message> m = good;
        change(m);
        return Join(m);
    };
    // 381 bytes are three 127-byte packets and 254 are two, matching a read that finds the last
    // packet missing.
    const std::string readError = "Read error in File " + TempPath() + "/broken.syx\nRequested: 381 Actual: 254\n";
    // Swapping messages 1 and 2 puts the second packet ahead of the first, and flipping bit 0 of
    // byte 40 alters the second packet. Header byte 6 is the bit depth; bytes 10 to 12 are the
    // three 7-bit length bytes, and all 0x7F gives 2097151 samples, above the limit the message
    // names.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"the last packet missing", with([](auto& m) { m.pop_back(); }), readError},
        {"packets swapped", with([](auto& m) { std::swap(m[1], m[2]); }), "Wrong code in Sample-Dump"},
        {"a damaged packet", with([](auto& m) { m[2][40] ^= 0x01; }), "Wrong code in Sample-Dump"},
        {"30 bits", with([](auto& m) { m[0][6] = 30; }), "Wrong code in Sample-Dump"},
        {"a packet first", with([](auto& m) { m.erase(m.begin()); }), "Wrong code in Sample-Dump"},
        {"longer than the limit", with([](auto& m) { m[0][10] = m[0][11] = m[0][12] = 0x7F; }),
         "With MIDI Sample Dump can be transfered sample to a length of 2.048.383"},
    };
    // Each broken case gives exactly its one message and leaves no project on the lists.
    for (const auto& c : cases) {
        ClearMessages();
        EXPECT_FALSE(Import("broken.syx", c.bytes)) << c.what;
        EXPECT_THAT(Messages(), ElementsAre(c.message)) << c.what;
        EXPECT_EQ(ProjectsOnLists(), 0) << c.what;
    }
}

TEST_F(SampleDumpFileTest, AProjectBecomesADumpOfItsFirstTrackAndComesBackTheSame)
{
    for (const std::int32_t bits : {8, 12, 16}) {
        ProjectPtr source = MakeFilledProject({.length = 1001, .bits = bits, .tracks = 2, .sampleRate = 32000},
                                              twrtest::Pattern(1001, bits));
        source->currentRange.start = 100;
        source->currentRange.end = 900;
        // Channel 5 and sample number 9 are copied into the header unchanged.
        const std::optional<DumpSample> dump = DumpSampleFromProject(source.get(), 5, 9);
        ASSERT_TRUE(dump);
        EXPECT_EQ(dump->header.channel, 5);
        EXPECT_EQ(dump->header.sampleNumber, 9);
        EXPECT_EQ(dump->header.bits, bits);
        EXPECT_EQ(dump->header.loopType, DumpLoopType::Forward);
        EXPECT_EQ(dump->header.loopStart, 100);
        // The loop end is the range end minus one, 900 giving 899, the reverse of the import
        // mapping.
        EXPECT_EQ(dump->header.loopEnd, 899);

        const std::string path = TempPath() + "/back" + std::to_string(bits) + ".rap";
        // The saved project comes back unmodified; it is dropped and reloaded so the checks read
        // the written file.
        ProjectPtr saved(SaveDumpAsProject(*dump, path.c_str()));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->modified, 0);
        saved.reset();
        ProjectPtr back(LoadRamProjectFile(path.c_str()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->trackCount, 1);
        EXPECT_EQ(GetTrack(back.get(), 0)->bits, bits);
        EXPECT_EQ(ReadTrack(GetTrack(back.get(), 0)), ReadTrack(GetTrack(source.get(), 0)));
        // 32000 survives the conversion to a period and back.
        EXPECT_EQ(back->sampleRate, 32000);
        EXPECT_EQ(back->currentRange.start, 100);
        EXPECT_EQ(back->currentRange.end, 900);
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SampleDumpFileTest, ProjectsADumpCannotCarryAreRefusedWithTheirReason)
{
    // A 4-bit project is widened to 8 bits by multiplying by 16: -8 becomes -128 and 7 becomes
    // 112.
    ProjectPtr narrow = MakeFilledProject({.length = 3, .bits = 4}, {-8, 0, 7});
    const std::optional<DumpSample> widened = DumpSampleFromProject(narrow.get(), 0, 0);
    ASSERT_TRUE(widened);
    EXPECT_EQ(widened->header.bits, 8);
    EXPECT_THAT(widened->samples, ElementsAre(-128, 0, 112));
    // With no range set, the loop is off.
    EXPECT_EQ(widened->header.loopType, DumpLoopType::Off);

    ProjectPtr tooLong = MakeProject({.length = kDumpMaxLength + 1, .bits = 8});
    EXPECT_FALSE(DumpSampleFromProject(tooLong.get(), 0, 0));
    ProjectPtr empty = MakeProject({.length = 0});
    EXPECT_FALSE(DumpSampleFromProject(empty.get(), 0, 0));
    // The messages come in call order: the length refusal first, then the empty project.
    EXPECT_THAT(Messages(), ElementsAre("With MIDI Sample Dump can be transfered sample to a length of 2.048.383",
                                        "There are no samples to send"));

    ClearMessages();
    const std::string nowhere = TempPath() + "/missing/dir/x.rap";
    EXPECT_FALSE(SaveDumpAsProject(MakeDump(16, 10, 44100), nowhere.c_str()));
    EXPECT_FALSE(Messages().empty());
    EXPECT_EQ(ProjectsOnLists(), 3); // the three made above, nothing of the failed save
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

} // namespace

namespace {

using fmttest::FormatTest;
using testing::ElementsAre;
using testing::IsEmpty;
using twrtest::ReadTrack;

class SampleDumpCaptureTest : public FormatTest {
protected:
    ProjectPtr Import(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        return ProjectPtr(ImportSample(WriteFile(name, bytes).c_str()));
    }
};

// A capture of the MIDI wire holds real-time bytes (clock, active sensing,
// ...) wherever the sender put them, even inside the dump's messages.
TEST_F(SampleDumpCaptureTest, RealTimeBytesAnywhereAreSkipped)
{
    const DumpSample dump = MakeDump(16, 100, 44100); // header and 3 packets
    const std::vector<Message> messages = DumpMessages(dump);
    // Offsets assume a 21-byte header and 127-byte packets: 9 falls inside the header, and 21 +
    // 127 is the boundary between the first and second packet.
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
    } cases[] = {
        {"before the header",
         [](auto& b) {
             b.insert(b.begin(), {0xF8, 0xFE, 0xF8});
         }},
        {"between F0 and 7E", [](auto& b) { b.insert(b.begin() + 1, 0xF8); }},
        {"inside the header",
         [](auto& b) {
             b.insert(b.begin() + 9, {0xFE, 0xFA});
         }},
        {"between messages",
         [](auto& b) {
             b.insert(b.begin() + 21 + 127, {0xF8, 0xF8, 0xFC});
         }},
        {"inside every packet",
         [](auto& b) {
             // Packets are changed last to first, so an insert never shifts the offsets of packets
             // still to be changed.
             for (std::ptrdiff_t packet = 2; packet >= 0; --packet)
                 b.insert(b.begin() + 21 + packet * 127 + 60, {0xF8, 0xFF});
         }},
        {"behind the last packet",
         [](auto& b) {
             b.insert(b.end(), {0xFE, 0xFE});
         }},
    };
    for (const auto& c : cases) {
        ClearMessages();
        // Each case starts from a fresh copy of the clean bytes.
        std::vector<std::uint8_t> bytes = Join(messages);
        c.change(bytes);
        ProjectPtr p = Import("capture.syx", bytes);
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), dump.samples) << c.what;
        EXPECT_EQ(p->sampleRate, 44100) << c.what;
        // Real-time bytes are skipped without a message.
        EXPECT_THAT(Messages(), IsEmpty()) << c.what;
    }
}

TEST_F(SampleDumpCaptureTest, WhatFollowsTheFirstDumpIsIgnoredWithAMessage)
{
    const DumpSample first = MakeDump(16, 100, 44100);
    const DumpSample second = MakeDump(8, 300, 22050);
    std::vector<std::uint8_t> two = Join(DumpMessages(first));
    const std::vector<std::uint8_t> more = Join(DumpMessages(second));
    // A second, different dump follows the first in the same file.
    two.insert(two.end(), more.begin(), more.end());
    ProjectPtr p = Import("two.syx", two);
    ASSERT_TRUE(p);
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), first.samples);
    EXPECT_THAT(Messages(), ElementsAre("File " + PathOf("two.syx") +
                                        "\nholds more than one sample dump: the first is loaded, the others are "
                                        "ignored.\n"));

    ClearMessages();
    std::vector<std::uint8_t> tail = Join(DumpMessages(first));
    // Five bytes follow the dump, but the real-time F8 among them is skipped, so the message
    // counts 4.
    tail.insert(tail.end(), {0xF0, 0x43, 0x10, 0xF8, 0xF7});
    p = Import("tail.syx", tail);
    ASSERT_TRUE(p);
    EXPECT_EQ(ReadTrack(GetTrack(p.get(), 0)), first.samples);
    EXPECT_THAT(Messages(), ElementsAre("File " + PathOf("tail.syx") +
                                        "\nholds 4 bytes behind the sample dump; they are ignored.\n"));
}

} // namespace
