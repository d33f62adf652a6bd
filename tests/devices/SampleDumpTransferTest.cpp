/*
 * Tests the sample dump transfer: the sender against simulated instruments, the receiver fed
 * message by message, and a sender and receiver talking through the loop-back MIDI ports.
 * CapturedOutput stands in for a MIDI port and records every message, so a test can decode the
 * handshakes that were sent. RunSender drives a DumpSender on a virtual clock in 1 ms steps. It
 * gives each newly sent header or packet to an Instrument callback, queues the callback's replies
 * by due time, and feeds them back before the next Tick. The receiver tests follow the same
 * pattern by hand: Receive for messages, then Tick after moving the clock.
 */
#include "core/SampleDump.h"
#include "devices/DumpReceiver.h"
#include "devices/DumpSender.h"
#include "devices/MidiDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace twr;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Bytes = std::vector<std::uint8_t>;

// An output that keeps what the transfer sent.
class CapturedOutput : public MidiOutput {
public:
    bool Send(std::span<const std::uint8_t> message) override
    {
        // Copies the bytes, because the span is only valid during the call.
        sent.emplace_back(message.begin(), message.end());
        return true;
    }
    // The handshakes sent, as type and packet number.
    std::vector<std::pair<DumpMessage, int>> Handshakes() const
    {
        std::vector<std::pair<DumpMessage, int>> out;
        for (const Bytes& m : sent) {
            DumpHandshake h;
            // Anything that does not decode as a handshake, such as headers, packets and requests,
            // is skipped.
            if (DecodeDumpHandshake(m, h) == DumpDecode::Ok)
                out.emplace_back(h.type, h.packet);
        }
        return out;
    }
    std::vector<Bytes> sent;
};

DumpSample MakeSample(std::int32_t bits, std::int32_t length, std::int32_t rate = 44100)
{
    DumpSample s;
    s.header.channel = 1;
    s.header.sampleNumber = 7;
    s.header.bits = bits;
    s.header.periodNs = DumpPeriodForRate(rate);
    s.header.length = length;
    // For 16 bits half is 32768, so the values lie in -32768..32767.
    const std::int32_t half = 1 << (bits - 1);
    for (std::int32_t i = 0; i < length; ++i) {
        // Multiplies the index by a fixed constant and reduces it modulo the full range, so
        // neighbouring samples land far apart and every bit of the packing gets exercised.
        const std::uint32_t spread = static_cast<std::uint32_t>(i) * 2654435761u % static_cast<std::uint32_t>(2 * half);
        s.samples.push_back(static_cast<std::int32_t>(spread) - half);
    }
    // Forces both extremes into every sample so the packing is tested at its limits; this needs
    // length of at least 1.
    s.samples.front() = -half;
    s.samples.back() = half - 1;
    return s;
}

// ---------------------------------------------------------------------------
// The sender against simulated instruments. An instrument sees every message
// the sender sends (header = -1, packet n = n, counting resends) and answers
// with timed handshakes.

struct Reply {
    std::chrono::milliseconds after;
    DumpMessage type;
};
// (packet index, times that packet was seen before) -> replies
using Instrument = std::function<std::vector<Reply>(int packet, int seenBefore)>;

struct SendRun {
    DumpState state;
    std::string text;
    std::vector<int> sent; // -1 header, else packet index (the running number, unwrapped)
    std::vector<std::pair<DumpMessage, int>> handshakes;
    std::chrono::milliseconds took;
};

