/*
 * Tests the encoder and decoder for MIDI Sample Dump Standard messages: the dump header, 127-byte
 * data packets with their checksum, the four handshakes and the dump request. It also covers the
 * helpers that pack samples into 7-bit bytes, reduce deep samples to 16 bits and convert between
 * sample rate and period. Decoders sort bad input into four results: NotThisType for another
 * message, Malformed for broken framing or stray status bytes, BadValues for impossible fields and
 * BadChecksum for damaged packets. Multi-byte fields are 7-bit groups, least significant first.
 */
#include "core/SampleDump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

using namespace twr;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SampleDumpCodec, HeaderHasTheStandardLayoutAndReadsBack)
{
    DumpHeader h;
    h.channel = 5;
    h.sampleNumber = 300; // 0x12C
    h.bits = 16;
    h.periodNs = 22676; // 0x5894
    h.length = 1000;    // 0x3E8
    h.loopStart = 10;
    h.loopEnd = 20;
    h.loopType = DumpLoopType::Forward;
    const Bytes bytes = EncodeDumpHeader(h);
    // Sample number 300 is 2 * 128 + 44, giving 0x2C then 0x02. Period 22676 is 1 * 16384 + 49 *
    // 128 + 20, giving 0x14 0x31 0x01. Length 1000 gives 0x68 0x07 0x00, and a Forward loop is
    // 0x00 before the closing 0xF7.
    EXPECT_THAT(bytes, ElementsAre(0xF0, 0x7E, 5, 0x01, 0x2C, 0x02, 16, 0x14, 0x31, 0x01, 0x68, 0x07, 0x00, 10, 0, 0,
                                   20, 0, 0, 0x00, 0xF7));
    DumpHeader back;
    ASSERT_EQ(DecodeDumpHeader(bytes, back), DumpDecode::Ok);
    EXPECT_EQ(back.channel, 5);
    EXPECT_EQ(back.sampleNumber, 300);
    EXPECT_EQ(back.bits, 16);
    EXPECT_EQ(back.periodNs, 22676);
    EXPECT_EQ(back.length, 1000);
    EXPECT_EQ(back.loopStart, 10);
    EXPECT_EQ(back.loopEnd, 20);
    EXPECT_EQ(back.loopType, DumpLoopType::Forward);
    EXPECT_TRUE(DumpLoopValid(back));
}

TEST(SampleDumpCodec, DamagedOrForeignHeadersAreTold)
{
    DumpHeader good;
    good.length = 100;
    const Bytes base = EncodeDumpHeader(good);
    // Copies the good header with one byte replaced, so each case breaks exactly one thing.
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = base;
        b[at] = value;
        return b;
    };
    Bytes shortened = base;
    shortened.erase(shortened.begin() + 10);
    // Byte 3 set to 0x02 makes a data packet, and byte 1 set to 0x7F a real-time message, so
    // neither is a header. 0x90 has its top bit set, which no data byte may. 7 and 29 bits lie
    // outside the accepted depths, and a zero length or period is refused.
    const struct {
        const char* what;
        Bytes bytes;
        DumpDecode expected;
    } cases[] = {
        {"a data packet", changed(3, 0x02), DumpDecode::NotThisType},
        {"a real-time message", changed(1, 0x7F), DumpDecode::NotThisType},
        {"one byte missing", shortened, DumpDecode::Malformed},
        {"no end byte", changed(20, 0x00), DumpDecode::Malformed},
        {"a status byte inside", changed(8, 0x90), DumpDecode::Malformed},
        {"7 bits", changed(6, 7), DumpDecode::BadValues},
        {"29 bits", changed(6, 29), DumpDecode::BadValues},
        {"no samples",
         [&] {
             Bytes b = base;
             b[10] = b[11] = b[12] = 0;
             return b;
         }(),
         DumpDecode::BadValues},
        {"no period",
         [&] {
             Bytes b = base;
             b[7] = b[8] = b[9] = 0;
             return b;
         }(),
         DumpDecode::BadValues},
    };
    for (const auto& c : cases) {
        DumpHeader h;
        EXPECT_EQ(DecodeDumpHeader(c.bytes, h), c.expected) << c.what;
    }
}

TEST(SampleDumpCodec, LoopIsValidOnlyWhenOnAndInsideTheSample)
{
    DumpHeader h;
    h.length = 100;
    h.loopType = DumpLoopType::BackwardForward;
    h.loopStart = 0;
    h.loopEnd = 99;
    EXPECT_TRUE(DumpLoopValid(h));
    // A loop is valid only with a type other than Off, a start not past its end, and an end below
    // the length. For a 100-sample dump, end 99 fits and end 100 does not.
    h.loopEnd = 100;
    EXPECT_FALSE(DumpLoopValid(h));
    h.loopStart = 50;
    h.loopEnd = 40;
    EXPECT_FALSE(DumpLoopValid(h));
    h.loopEnd = 60;
    h.loopType = DumpLoopType::Off;
    EXPECT_FALSE(DumpLoopValid(h));
}

