#include "devices/PortAudioDevice.h"

#include "devices/QueuedWaveDevice.h"
#include "devices/QuietAlsa.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace twr {

namespace {

std::string gLastError;

// Standard error pointed at /dev/null while it lives: PortAudio's start-up
// also wakes JACK, which prints its own complaints when no server runs.
class SilencedStandardError {
public:
    SilencedStandardError()
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~SilencedStandardError()
    {
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
    }
    SilencedStandardError(const SilencedStandardError&) = delete;
    SilencedStandardError& operator=(const SilencedStandardError&) = delete;

private:
    int m_saved = -1;
};

bool StartPortAudio()
{
    static const bool started = [] {
        SilenceAlsaMessages();
        SilencedStandardError quiet;
        // PortAudio stays up until the process ends: terminating it would
        // unload ALSA's plug-ins while their memory is still in use.
        return Pa_Initialize() == paNoError;
    }();
    return started;
}

// Seconds of sound kept buffered in the device at least.
constexpr double kMinimumLatency = 0.1;

// PortAudio's device numbers of one direction, in its order.
std::vector<PaDeviceIndex> Devices(WaveDirection direction)
{
    std::vector<PaDeviceIndex> devices;
    if (!StartPortAudio())
        return devices;
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info)
            continue;
        const int channels = direction == WaveDirection::Output ? info->maxOutputChannels : info->maxInputChannels;
        if (channels > 0)
            devices.push_back(i);
    }
    return devices;
}

bool StreamParameters(WaveDirection direction, std::int32_t device, const WaveFormat& format,
                      PaStreamParameters& parameters)
{
    const std::vector<PaDeviceIndex> devices = Devices(direction);
    if (device < 0 || device >= static_cast<std::int32_t>(devices.size()))
        return false;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(devices[static_cast<std::size_t>(device)]);
    parameters = {};
    parameters.device = devices[static_cast<std::size_t>(device)];
    parameters.channelCount = format.channels;
    parameters.sampleFormat = format.bits == 8 ? paUInt8 : paInt16;
    // An editor plays and records whole takes, where a dropout costs far
    // more than latency: at least kMinimumLatency of sound stays buffered in
    // the device, which rides out a busy machine. The play cursor moves in
    // whole blocks of about that length anyway.
    const double latency =
        direction == WaveDirection::Output ? info->defaultHighOutputLatency : info->defaultHighInputLatency;
    parameters.suggestedLatency = std::max(latency, kMinimumLatency);
    return true;
}

WaveResult Failure(PaError error)
{
    gLastError = Pa_GetErrorText(error);
    if (error == paInvalidSampleRate || error == paSampleFormatNotSupported || error == paInvalidChannelCount)
        return WaveResult::BadFormat;
    if (error == paDeviceUnavailable)
        return WaveResult::Allocated;
    return WaveResult::HostError;
}

// One open PortAudio stream. The callback only moves bytes between the
// queued blocks and the device and hands finished blocks back.
class PortAudioDevice : public QueuedWaveDevice {
public:
    PortAudioDevice(WaveDirection direction, const WaveFormat& format, WaveNoticeFunction notice, void* context)
        : QueuedWaveDevice(direction, format, notice, context)
    {}
    ~PortAudioDevice() override
    {
        if (m_stream) {
            Reset();
            Pa_CloseStream(m_stream);
        }
    }

    WaveResult Open(const PaStreamParameters& parameters)
    {
        const bool output = m_direction == WaveDirection::Output;
        const PaError error = Pa_OpenStream(&m_stream, output ? nullptr : &parameters, output ? &parameters : nullptr,
                                            m_format.sampleRate, paFramesPerBufferUnspecified, paNoFlag,
                                            &PortAudioDevice::Callback, this);
        if (error != paNoError) {
            m_stream = nullptr;
            return Failure(error);
        }
        Pa_SetStreamFinishedCallback(m_stream, &PortAudioDevice::Finished);
        if (output) {
            // The stream asks for its whole buffer at once when it starts.
            const PaStreamInfo* info = Pa_GetStreamInfo(m_stream);
            const double latency = info ? info->outputLatency : parameters.suggestedLatency;
            m_startFrames = static_cast<std::uint64_t>(latency * m_format.sampleRate) + 1;
        }
        return WaveResult::Ok;
    }