// Each loop step first hands new output to the instrument, then delivers replies that are due,
// then advances 1 ms and ticks the sender, so a 1 ms reply arrives one step after the message that
// caused it.
SendRun RunSender(const DumpSample& sample, const Instrument& instrument)
{
    CapturedOutput out;
    DumpSender sender(sample, out);
    const DumpTime start{};
    DumpTime now = start;
    std::multimap<DumpTime, Bytes> pending;
    std::map<int, int> seen;
    SendRun run;
    std::size_t looked = 0;
    int packetBase = 0; // unwraps the 7-bit running number
    int lastNumber = -1;
    sender.Start(now);
    // The cap of 200000 steps bounds a run to 200 s of virtual time if the sender never stops.
    for (int step = 0; step < 200000 && sender.Running(); ++step) {
        for (; looked < out.sent.size(); ++looked) {
            const Bytes& m = out.sent[looked];
            // -2 marks a message that is neither a header nor a packet; it is not counted and gets
            // no reply.
            int index = -2;
            DumpHeader h;
            DumpPacket p;
            if (DecodeDumpHeader(m, h) == DumpDecode::Ok) {
                index = -1;
            }
            else if (DecodeDumpPacket(m, p) == DumpDecode::Ok) {
                // Packet numbers are 7 bits: 126, 127, 0 becomes 126, 127, 128.
                if (lastNumber == 127 && p.number == 0)
                    packetBase += 128;
                // A resend of packet 127 right after packet 0 steps back below the wrap, so it
                // counts as 127 again and not as 255.
                if (lastNumber == 0 && p.number == 127 && packetBase > 0)
                    packetBase -= 128;
                lastNumber = p.number;
                index = packetBase + p.number;
            }
            if (index == -2)
                continue;
            run.sent.push_back(index);
            // seen[index]++ passes how many times this index was sent before, so an instrument can
            // answer a resend differently from the first send.
            for (const Reply& r : instrument(index, seen[index]++)) {
                const DumpHandshake reply{r.type, sample.header.channel,
                                          static_cast<std::uint8_t>(std::max(index, 0) & 0x7F)};
                pending.emplace(now + r.after, EncodeDumpHandshake(reply));
            }
        }
        // The multimap is ordered by due time, so replies are delivered in time order; replies due
        // at the same time keep their insertion order.
        while (!pending.empty() && pending.begin()->first <= now) {
            sender.Receive(pending.begin()->second, now);
            pending.erase(pending.begin());
        }
        now += 1ms;
        sender.Tick(now);
    }
    run.state = sender.State();
    run.text = sender.Text();
    run.handshakes = out.Handshakes();
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
    return run;
}

std::vector<int> Sequence(int packets)
{
    std::vector<int> s{-1};
    for (int i = 0; i < packets; ++i)
        s.push_back(i);
    return s;
}