TEST(SampleDumpCodec, PacketChecksumCoversEverythingFromTheIdToTheData)
{
    DumpPacketData data{};
    // Masking to 7 bits keeps every data byte legal inside a system exclusive message.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>((i * 37) & 0x7F);
    const Bytes bytes = EncodeDumpPacket(3, 127, data);
    ASSERT_EQ(bytes.size(), kDumpPacketSize);
    // The checksum XORs 0x7E, the channel, the packet sub-ID 0x02, the packet number and the 120
    // data bytes, but not 0xF0, and keeps the low 7 bits. It sits at byte 125, before the final
    // 0xF7.
    std::uint8_t sum = 0x7E ^ 3 ^ 0x02 ^ 127;
    for (const std::uint8_t b : data)
        sum ^= b;
    EXPECT_EQ(bytes[125], sum & 0x7F);
    EXPECT_EQ(bytes[126], 0xF7);

    DumpPacket packet;
    ASSERT_EQ(DecodeDumpPacket(bytes, packet), DumpDecode::Ok);
    EXPECT_EQ(packet.channel, 3);
    EXPECT_EQ(packet.number, 127);
    EXPECT_EQ(packet.data, data);

    Bytes damaged = bytes;
    // Flipping one data bit changes the XOR, so the packet is refused rather than decoded.
    damaged[60] ^= 0x01;
    EXPECT_EQ(DecodeDumpPacket(damaged, packet), DumpDecode::BadChecksum);
    Bytes cut = bytes;
    cut.erase(cut.begin() + 50);
    EXPECT_EQ(DecodeDumpPacket(cut, packet), DumpDecode::Malformed);
    // A request has a different sub-ID, so it counts as another message, not a broken packet.
    EXPECT_EQ(DecodeDumpPacket(EncodeDumpRequest(3, 1), packet), DumpDecode::NotThisType);
}

TEST(SampleDumpCodec, HandshakesAndRequestsHaveTheirShortForms)
{
    // Handshakes are six bytes with the type in byte 3 (ACK 0x7F, NAK 0x7E, CANCEL 0x7D, WAIT
    // 0x7C), followed by the packet number.
    EXPECT_THAT(EncodeDumpHandshake({DumpMessage::Ack, 1, 5}), ElementsAre(0xF0, 0x7E, 1, 0x7F, 5, 0xF7));
    EXPECT_THAT(EncodeDumpHandshake({DumpMessage::Nak, 1, 5}), ElementsAre(0xF0, 0x7E, 1, 0x7E, 5, 0xF7));
    EXPECT_THAT(EncodeDumpHandshake({DumpMessage::Cancel, 1, 5}), ElementsAre(0xF0, 0x7E, 1, 0x7D, 5, 0xF7));
    EXPECT_THAT(EncodeDumpHandshake({DumpMessage::Wait, 1, 5}), ElementsAre(0xF0, 0x7E, 1, 0x7C, 5, 0xF7));
    // A request carries sub-ID 0x03 and the sample number 200 = 1 * 128 + 72, sent as 0x48 0x01.
    EXPECT_THAT(EncodeDumpRequest(2, 200), ElementsAre(0xF0, 0x7E, 2, 0x03, 0x48, 0x01, 0xF7));
    DumpHandshake h;
    ASSERT_EQ(DecodeDumpHandshake(Bytes{0xF0, 0x7E, 9, 0x7D, 4, 0xF7}, h), DumpDecode::Ok);
    EXPECT_EQ(h.type, DumpMessage::Cancel);
    EXPECT_EQ(h.channel, 9);
    EXPECT_EQ(h.packet, 4);
    EXPECT_EQ(DecodeDumpHandshake(EncodeDumpRequest(2, 200), h), DumpDecode::NotThisType);
    // Without the closing 0xF7 the framing is broken, so this is Malformed rather than another
    // type.
    EXPECT_EQ(DecodeDumpHandshake(Bytes{0xF0, 0x7E, 9, 0x7F, 4}, h), DumpDecode::Malformed);
}

