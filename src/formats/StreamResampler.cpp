/*
 * Resamples interleaved float frames with libsoxr at high quality. The constructor creates the
 * soxr stream, keeping its error text when that fails; Process then feeds each piece and collects
 * everything soxr hands back into m_output, which is reused, so the returned span lasts only until
 * the next call. An empty input ends the stream and drains what soxr still holds.
 */
#include "formats/StreamResampler.h"

#include <soxr.h>

namespace twr {

void StreamResampler::SoxrDelete::operator()(soxr* handle) const
{
    soxr_delete(handle);
}

// m_ratio is out over in: 22050 to 44100 gives 2.0, used to size the output of each call.
StreamResampler::StreamResampler(std::int32_t inRate, std::int32_t outRate, std::int32_t channels)
    : m_channels(channels), m_ratio(static_cast<double>(outRate) / static_cast<double>(inRate))
{
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_t handle = soxr_create(inRate, outRate, static_cast<unsigned>(channels), &error, &io, &quality, nullptr);
    if (!handle) {
        m_error = error ? error : "the resampler could not start";
        return;
    }
    m_soxr.reset(handle);
}

std::span<const float> StreamResampler::Process(std::span<const float> input)
{
    m_output.clear();
    if (!m_soxr)
        return {};
    const auto channels = static_cast<std::size_t>(m_channels);
    const std::size_t inFrames = input.size() / channels;
    const bool end = inFrames == 0;
    // Expected output frames plus 1024 spare: 1000 input frames at ratio 2.0 give room for 3024
    // frames per call.
    const std::size_t room = static_cast<std::size_t>(static_cast<double>(inFrames) * m_ratio) + 1024;
    std::size_t written = 0;
    std::size_t consumed = 0;
    // soxr may need several calls: to take all of the input, and at the
    // end to hand out everything it still holds.
    for (;;) {
        // Each call gets room frames behind what is already written.
        m_output.resize((written + room) * channels);
        std::size_t used = 0;
        std::size_t made = 0;
        // A null input with 0 frames tells soxr the input has ended.
        const float* in = end ? nullptr : input.data() + consumed * channels;
        const soxr_error_t error = soxr_process(m_soxr.get(), in, end ? 0 : inFrames - consumed, &used,
                                                m_output.data() + written * channels, room, &made);
        if (error) {
            m_error = error;
            break;
        }
        consumed += used;
        written += made;
        // At the end, stop once soxr yields nothing; otherwise stop when all input is taken and
        // the output did not fill room, since a full room can mean more output is waiting.
        if (end ? made == 0 : (consumed >= inFrames && made < room))
            break;
    }
    m_output.resize(written * channels);
    return m_output;
}

} // namespace twr