TEST(DumpSender, SimulatedInstrumentsTakeEveryPathOfTheHandshake)
{
    // 150 samples at 40 per packet give 3 full packets and a last packet of 30.
    const DumpSample sample = MakeSample(16, 150); // 4 packets of 40 samples
    const std::vector<Reply> ack = {{1ms, DumpMessage::Ack}};
    const struct {
        const char* what;
        Instrument instrument;
        DumpState state;
        std::string text;
        std::vector<int> sent;
    } cases[] = {
        {"answers ACK", [&](int, int) { return ack; }, DumpState::Finished, kDumpSentText, Sequence(4)},
        {"NAKs packet 1 once: it is sent again",
         [&](int packet, int seen) {
             // The NAK comes only on the first send of packet 1, so the sequence shows packet 1
             // twice.
             return packet == 1 && seen == 0 ? std::vector<Reply>{{1ms, DumpMessage::Nak}} : ack;
         },
         DumpState::Finished,
         kDumpSentText,
         {-1, 0, 1, 1, 2, 3}},
        {"WAITs 5 s before ACK of packet 2",
         [&](int packet, int) {
             // The ACK arrives 5 s after the WAIT and must still be accepted.
             return packet == 2 ? std::vector<Reply>{{1ms, DumpMessage::Wait}, {5000ms, DumpMessage::Ack}} : ack;
         },
         DumpState::Finished, kDumpSentText, Sequence(4)},
        {"CANCELs at packet 2",
         [&](int packet, int) {
             return packet == 2 ? std::vector<Reply>{{1ms, DumpMessage::Cancel}} : ack;
         },
         DumpState::Failed,
         kDumpCancelledText,
         {-1, 0, 1, 2}},
        {"never answers: open loop", [](int, int) { return std::vector<Reply>{}; }, DumpState::Finished, kDumpSentText,
         Sequence(4)},
        {"NAKs the header once",
         [&](int packet, int seen) {
             return packet == -1 && seen == 0 ? std::vector<Reply>{{1ms, DumpMessage::Nak}} : ack;
         },
         DumpState::Finished,
         kDumpSentText,
         {-1, -1, 0, 1, 2, 3}},
        {"NAKs packet 0 for ever",
         [&](int packet, int) {
             // The expected list is the header followed by packet 0 sent 11 times before the
             // sender gives up with the refused text.
             return packet == 0 ? std::vector<Reply>{{1ms, DumpMessage::Nak}} : ack;
         },
         DumpState::Failed,
         kDumpRefusedText,
         {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"WAITs for ever",
         [&](int packet, int) {
             // With WAIT and no later answer, the run ends after packet 1 with the waited text.
             return packet == 1 ? std::vector<Reply>{{1ms, DumpMessage::Wait}} : ack;
         },
         DumpState::Failed,
         kDumpWaitedText,
         {-1, 0, 1}},
    };
    for (const auto& c : cases) {
        const SendRun run = RunSender(sample, c.instrument);
        EXPECT_EQ(run.state, c.state) << c.what;
        EXPECT_EQ(run.text, c.text) << c.what;
        EXPECT_EQ(run.sent, c.sent) << c.what;
    }
}

TEST(DumpSender, OpenLoopWaitsTwoSecondsThenSendsAPacketEveryTwentyMilliseconds)
{
    // With no replies at all, 600 eight-bit samples give the ten packets that the expectation
    // lists.
    const SendRun run = RunSender(MakeSample(8, 600), [](int, int) { return std::vector<Reply>{}; });
    ASSERT_EQ(run.state, DumpState::Finished);
    EXPECT_EQ(run.sent, Sequence(10));
    // Together with the next check, this holds the run between 2200 and 2219 ms: a 2 s wait, then
    // ten packets 20 ms apart.
    EXPECT_GE(run.took, 2000ms + 10 * 20ms);
    EXPECT_LT(run.took, 2000ms + 11 * 20ms);
}

TEST(DumpSender, AStopFromEitherSideSendsCancelOnlyWhenWeStop)
{
    const SendRun cancelled = RunSender(MakeSample(16, 100), [](int packet, int) {
        return std::vector<Reply>{{1ms, packet == 0 ? DumpMessage::Cancel : DumpMessage::Ack}};
    });
    // When the instrument cancels, the sender ends without sending any handshake of its own.
    EXPECT_THAT(cancelled.handshakes, IsEmpty());

    CapturedOutput out;
    DumpSender sender(MakeSample(16, 100), out);
    sender.Start(DumpTime{});
    sender.Abort();
    EXPECT_EQ(sender.State(), DumpState::Aborted);
    EXPECT_TRUE(sender.Text().empty());
    // A local Abort right after Start sends exactly one CANCEL, numbered 0.
    EXPECT_THAT(out.Handshakes(), ElementsAre(std::pair{DumpMessage::Cancel, 0}));
}

TEST(DumpSender, ASampleAboveTheLengthLimitIsRefusedBeforeAnythingIsSent)
{
    CapturedOutput out;
    DumpSample sample = MakeSample(8, 10);
    // Only the sample vector grows past kDumpMaxLength; header.length still says 10, and the
    // sender refuses before sending anything.
    sample.samples.assign(static_cast<std::size_t>(kDumpMaxLength) + 1, 0);
    DumpSender sender(sample, out);
    sender.Start(DumpTime{});
    EXPECT_EQ(sender.State(), DumpState::Failed);
    EXPECT_EQ(sender.Text(), kDumpLengthLimitText);
    EXPECT_THAT(out.sent, IsEmpty());
}

TEST(DumpSender, CountsDownTheBlocksStillToSend)
{
    CapturedOutput out;
    DumpSender sender(MakeSample(16, 100), out); // 3 packets
    EXPECT_EQ(sender.BlocksLeft(), 3);
    sender.Start(DumpTime{});
    // The first ACK answers the header and the second answers packet 0, which leaves 2 of the 3
    // blocks.
    sender.Receive(EncodeDumpHandshake({DumpMessage::Ack, 1, 0}), DumpTime{});
    sender.Receive(EncodeDumpHandshake({DumpMessage::Ack, 1, 0}), DumpTime{});
    EXPECT_EQ(sender.BlocksLeft(), 2);
    // An answer on another channel is not for us.
    sender.Receive(EncodeDumpHandshake({DumpMessage::Ack, 2, 1}), DumpTime{});
    EXPECT_EQ(sender.BlocksLeft(), 2);
}

// ---------------------------------------------------------------------------
// The receiver, fed by hand.

class DumpReceiverTest : public ::testing::Test {
protected:
    // The receiver is built for channel 1, sample 7, and started at once, so every test begins
    // with the dump request already sent. m_out and m_now are declared before m_receiver, so they
    // exist when the receiver's constructor uses them.
    DumpReceiverTest() : m_receiver(1, 7, m_out) { m_receiver.Start(m_now); }

    void Feed(const Bytes& message) { m_receiver.Receive(message, m_now); }
    void FeedPacket(const DumpSample& sample, int index)
    {
        const std::int32_t per = DumpSamplesPerPacket(sample.header.bits);
        const auto first = static_cast<std::size_t>(index * per);
        // The last packet may be short. For example, 100 sixteen-bit samples, index 2: first is
        // 80, count is 20.
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(per), sample.samples.size() - first);
        const DumpPacketData data =
            PackDumpSamples(std::span(sample.samples).subspan(first, count), sample.header.bits);
        // The index is masked to the 7-bit packet number, as a sender would send it.
        Feed(EncodeDumpPacket(sample.header.channel, static_cast<std::uint8_t>(index & 0x7F), data));
    }
    void Pass(std::chrono::milliseconds time)
    {
        m_now += time;
        m_receiver.Tick(m_now);
    }

    CapturedOutput m_out;
    DumpTime m_now{};
    DumpReceiver m_receiver;
};

