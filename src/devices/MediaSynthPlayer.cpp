/*
 * Plays a MIDI file through FluidSynth. Open parses the tempo map, loads the first installed
 * General MIDI sound font and hands the file's bytes to a FluidSynth player. Play starts a feeder
 * thread that renders blocks into a ring of buffers queued on a wave output device. m_lock guards
 * the player and synth between that thread and the user-interface calls. Stop joins the feeder
 * first and then renders a few blocks so the player carries out its stop.
 */
#include "devices/MediaSynthPlayer.h"

#include "core/AppSettings.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace twr {

namespace {

constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// Frames rendered to let the player carry out a stop (its callback runs
// every 64 frames).
constexpr int kSettleFrames = 64;
// At most 16 rounds of 64 frames are rendered while waiting for the stop.
constexpr int kSettleRounds = 16;

// FluidSynth prints its complaints to standard error; the media link
// reports failures itself.
void SilenceFluidSynth()
{
    static const bool silenced = [] {
        // A null function for each level from panic to debug turns FluidSynth's logging off, and
        // the lambda does this once per process.
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
        return true;
    }();
    (void)silenced;
}

} // namespace

struct MediaSynthPlayer::SynthParts {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    // Frees in reverse order of creation: the player is stopped and freed before the synth it
    // plays on, and the synth before its settings.
    ~SynthParts()
    {
        if (player) {
            fluid_player_stop(player);
            delete_fluid_player(player);
        }
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

std::string GeneralMidiSoundFont()
{
    for (const char* path : kSoundFonts) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored))
            return path;
    }
    return {};
}

MediaSynthPlayer::MediaSynthPlayer() : m_synth(std::make_unique<SynthParts>())
{}

MediaSynthPlayer::~MediaSynthPlayer()
{
    // The feeder is joined before the device is released, since the feeder renders into and queues
    // on m_device.
    StopFeeder();
    m_device.reset();
}

std::unique_ptr<MediaSynthPlayer> MediaSynthPlayer::Open(std::vector<std::uint8_t> file, std::string& error)
{
    // Any early return destroys the partly built player, and SynthParts frees whichever FluidSynth
    // parts were created.
    std::unique_ptr<MediaSynthPlayer> player(new MediaSynthPlayer);
    if (!ReadSmfTempoMap(file, player->m_map, error))
        return nullptr;
    const std::string font = GeneralMidiSoundFont();
    if (font.empty()) {
        error = "no General MIDI sound font is installed";
        return nullptr;
    }
    SilenceFluidSynth();
    SynthParts& parts = *player->m_synth;
    parts.settings = new_fluid_settings();
    if (!parts.settings) {
        error = "the synthesizer cannot start";
        return nullptr;
    }
    // With sample timing, the player's clock is meant to advance with the synth's rendered
    // samples, so play follows the blocks the feeder writes.
    fluid_settings_setstr(parts.settings, "player.timing-source", "sample");
    fluid_settings_setnum(parts.settings, "synth.sample-rate", kRate);
    parts.synth = new_fluid_synth(parts.settings);
    if (!parts.synth || fluid_synth_sfload(parts.synth, font.c_str(), 1) == FLUID_FAILED) {
        error = "the synthesizer cannot load the sound font " + font;
        return nullptr;
    }
    parts.player = new_fluid_player(parts.synth);
    if (!parts.player || fluid_player_add_mem(parts.player, file.data(), file.size()) != FLUID_OK) {
        error = "the MIDI file player cannot take the file";
        return nullptr;
    }
    // Each buffer holds kBlockFrames stereo frames, two 16-bit samples per frame.
    for (std::size_t i = 0; i < kBlocks; ++i)
        player->m_buffers[i].assign(static_cast<std::size_t>(kBlockFrames) * 2, std::int16_t{0});
    return player;
}

bool MediaSynthPlayer::Seek(std::int64_t ms)
{
    // The tick is capped at the file's last tick, so a seek past the end lands on it.
    const std::int64_t tick = std::min(m_map.MsToTick(ms), m_map.lastTick);
    const std::lock_guard guard(m_lock);
    if (fluid_player_seek(m_synth->player, static_cast<int>(tick)) != FLUID_OK)
        return false;
    // Kept until Render sees the player playing, so PositionMs reports the sought position before
    // the player has taken it.
    m_seekTick = tick;
    return true;
}

bool MediaSynthPlayer::Cue()
{
    return OpenOutput();
}

bool MediaSynthPlayer::OpenOutput()
{
    // A device that has not failed is reused; a failed one is released after the feeder stops, and
    // a new one is opened.
    if (m_device && !m_device->Failed())
        return true;
    StopFeeder();
    m_device.reset();
    WaveFormat format;
    format.channels = 2;
    format.sampleRate = kRate;
    format.bits = 16;
    WaveResult result = WaveResult::Ok;
    // The device is given NoticeSignal::Raise with m_signal, and that signal is what the feeder
    // waits on between blocks.
    m_device =
        OpenWaveDevice(WaveDirection::Output, gSettings.playDevice, format, &NoticeSignal::Raise, &m_signal, result);
    return m_device != nullptr;
}

