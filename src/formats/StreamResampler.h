#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct soxr;

namespace twr {

// Converts interleaved float frames from one sample rate to another with
// libsoxr at high quality, piece by piece, so that a long export needs no
// more memory than a short one.
class StreamResampler {
public:
    // Check Ok(); Error() says why it could not start.
    StreamResampler(std::int32_t inRate, std::int32_t outRate, std::int32_t channels);
    StreamResampler(const StreamResampler&) = delete;
    StreamResampler& operator=(const StreamResampler&) = delete;

    bool Ok() const { return m_soxr != nullptr; }
    const char* Error() const { return m_error; }

    // The frames that input yields so far (the resampler keeps a short
    // stretch back for its filter); an empty input ends the stream and
    // returns the rest. The span stays valid until the next call.
    std::span<const float> Process(std::span<const float> input);

private:
    struct SoxrDelete {
        void operator()(soxr* handle) const;
    };
    std::int32_t m_channels;
    double m_ratio;
    std::unique_ptr<soxr, SoxrDelete> m_soxr;
    const char* m_error = nullptr;
    std::vector<float> m_output;
};

} // namespace twr