TEST_F(DumpReceiverTest, AskesForTheSampleAndAcknowledgesHeaderAndPackets)
{
    EXPECT_THAT(m_out.sent, ElementsAre(EncodeDumpRequest(1, 7)));
    const DumpSample sample = MakeSample(16, 100);
    Feed(EncodeDumpHeader(sample.header));
    EXPECT_EQ(m_receiver.BlocksLeft(), 3);
    for (int i = 0; i < 3; ++i)
        FeedPacket(sample, i);
    EXPECT_EQ(m_receiver.State(), DumpState::Finished);
    EXPECT_EQ(m_receiver.Text(), kDumpReceivedText);
    // Two ACKs numbered 0 are expected: one for the header and one for packet 0.
    EXPECT_THAT(m_out.Handshakes(), ElementsAre(std::pair{DumpMessage::Ack, 0}, std::pair{DumpMessage::Ack, 0},
                                                std::pair{DumpMessage::Ack, 1}, std::pair{DumpMessage::Ack, 2}));
    const std::optional<DumpSample> got = m_receiver.TakeSample();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->samples, sample.samples);
}

TEST_F(DumpReceiverTest, ADamagedPacketIsAnsweredWithNakAndTakenWhenSentAgain)
{
    const DumpSample sample = MakeSample(12, 100); // 2 packets
    Feed(EncodeDumpHeader(sample.header));
    FeedPacket(sample, 0);
    // Builds packet 1 by hand from samples 60 onward, which is the second packet at 12 bits.
    Bytes damaged = EncodeDumpPacket(1, 1, PackDumpSamples(std::span(sample.samples).subspan(60), 12));
    // Flips one bit inside the encoded packet so it fails to decode, and the receiver answers NAK
    // for packet 1 while still running.
    damaged[30] ^= 0x10;
    Feed(damaged);
    EXPECT_EQ(m_out.Handshakes().back(), (std::pair{DumpMessage::Nak, 1}));
    EXPECT_TRUE(m_receiver.Running());
    // A resent packet the sender thought lost is acknowledged again, once.
    FeedPacket(sample, 0);
    EXPECT_EQ(m_out.Handshakes().back(), (std::pair{DumpMessage::Ack, 0}));
    FeedPacket(sample, 1);
    ASSERT_EQ(m_receiver.State(), DumpState::Finished);
    EXPECT_EQ(m_receiver.TakeSample()->samples, sample.samples);
}