bool MediaSynthPlayer::Play()
{
    // A feeder that has not been joined means Play was already called, so a second Play changes
    // nothing.
    if (m_feeder.joinable())
        return true;
    if (!OpenOutput())
        return false;
    {
        const std::lock_guard guard(m_lock);
        fluid_player_play(m_synth->player);
    }
    m_quit.store(false);
    m_feeder = std::thread([this] { Feed(); });
    return true;
}

void MediaSynthPlayer::Stop()
{
    // The feeder is joined before the lock is taken, since Render takes the same lock from the
    // feeder thread.
    StopFeeder();
    const std::lock_guard guard(m_lock);
    fluid_player_stop(m_synth->player);
    SettleStop();
    fluid_synth_all_sounds_off(m_synth->synth, -1);
}

void MediaSynthPlayer::SettleStop()
{
    // The player finishes a stop in its callback, which only runs while the
    // synthesizer renders; until then a new play would be taken as a no-op.
    std::array<std::int16_t, std::size_t{kSettleFrames} * 2> scratch{};
    // Renders into scratch until the player leaves the playing state or the rounds run out; left
    // and right share the buffer at offsets 0 and 1 with a stride of 2.
    for (int i = 0; i < kSettleRounds && fluid_player_get_status(m_synth->player) == FLUID_PLAYER_PLAYING; ++i)
        fluid_synth_write_s16(m_synth->synth, kSettleFrames, scratch.data(), 0, 2, scratch.data(), 1, 2);
}

void MediaSynthPlayer::SetRate(double factor)
{
    const std::lock_guard guard(m_lock);
    // The clamp keeps the tempo positive, so a zero or negative factor from a caller becomes
    // 0.001.
    fluid_player_set_tempo(m_synth->player, FLUID_PLAYER_TEMPO_INTERNAL, std::clamp(factor, 0.001, 1000.0));
}

std::int64_t MediaSynthPlayer::PositionMs() const
{
    const std::lock_guard guard(m_lock);
    // Right after a seek the player's own tick can still be the old position, so the sought tick
    // is reported instead.
    const std::int64_t tick = m_seekTick >= 0 ? m_seekTick : fluid_player_get_current_tick(m_synth->player);
    return m_map.TickToMs(tick);
}

bool MediaSynthPlayer::Playing() const
{
    const std::lock_guard guard(m_lock);
    // Both must hold, so a file that has played to its end reads as not playing even while the
    // feeder thread still exists.
    return m_feeder.joinable() && fluid_player_get_status(m_synth->player) == FLUID_PLAYER_PLAYING;
}

void MediaSynthPlayer::StopFeeder()
{
    if (!m_feeder.joinable())
        return;
    m_quit.store(true);
    // Raising the signal wakes the feeder from its 20 ms wait, so the join does not wait out the
    // timeout.
    NoticeSignal::Raise(&m_signal);
    m_feeder.join();
    if (m_device) {
        // After the reset, done headers are taken until none are left, so no finished block from
        // this run stays on the device.
        m_device->Reset();
        while (m_device->TakeDone()) {
        }
    }
}

void MediaSynthPlayer::Render(WaveHeader& header) noexcept
{
    const std::lock_guard guard(m_lock);
    auto* samples = reinterpret_cast<std::int16_t*>(header.data);
    // Renders kBlockFrames interleaved frames: left at offset 0 and right at offset 1, each with a
    // stride of 2.
    fluid_synth_write_s16(m_synth->synth, kBlockFrames, samples, 0, 2, samples, 1, 2);
    // Once the player plays, a seek given before this block has been carried
    // out by its callback and the player's own tick is the position again.
    if (m_seekTick >= 0 && fluid_player_get_status(m_synth->player) == FLUID_PLAYER_PLAYING)
        m_seekTick = -1;
}

void MediaSynthPlayer::Feed() noexcept
{
    // The feeder is the only user of the device while it runs.
    for (std::size_t i = 0; i < kBlocks; ++i) {
        // All kBlocks buffers are rendered and queued before Start, so output begins with a full
        // queue.
        WaveHeader& header = m_headers[i];
        header = {};
        header.data = reinterpret_cast<std::uint8_t*>(m_buffers[i].data());
        // Four bytes per frame: two channels of two bytes each.
        header.length = static_cast<std::uint32_t>(kBlockFrames * 4);
        Render(header);
        if (m_device->Queue(&header) != WaveResult::Ok)
            return;
    }
    if (m_device->Start() != WaveResult::Ok)
        return;
    while (!m_quit.load()) {
        m_signal.Wait(std::chrono::milliseconds(20));
        // Each finished block is rendered again and requeued; quitting is checked between blocks,
        // so Stop never waits for a backlog.
        while (WaveHeader* header = m_device->TakeDone()) {
            if (m_quit.load())
                return;
            Render(*header);
            if (m_device->Queue(header) != WaveResult::Ok)
                return;
        }
        // A device that has failed ends the feeder loop.
        if (m_device->Failed())
            return;
    }
}

} // namespace twr