    WaveResult Queue(WaveHeader* header) override
    {
        if (const WaveResult result = Enqueue(header); result != WaveResult::Ok)
            return result;
        if (m_direction != WaveDirection::Output)
            return WaveResult::Ok;
        // Output starts once the queued sound fills the device's buffer, so
        // that its first request finds every frame it asks for.
        m_heldFrames += header->length / static_cast<std::uint32_t>(m_format.BlockAlign());
        if (m_heldFrames >= m_startFrames || (header->flags & kWaveHeaderLast))
            return Start();
        return WaveResult::Ok;
    }
    WaveResult Start() override
    {
        if (m_failed.load())
            return WaveResult::DeviceLost;
        if (Pa_IsStreamActive(m_stream) == 1)
            return WaveResult::Ok;
        m_stopping.store(false);
        const PaError error = Pa_StartStream(m_stream);
        return error == paNoError ? WaveResult::Ok : Failure(error);
    }
    void Stop() override
    {
        m_heldFrames = 0;
        m_stopping.store(true);
        if (Pa_IsStreamStopped(m_stream) == 0)
            Pa_StopStream(m_stream);
    }
    void Reset() override
    {
        m_heldFrames = 0;
        m_stopping.store(true);
        if (Pa_IsStreamStopped(m_stream) == 0)
            Pa_AbortStream(m_stream);
        // The callback no longer runs: this thread may take both ends. The
        // returned blocks are finished blocks like any other: without a
        // notice an engine that waits for them would wait for ever and go on
        // thinking it plays.
        if (ReturnAll())
            Notify();
    }

private:
    static int Callback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* /*time*/,
                        PaStreamCallbackFlags status, void* user) noexcept
    {
        auto* self = static_cast<PortAudioDevice*>(user);
        if (status & (paOutputUnderflow | paInputOverflow))
            self->m_underruns.fetch_add(1);
        if (self->m_direction == WaveDirection::Output)
            self->Play(static_cast<std::uint8_t*>(output), frames);
        else
            self->Record(static_cast<const std::uint8_t*>(input), frames);
        return paContinue;
    }

    static void Finished(void* user) noexcept
    {
        auto* self = static_cast<PortAudioDevice*>(user);
        if (!self->m_stopping.load()) {
            self->m_failed.store(true);
            self->Notify();
        }
    }

    // Copies queued frames to the device; with a speed factor other than 1
    // every output frame takes the nearest source frame.
    void Play(std::uint8_t* out, unsigned long frames) noexcept
    {
        const auto align = static_cast<std::uint32_t>(m_format.BlockAlign());
        const std::uint8_t silence = m_format.bits == 8 ? 0x80 : 0;
        const std::uint32_t rate = m_rate.load();
        for (unsigned long i = 0; i < frames; ++i, out += align) {
            if (!NextBlock()) {
                if (!m_lastWasFinal && !m_starving)
                    m_underruns.fetch_add(1);
                m_starving = true;
                std::memset(out, silence, (frames - i) * align);
                return;
            }
            m_starving = false;
            std::memcpy(out, m_current->data + m_offset, align);
            m_phase += rate;
            m_offset += (m_phase >> 16) * align;
            m_phase &= 0xFFFFu;
            if (m_offset + align > m_current->length)
                HandBack();
        }
    }

    void Record(const std::uint8_t* in, unsigned long frames) noexcept
    {
        const auto align = static_cast<std::uint32_t>(m_format.BlockAlign());
        std::size_t bytes = frames * align;
        while (bytes > 0 && in) {
            if (!NextBlock()) {
                m_underruns.fetch_add(1);
                return;
            }
            const std::size_t n = std::min<std::size_t>(bytes, m_current->length - m_offset);
            std::memcpy(m_current->data + m_offset, in, n);
            m_offset += static_cast<std::uint32_t>(n);
            m_current->bytesRecorded = m_offset;
            in += n;
            bytes -= n;
            if (m_offset + align > m_current->length)
                HandBack();
        }
    }

    PaStream* m_stream = nullptr;
    std::atomic<bool> m_stopping{true};
    // Output frames to queue before the stream starts by itself, and the
    // frames queued since it was last stopped (the queueing thread's own).
    std::uint64_t m_startFrames = 0;
    std::uint64_t m_heldFrames = 0;
    // The callback's own (the user-interface thread's only while the stream is stopped).
    std::uint32_t m_phase = 0;
};

} // namespace

std::vector<std::string> PortAudioDeviceNames(WaveDirection direction)
{
    std::vector<std::string> names;
    for (PaDeviceIndex i : Devices(direction))
        names.emplace_back(Pa_GetDeviceInfo(i)->name);
    return names;
}

WaveResult QueryPortAudioDevice(WaveDirection direction, std::int32_t device, const WaveFormat& format)
{
    PaStreamParameters parameters;
    if (!StreamParameters(direction, device, format, parameters))
        return WaveResult::BadDevice;
    const bool output = direction == WaveDirection::Output;
    const PaError error =
        Pa_IsFormatSupported(output ? nullptr : &parameters, output ? &parameters : nullptr, format.sampleRate);
    return error == paFormatIsSupported ? WaveResult::Ok : Failure(error);
}

std::unique_ptr<WaveDevice> OpenPortAudioDevice(WaveDirection direction, std::int32_t device, const WaveFormat& format,
                                                WaveNoticeFunction notice, void* context, WaveResult& result)
{
    PaStreamParameters parameters;
    if (!StreamParameters(direction, device, format, parameters)) {
        result = WaveResult::BadDevice;
        return nullptr;
    }
    auto opened = std::make_unique<PortAudioDevice>(direction, format, notice, context);
    result = opened->Open(parameters);
    if (result != WaveResult::Ok)
        return nullptr;
    return opened;
}

std::string PortAudioLastError()
{
    return gLastError;
}

} // namespace twr