TEST_F(DumpReceiverTest, OtherSystemExclusiveDataIsNotADumpHeader)
{
    // A note, an echo of our own request and a stray handshake are ignored, but any other system
    // exclusive message fails the wait for a header.
    Feed({0x90, 60, 100});         // a note passes by
    Feed(EncodeDumpRequest(1, 7)); // our own request, come back
    Feed(EncodeDumpHandshake({DumpMessage::Ack, 1, 0}));
    EXPECT_TRUE(m_receiver.Running());
    Feed({0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7}); // another maker's message
    EXPECT_EQ(m_receiver.State(), DumpState::Failed);
    EXPECT_EQ(m_receiver.Text(), kDumpNotHeaderText);
    EXPECT_EQ(m_receiver.TakeSample(), std::nullopt);
}

TEST(DumpReceiver, HostileOrBrokenDumpsEndWithAMessageAndACancel)
{
    const DumpSample sample = MakeSample(16, 100);
    // Returns a copy of the good header after applying the given edit to its bytes.
    const auto header = [&](auto change) {
        Bytes b = EncodeDumpHeader(sample.header);
        change(b);
        return b;
    };
    const Bytes good = EncodeDumpHeader(sample.header);
    const auto packet = [&](int n) {
        // Each packet lambda packs all 100 samples, and only the number varies; the cases use it
        // for order and damage, not for content.
        return EncodeDumpPacket(1, static_cast<std::uint8_t>(n), PackDumpSamples(sample.samples, 16));
    };
    struct Step {
        Bytes message;
        std::chrono::milliseconds pause;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::string text;
        bool cancelSent;
    } cases[] = {
        {"30 bits", {{header([](Bytes& b) { b[6] = 30; }), 0ms}}, kDumpWrongCodeText, true},
        {"a header of the wrong length", {{header([](Bytes& b) { b.pop_back(); }), 0ms}}, kDumpWrongCodeText, true},
        {"longer than the limit",
         {{header([](Bytes& b) {
               // Sets three header bytes to their 7-bit maximum, giving a length above
               // kDumpMaxLength.
               b[10] = 0x7F;
               b[11] = 0x7F;
               b[12] = 0x7F;
           }),
           0ms}},
         kDumpLengthLimitText,
         true},
        {"packets out of order", {{good, 0ms}, {packet(1), 0ms}}, kDumpWrongCodeText, true},
        {"a second header", {{good, 0ms}, {packet(0), 0ms}, {good, 0ms}}, kDumpWrongCodeText, true},
        {"the sender falls silent", {{good, 0ms}, {packet(0), 0ms}, {{}, 5001ms}}, kDumpStalledText, true},
        {"the sender cancels",
         {{good, 0ms}, {EncodeDumpHandshake({DumpMessage::Cancel, 1, 1}), 0ms}},
         kDumpCancelledText,
         false},
        {"every packet damaged",
         {{good, 0ms},
          {[&] {
               Bytes b = packet(0);
               // Flips one bit in byte 125, so the same damaged packet is refused every time it is
               // resent.
               b[125] ^= 1;
               return b;
           }(),
           0ms}},
         kDumpWrongCodeText,
         true},
        {"no header at all", {{{}, 10001ms}}, kDumpNoHeaderText, false},
    };
    for (const auto& c : cases) {
        CapturedOutput out;
        DumpTimings timings;
        // The header timeout is set to 10 s here, so the no-header case can pass it with a pause
        // of 10001 ms.
        timings.headerTimeout = 10000ms;
        DumpReceiver receiver(1, 7, out, timings);
        DumpTime now{};
        receiver.Start(now);
        for (const Step& step : c.steps) {
            // A damaged packet is fed until the receiver gives up.
            for (int i = 0; i < 20 && receiver.Running() && !step.message.empty(); ++i) {
                receiver.Receive(step.message, now);
                if (std::string(c.what) != "every packet damaged")
                    break;
            }
            now += step.pause;
            receiver.Tick(now);
        }
        EXPECT_EQ(receiver.State(), DumpState::Failed) << c.what;
        EXPECT_EQ(receiver.Text(), c.text) << c.what;
        const auto handshakes = out.Handshakes();
        // A CANCEL is expected as the last handshake, except when the sender cancelled or no
        // header ever came.
        const bool cancelled = !handshakes.empty() && handshakes.back().first == DumpMessage::Cancel;
        EXPECT_EQ(cancelled, c.cancelSent) << c.what;
        EXPECT_EQ(receiver.TakeSample(), std::nullopt) << c.what;
    }
}

