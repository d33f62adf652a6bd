/*
 * Checks the MIDI device lists and the loop-back port. The loop-back names sit last in both the
 * input and the output list. Lookup accepts only an exact decimal index or an exact name. Opening
 * an index outside the list fails and writes an error naming the number. A message sent to the
 * loop-back output is queued, in order, on every open loop-back input, and an unread queue stops
 * at kMidiQueueLimit entries.
 */
#include "devices/MidiDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

using namespace twr;
using testing::ElementsAre;

namespace {

// Index of the last entry in the list, which the first test shows is the loop-back port.
std::int32_t LoopIndex(MidiDirection direction)
{
    return static_cast<std::int32_t>(MidiDeviceNames(direction).size()) - 1;
}

TEST(MidiDevices, LoopBackPortsComeLastInBothLists)
{
    EXPECT_EQ(MidiDeviceNames(MidiDirection::Input).back(), kMidiLoopInputName);
    EXPECT_EQ(MidiDeviceNames(MidiDirection::Output).back(), kMidiLoopOutputName);
}

TEST(MidiDevices, DevicesAreFoundByNumberOrExactName)
{
    const std::int32_t loop = LoopIndex(MidiDirection::Output);
    EXPECT_EQ(FindMidiDevice(MidiDirection::Output, kMidiLoopOutputName), loop);
    EXPECT_EQ(FindMidiDevice(MidiDirection::Output, std::to_string(loop)), loop);
    // Every one of these must be rejected: empty, negative, trailing or leading characters, a name
    // that does not match the port name exactly, and a number too large for the index type.
    for (const char* bad : {"", "-1", "1x", " 0", "Tonewright MIDI loop-back", "99999999999"})
        EXPECT_EQ(FindMidiDevice(MidiDirection::Output, bad), std::nullopt) << bad;
    // One past the last index is not a device.
    EXPECT_EQ(FindMidiDevice(MidiDirection::Input, std::to_string(loop + 1)), std::nullopt);
}

TEST(MidiDevices, NumbersOutsideTheListDoNotOpen)
{
    std::string error;
    // The error text must be replaced, not appended to, because the same string is reused and the
    // next check compares it whole.
    EXPECT_EQ(OpenMidiInput(LoopIndex(MidiDirection::Input) + 1, error), nullptr);
    EXPECT_EQ(error, "No MIDI input device " + std::to_string(LoopIndex(MidiDirection::Input) + 1));
    EXPECT_EQ(OpenMidiOutput(-1, error), nullptr);
    EXPECT_EQ(error, "No MIDI output device -1");
}

// The test expects two notices by the time the second Send returns, so a notice is raised during
// delivery itself.
void CountNotice(void* context) noexcept
{
    static_cast<std::atomic<int>*>(context)->fetch_add(1);
}

TEST(MidiDevices, LoopBackDeliversEachMessageToEveryOpenInputInOrder)
{
    std::string error;
    auto out = OpenMidiOutput(LoopIndex(MidiDirection::Output), error);
    auto first = OpenMidiInput(LoopIndex(MidiDirection::Input), error);
    auto second = OpenMidiInput(LoopIndex(MidiDirection::Input), error);
    ASSERT_TRUE(out && first && second) << error;
    std::atomic<int> notices{0};
    // Only the first input gets a notice function, yet the loop below shows the second receives
    // the messages too.
    first->SetNotice(CountNotice, &notices);

    ASSERT_TRUE(out->Send(std::vector<std::uint8_t>{0x90, 60, 100}));
    ASSERT_TRUE(out->Send(std::vector<std::uint8_t>{0xF0, 0x7E, 0, 0x7F, 0, 0xF7}));
    EXPECT_EQ(notices.load(), 2);
    for (MidiInput* input : {first.get(), second.get()}) {
        // A zero timeout only checks what is already queued, so both messages arrived before Send
        // returned.
        EXPECT_TRUE(input->WaitForMessage(std::chrono::milliseconds(0)));
        EXPECT_THAT(*input->Take(), ElementsAre(0x90, 60, 100));
        EXPECT_THAT(*input->Take(), ElementsAre(0xF0, 0x7E, 0, 0x7F, 0, 0xF7));
        // An empty queue gives nullopt instead of blocking.
        EXPECT_EQ(input->Take(), std::nullopt);
    }
    // A closed input hears nothing more; the others go on.
    second.reset();
    // Send still succeeds with the second input destroyed, and only the first input is read
    // afterwards.
    ASSERT_TRUE(out->Send(std::vector<std::uint8_t>{0xB0, 7, 0}));
    EXPECT_THAT(*first->Take(), ElementsAre(0xB0, 7, 0));
}

TEST(MidiDevices, AnInputThatIsNotReadKeepsABoundedQueue)
{
    std::string error;
    auto out = OpenMidiOutput(LoopIndex(MidiDirection::Output), error);
    auto in = OpenMidiInput(LoopIndex(MidiDirection::Input), error);
    ASSERT_TRUE(out && in);
    // Ten more messages than the limit, none read; every Send still reports success.
    for (std::size_t i = 0; i < kMidiQueueLimit + 10; ++i)
        ASSERT_TRUE(out->Send(std::vector<std::uint8_t>{0xF8}));
    std::size_t taken = 0;
    while (in->Take())
        ++taken;
    // Exactly kMidiQueueLimit entries are kept; the ten extra are not.
    EXPECT_EQ(taken, kMidiQueueLimit);
}

} // namespace