TEST(SampleDumpCodec, SamplesAreOffsetAndLeftJustifiedMostSignificantFirst)
{
    // 16 bits: -32768 is 0, 0 is 0x8000 and 32767 0xFFFF, shifted into 21 bits.
    const DumpPacketData wide = PackDumpSamples(std::vector<std::int32_t>{-32768, 0, 32767}, 16);
    // Worked: 32767 offsets to 0xFFFF and shifts left 5 to 0x1FFFE0, which splits from the top
    // into 0x7F, 0x7F, 0x60. 0 becomes 0x8000 << 5 = 0x100000, giving 0x40 0x00 0x00.
    EXPECT_THAT(std::span(wide).first(9), ElementsAre(0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x7F, 0x7F, 0x60));
    // 8 bits in two bytes: 127 is 0xFF, shifted into 14 bits.
    const DumpPacketData narrow = PackDumpSamples(std::vector<std::int32_t>{-128, 127}, 8);
    // 127 offsets to 0xFF and shifts left 6 to 0x3FC0, giving 0x7F then 0x40.
    EXPECT_THAT(std::span(narrow).first(4), ElementsAre(0x00, 0x00, 0x7F, 0x40));
    // The rest of the last packet is zero.
    const DumpPacketData one = PackDumpSamples(std::vector<std::int32_t>{5}, 12);
    EXPECT_TRUE(std::all_of(one.begin() + 2, one.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(SampleDumpCodec, EveryDepthPacksAndUnpacksItsWholeRange)
{
    // Bytes per sample is the depth rounded up to whole 7-bit bytes, and a packet holds 120 data
    // bytes. Sizes of 2, 3 and 4 bytes therefore give 60, 40 and 30 samples per packet.
    const struct {
        std::int32_t bits;
        std::int32_t bytes;
        std::int32_t perPacket;
    } depths[] = {{8, 2, 60},  {12, 2, 60}, {14, 2, 60}, {15, 3, 40}, {16, 3, 40},
                  {21, 3, 40}, {22, 4, 30}, {24, 4, 30}, {28, 4, 30}};
    for (const auto& d : depths) {
        EXPECT_EQ(DumpBytesPerSample(d.bits), d.bytes) << d.bits;
        ASSERT_EQ(DumpSamplesPerPacket(d.bits), d.perPacket) << d.bits;
        const std::int32_t half = 1 << (d.bits - 1);
        std::vector<std::int32_t> values = {-half, half - 1, 0, -1, 1, half / 3, -half / 5};
        // Filler values stay inside the depth: the remainder lies in 0 to half - 1, and
        // subtracting half / 2 keeps each value between -half / 2 and half / 2 - 1.
        for (std::int32_t i = static_cast<std::int32_t>(values.size()); i < d.perPacket; ++i)
            values.push_back((i * 7919 * (d.bits - 7)) % half - half / 2);
        std::vector<std::int32_t> back(values.size());
        UnpackDumpSamples(PackDumpSamples(values, d.bits), d.bits, back);
        EXPECT_EQ(back, values) << d.bits << " bits";
        // One sample more than a packet holds needs a second packet, and no samples need no
        // packet.
        EXPECT_EQ(DumpPacketCount(d.bits, d.perPacket + 1), 2) << d.bits;
    }
    EXPECT_EQ(DumpPacketCount(16, 0), 0);
    // Values outside the depth are clamped, not wrapped.
    std::vector<std::int32_t> back(2);
    UnpackDumpSamples(PackDumpSamples(std::vector<std::int32_t>{200, -300}, 8), 8, back);
    // 200 and -300 saturate to 127 and -128 instead of wrapping.
    EXPECT_THAT(back, ElementsAre(127, -128));
}

TEST(SampleDumpCodec, DeepSamplesBecomeSixteenBitsRounded)
{
    // Depths above 16 are shifted down to 16 bits with halves rounded up. For 24 bits, 383 / 256 =
    // 1.496 gives 1, 384 / 256 = 1.5 gives 2, -128 / 256 = -0.5 gives 0 and -129 gives -1. For 17
    // bits, 3 / 2 gives 2 and -3 / 2 gives -1. The 24-bit maximum rounds to 32768 and is clamped
    // to 32767, and depths of 16 or less stay as they are.
    const struct {
        std::int32_t value;
        std::int32_t bits;
        std::int32_t stored;
    } cases[] = {
        {1000, 16, 1000},
        {-128, 8, -128},
        {383, 24, 1},
        {384, 24, 2},
        {-129, 24, -1},
        {-128, 24, 0},
        {(1 << 23) - 1, 24, 32767},
        {-(1 << 23), 24, -32768},
        {(1 << 27) - 1, 28, 32767},
        {3, 17, 2},
        {-3, 17, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DumpStoredValue(c.value, c.bits), c.stored) << c.value << " of " << c.bits << " bits";
    // The stored depth is the sample depth capped at 16.
    EXPECT_EQ(DumpStoredBits(8), 8);
    EXPECT_EQ(DumpStoredBits(12), 12);
    EXPECT_EQ(DumpStoredBits(24), 16);
}

TEST(SampleDumpCodec, UsualRatesSurviveTheRoundedPeriod)
{
    // The period is whole nanoseconds: 1e9 / 44100 = 22675.7 rounds to 22676, and each listed rate
    // must convert back exactly.
    for (const std::int32_t rate : {8000, 11025, 22050, 30000, 32000, 44100, 48000, 96000})
        EXPECT_EQ(DumpRateForPeriod(DumpPeriodForRate(rate)), rate) << rate;
    EXPECT_EQ(DumpPeriodForRate(44100), 22676);
    // Below 477 Hz the period does not fit its 21 bits.
    EXPECT_EQ(DumpPeriodForRate(100), (1 << 21) - 1);
}

} // namespace