// ---------------------------------------------------------------------------
// A sender and a receiver through the loop-back ports.

std::int32_t LoopIndex(MidiDirection direction)
{
    // Takes the last device name as the loop-back port.
    return static_cast<std::int32_t>(MidiDeviceNames(direction).size()) - 1;
}

TEST(DumpLoopBack, RoundTripGivesBackSamplesLengthRateAndLoop)
{
    const struct {
        std::int32_t bits;
        std::int32_t length;
        std::int32_t rate;
    } cases[] = {{8, 1000, 22050}, {12, 1000, 32000}, {16, 1000, 44100}, {16, 1001, 48000}, {24, 300, 96000}};
    for (const auto& c : cases) {
        std::string error;
        // Sender and receiver each open the same loop-back input and output, so each side also
        // sees its own messages come back.
        auto senderIn = OpenMidiInput(LoopIndex(MidiDirection::Input), error);
        auto receiverIn = OpenMidiInput(LoopIndex(MidiDirection::Input), error);
        auto senderOut = OpenMidiOutput(LoopIndex(MidiDirection::Output), error);
        auto receiverOut = OpenMidiOutput(LoopIndex(MidiDirection::Output), error);
        ASSERT_TRUE(senderIn && receiverIn && senderOut && receiverOut) << error;

        DumpSample sample = MakeSample(c.bits, c.length, c.rate);
        sample.header.loopType = DumpLoopType::Forward;
        sample.header.loopStart = c.length / 4;
        sample.header.loopEnd = c.length - 1;
        DumpReceiver receiver(sample.header.channel, sample.header.sampleNumber, *receiverOut);
        DumpSender sender(sample, *senderOut);
        DumpTime now{};
        receiver.Start(now);
        sender.Start(now);
        // Both sides are pumped on one virtual clock until both stop, capped at 10000 steps, or 10
        // s.
        for (int step = 0; step < 10000 && (sender.Running() || receiver.Running()); ++step) {
            PumpDumpTransfer(receiver, *receiverIn, now);
            PumpDumpTransfer(sender, *senderIn, now);
            now += 1ms;
        }
        EXPECT_EQ(sender.Text(), kDumpSentText) << c.bits;
        ASSERT_EQ(receiver.Text(), kDumpReceivedText) << c.bits;
        // Closed loop: every packet answered at once, no 2 s wait.
        EXPECT_LT(now - DumpTime{}, 100ms) << c.bits;
        const std::optional<DumpSample> got = receiver.TakeSample();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->samples, sample.samples) << c.bits;
        EXPECT_EQ(got->header.length, c.length);
        EXPECT_EQ(got->header.bits, c.bits);
        // The rate survives only as a period in nanoseconds, so it is checked after converting
        // back.
        EXPECT_EQ(DumpRateForPeriod(got->header.periodNs), c.rate);
        EXPECT_EQ(got->header.loopType, DumpLoopType::Forward);
        EXPECT_EQ(got->header.loopStart, c.length / 4);
        EXPECT_EQ(got->header.loopEnd, c.length - 1);
    }
}

TEST(DumpLoopBack, AbortingTheReceiverStopsTheSender)
{
    std::string error;
    auto senderIn = OpenMidiInput(LoopIndex(MidiDirection::Input), error);
    auto out = OpenMidiOutput(LoopIndex(MidiDirection::Output), error);
    ASSERT_TRUE(senderIn && out);
    // Sender and receiver share one output, so the receiver's CANCEL from Abort reaches the
    // sender's input.
    DumpReceiver receiver(1, 7, *out);
    DumpSender sender(MakeSample(16, 1000), *out);
    DumpTime now{};
    receiver.Start(now);
    sender.Start(now);
    receiver.Abort();
    // A single pump with no time passing is enough for the sender to see the CANCEL and fail.
    PumpDumpTransfer(sender, *senderIn, now);
    EXPECT_EQ(sender.State(), DumpState::Failed);
    EXPECT_EQ(sender.Text(), kDumpCancelledText);
}

} // namespace
