#pragma once

#include "devices/MediaDevice.h"
#include "devices/MediaSmf.h"
#include "devices/NoticeSignal.h"
#include "devices/WaveDevice.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace twr {

// The General MIDI sound font the synthesizer plays with (Debian's
// timgm6mb-soundfont, or whatever default-GM.sf2 points to).
std::string GeneralMidiSoundFont();

// A Standard MIDI File played by FluidSynth's own file player, rendered by
// its synthesizer into the wave output device PlayDevice (44100 Hz, 16-bit
// stereo). While it plays, a feeder thread of its own refills the device's
// blocks; the player and the synthesizer are shared with the user-interface
// thread under a lock. The player follows the rendered samples
// (timing source "sample"), so it keeps pace with whatever clock the output
// device runs on.
class MediaSynthPlayer final : public MediaDevice {
public:
    // Checks the file's bytes, loads the sound font and hands the file to
    // the player. Null with the reason in error when it cannot be played.
    static std::unique_ptr<MediaSynthPlayer> Open(std::vector<std::uint8_t> file, std::string& error);
    ~MediaSynthPlayer() override;

    bool Seek(std::int64_t ms) override;
    bool Cue() override;
    bool Play() override;
    void Stop() override;
    void SetRate(double factor) override;
    std::int64_t PositionMs() const override;
    std::int64_t LengthMs() const override { return m_map.LengthMs(); }
    bool Playing() const override;
    bool IsSequencer() const override { return true; }

private:
    struct SynthParts;
    MediaSynthPlayer();
    bool OpenOutput();
    void StopFeeder();
    void Feed() noexcept;
    void Render(WaveHeader& header) noexcept;
    void SettleStop();

    static constexpr std::int32_t kRate = 44100;
    static constexpr std::int32_t kBlockFrames = 2048;
    static constexpr std::size_t kBlocks = 4;

    std::unique_ptr<SynthParts> m_synth;
    SmfTempoMap m_map;
    std::unique_ptr<WaveDevice> m_device;
    std::array<WaveHeader, kBlocks> m_headers{};
    std::array<std::vector<std::int16_t>, kBlocks> m_buffers;
    NoticeSignal m_signal;
    std::thread m_feeder;
    std::atomic<bool> m_quit{false};
    mutable std::mutex m_lock;    // the synthesizer, the player and the seek below
    std::int64_t m_seekTick = -1; // a seek the player has not carried out yet
};

} // namespace twr
