// The device lists, format checks and the virtual devices' own behaviour.
#include "DeviceFixture.h"

#include "devices/NoticeSignal.h"

using namespace twr;

namespace devicetest {
namespace {

using ::testing::HasSubstr;

class WaveDeviceTest : public DeviceTest {};

TEST_F(WaveDeviceTest, VirtualDevicesComeLastAndBadRequestsAreRefused)
{
    for (WaveDirection direction : {WaveDirection::Output, WaveDirection::Input}) {
        const std::vector<std::string> names = WaveDeviceNames(direction);
        // Every list holds at least the virtual device, which must be its last entry.
        ASSERT_FALSE(names.empty());
        EXPECT_LE(names.size(), static_cast<std::size_t>(kMaxWaveDevices));
        EXPECT_EQ(names.back(), direction == WaveDirection::Output ? kVirtualOutputName : kVirtualInputName);
        const auto last = static_cast<std::int32_t>(names.size()) - 1;
        struct Case {
            std::int32_t device;
            WaveFormat format;
            WaveResult expected;
        };
        // The last device accepts stereo 44100 Hz 16-bit and mono 11025 Hz 8-bit. Indices past the
        // end or below zero give BadDevice, while 24 bits, 3 channels or a rate of 0 give
        // BadFormat.
        for (const Case& c :
             {Case{last, {2, 44100, 16}, WaveResult::Ok}, Case{last, {1, 11025, 8}, WaveResult::Ok},
              Case{last + 1, {2, 44100, 16}, WaveResult::BadDevice}, Case{-1, {2, 44100, 16}, WaveResult::BadDevice},
              Case{last, {2, 44100, 24}, WaveResult::BadFormat}, Case{last, {3, 44100, 16}, WaveResult::BadFormat},
              Case{last, {2, 0, 16}, WaveResult::BadFormat}})
            EXPECT_EQ(QueryWaveDevice(direction, c.device, c.format), c.expected) << c.device;
    }
    EXPECT_THAT(WaveErrorText(WaveResult::BadDevice), HasSubstr("out of range"));
}

TEST_F(WaveDeviceTest, AResetReturnsEveryQueuedBlockInOrderWithWhatItHolds)
{
    NoticeSignal signal;
    SetVirtualDevicePace(1);
    WaveResult result{};
    // The last input is the virtual one. Mono 8000 Hz 16-bit makes 16000 bytes per second.
    auto device = OpenWaveDevice(WaveDirection::Input, WaveDeviceCount(WaveDirection::Input) - 1, {1, 8000, 16},
                                 &NoticeSignal::Raise, &signal, result);
    ASSERT_TRUE(device);
    std::vector<std::uint8_t> memory(3 * 16000);
    WaveHeader headers[3];
    for (int i = 0; i < 3; ++i) {
        headers[i].data = memory.data() + i * 16000;
        headers[i].length = 16000; // one second each
        ASSERT_EQ(device->Queue(&headers[i]), WaveResult::Ok);
    }
    ASSERT_EQ(device->Start(), WaveResult::Ok);
    // After 100 ms only the first block has been partly filled; the others are still empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    device->Stop();
    device->Reset();
    std::vector<WaveHeader*> back;
    // Reset must hand back every block, including unfilled ones, in the order they were queued.
    while (WaveHeader* header = device->TakeDone())
        back.push_back(header);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], &headers[0]);
    EXPECT_GT(back[0]->bytesRecorded, 0u);
    EXPECT_LT(back[0]->bytesRecorded, 16000u);
    EXPECT_EQ(back[1]->bytesRecorded, 0u);
    EXPECT_EQ(device->Queued(), 0);
}

} // namespace
} // namespace devicetest
