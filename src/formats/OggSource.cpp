#include "formats/OggSource.h"

#include "core/ShowMessage.h"
#include "core/Text.h"
#include "formats/FileAccess.h"
#include "project/Project.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace twr {

namespace {

// Damaged places reported one by one; any further ones are counted.
constexpr int kReportedPlaces = 5;
// Frames held after a hole while their position is not known.
constexpr std::int64_t kMaxHeld = 1 << 20;
constexpr int kFramesPerRead = 4096;
constexpr std::size_t kPageHeaderSize = 27;

std::size_t ReadFile(void* buffer, std::size_t size, std::size_t count, void* file)
{
    return std::fread(buffer, size, count, static_cast<std::FILE*>(file));
}

int SeekFile(void* file, ogg_int64_t offset, int whence)
{
    return ::fseeko(static_cast<std::FILE*>(file), static_cast<off_t>(offset), whence);
}

int CloseFile(void* file)
{
    return std::fclose(static_cast<std::FILE*>(file));
}

long TellFile(void* file)
{
    return static_cast<long>(::ftello(static_cast<std::FILE*>(file)));
}

constexpr ov_callbacks kCallbacks{&ReadFile, &SeekFile, &CloseFile, &TellFile};

// True when the last page in the file is whole and closes its stream; a file
// cut off anywhere lacks that page. (Anything behind it is no concern.)
bool EndsWithLastPage(std::FILE* file, std::int64_t fileSize)
{
    constexpr std::int64_t kMaxPage = static_cast<std::int64_t>(kPageHeaderSize) + 255 + std::int64_t{255} * 255;
    const std::int64_t start = std::max<std::int64_t>(0, fileSize - kMaxPage);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(fileSize - start));
    const bool read = ::fseeko(file, static_cast<off_t>(start), SEEK_SET) == 0 &&
                      std::fread(tail.data(), 1, tail.size(), file) == tail.size();
    std::rewind(file);
    if (!read)
        return false;
    for (std::size_t at = tail.size() >= kPageHeaderSize ? tail.size() - kPageHeaderSize + 1 : 0; at-- > 0;) {
        if (std::memcmp(tail.data() + at, "OggS", 4) != 0 || tail[at + 4] != 0)
            continue;
        const std::size_t segments = tail[at + 26];
        if (at + kPageHeaderSize + segments > tail.size())
            return false;
        std::size_t length = kPageHeaderSize + segments;
        for (std::size_t i = 0; i < segments; ++i)
            length += tail[at + kPageHeaderSize + i];
        return at + length <= tail.size() && (tail[at + 5] & 0x04) != 0;
    }
    return false;
}

class OggSource final : public SampleSource {
public:
    explicit OggSource(std::string path) : m_path(std::move(path)) {}
    ~OggSource() override
    {
        if (m_open)
            ov_clear(&m_file);
    }
    OggSource(const OggSource&) = delete;
    OggSource& operator=(const OggSource&) = delete;

    // Reads the stream's headers; false when libvorbisfile cannot.
    bool Open(std::FILE* file, std::int64_t fileSize)
    {
        m_cut = !EndsWithLastPage(file, fileSize);
        if (ov_open_callbacks(file, &m_file, nullptr, 0, kCallbacks) != 0) {
            std::fclose(file);
            return false;
        }
        m_open = true; // the file is closed with the stream from here on
        const vorbis_info* info = ov_info(&m_file, -1);
        if (!info || info->channels < 1 || info->rate <= 0 || info->rate > INT32_MAX)
            return false;
        m_format.channels = info->channels;
        m_format.bits = 16;
        m_format.sampleRate = static_cast<std::int32_t>(info->rate);
        const ogg_int64_t total = ov_pcm_total(&m_file, -1);
        if (total > INT32_MAX)
            ShowSampleFileTooLong(m_path.c_str(), total);
        // Sample positions have 32 bits; a stream is held to what a file of
        // its size can plausibly carry.
        constexpr std::int64_t kMaxSamplesPerByte = 1024;
        const std::int64_t plausible = (fileSize * kMaxSamplesPerByte + (1 << 16)) / m_format.channels;
        m_format.frames = std::clamp<std::int64_t>(total, 0, INT32_MAX);
        m_limit = std::min<std::int64_t>(m_format.frames > 0 ? m_format.frames : plausible, INT32_MAX);
        return true;
    }

    std::int64_t Read(std::span<std::int16_t> out) override
    {
        const auto channels = static_cast<std::size_t>(m_format.channels);
        const auto wanted = static_cast<std::int64_t>(out.size() / channels);
        std::int64_t frames = 0;
        while (frames < wanted && m_next < m_limit) {
            if (m_silence > 0) {
                const std::int64_t n = std::min(m_silence, wanted - frames);
                std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(frames) * m_format.channels,
                            static_cast<std::ptrdiff_t>(n) * m_format.channels, std::int16_t{0});
                m_silence -= n;
                m_next += n;
                frames += n;
                continue;
            }
            if (m_pos < m_count) {
                const std::int64_t n = std::min({m_count - m_pos, wanted - frames, m_limit - m_next});
                const auto from = static_cast<std::ptrdiff_t>(m_pos) * m_format.channels;
                std::copy_n(m_samples.begin() + from, static_cast<std::ptrdiff_t>(n) * m_format.channels,
                            out.begin() + static_cast<std::ptrdiff_t>(frames) * m_format.channels);
                m_pos += n;
                m_next += n;
                frames += n;
                continue;
            }
            if (m_ended || !DecodeNext())
                break;
        }
        if (frames == 0)
            Finish();
        return frames;
    }

private:
    // Decodes the next samples, or the silence that stands for samples lost
    // before them; false at the end of the stream. Called once all decoded
    // samples are delivered.
    bool DecodeNext()
    {
        m_pos = 0;
        m_count = 0;
        while (!m_ended) {
            float** pcm = nullptr;
            int link = 0;
            const long got = ov_read_float(&m_file, &pcm, kFramesPerRead, &link);
            if (got == OV_HOLE) {
                OnHole();
                continue;
            }
            const vorbis_info* info = got > 0 ? ov_info(&m_file, link) : nullptr;
            if (!info || info->channels != m_format.channels) {
                // The end, damage it cannot read past, or a chained stream of
                // another shape.
                if (got < 0 && got != OV_EOF)
                    m_stopped = true;
                m_ended = true;
                if (m_holding)
                    // The hole lay in the last page: what is missing up to
                    // the announced end was lost there.
                    Place(m_format.frames - m_next - m_count);
                break;
            }
            // Where these samples belong: the stream's position after them,
            // less their number.
            const ogg_int64_t after = ov_pcm_tell(&m_file);
            const std::int64_t expected = m_next + m_count;
            const std::int64_t first = after >= 0 ? after - got : expected;
            Append(pcm, got);
            if (!m_holding)
                return true;
            // After a hole the position goes on from the samples before it
            // until the end of the next intact page tells where the stream
            // stands: a jump there is what the hole cost. A page holds at most
            // 255 packets, and each read gives at most one.
            if (first > expected)
                Place(first - expected);
            else if (++m_heldReads > 256 || m_count > kMaxHeld)
                Place(0);
            if (!m_holding)
                return true;
        }
        return m_count > 0 || m_silence > 0;
    }

    void Append(float** pcm, long got)
    {
        const auto channels = static_cast<std::size_t>(m_format.channels);
        const auto count = static_cast<std::size_t>(got);
        const auto at = static_cast<std::size_t>(m_count) * channels;
        m_samples.resize(at + count * channels);
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t i = 0; i < count; ++i)
                m_samples[at + i * channels + c] = FloatTo16(pcm[c][i]);
        m_count += got;
    }

    // Ends the damaged place: lost frames of silence go before the samples
    // read since the hole.
    void Place(std::int64_t lost)
    {
        m_holding = false;
        m_silence = std::clamp<std::int64_t>(lost, 0, m_limit - m_next);
        m_damageSilent += m_silence;
        ReportDamage();
    }

    void OnHole()
    {
        m_damaged = true;
        if (!m_holding) {
            m_holding = true;
            m_damageStart = m_next + m_count;
        }
        m_heldReads = 0;
    }

    void Finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        if (m_next < m_format.frames) {
            ShowSampleFileCut(m_path.c_str(), m_next, m_format.frames);
            m_damaged = true;
        }
        else if (m_cut || m_stopped) {
            // The stream's length went with its end.
            ShowMessageF("Sample file cut off\n %s\nOnly %lld samples could be read.\n", m_path.c_str(),
                         static_cast<long long>(m_next));
            m_damaged = true;
        }
        if (m_places > kReportedPlaces)
            ShowMessageF("Decoding error in File %s\n%d further damaged places\n", m_path.c_str(),
                         m_places - kReportedPlaces);
    }

    void ReportDamage()
    {
        ++m_places;
        if (m_places > kReportedPlaces)
            return;
        const std::int64_t silent = std::exchange(m_damageSilent, 0);
        if (silent > 0)
            ShowMessageF("Decoding error in File %s\nat sample %s (hole in the stream): %s samples are silent\n",
                         m_path.c_str(), GroupDigits(m_damageStart).c_str(), GroupDigits(silent).c_str());
        else
            ShowMessageF("Decoding error in File %s\nat sample %s (hole in the stream)\n", m_path.c_str(),
                         GroupDigits(m_damageStart).c_str());
    }

    std::string m_path;
    OggVorbis_File m_file{};
    bool m_open = false;
    std::int64_t m_limit = 0; // never more frames than this
    std::int64_t m_next = 0;  // frames delivered
    std::vector<std::int16_t> m_samples;
    std::int64_t m_pos = 0;     // frames of m_samples delivered
    std::int64_t m_count = 0;   // frames in m_samples
    std::int64_t m_silence = 0; // frames of silence due before m_samples
    bool m_cut = false;         // the file lacks its last page
    bool m_stopped = false;     // damage the decoder could not read past
    bool m_ended = false;
    bool m_finished = false;
    bool m_holding = false; // samples after a hole wait for their position
    int m_heldReads = 0;
    std::int64_t m_damageStart = 0;
    std::int64_t m_damageSilent = 0; // samples of the damaged place delivered as silence
    int m_places = 0;
};

} // namespace

bool IsOggVorbisFile(const char* path)
{
    const int fd = OpenRegularForReading(path);
    if (fd < 0)
        return false;
    // The first page holds the identification header alone: "OggS", the
    // page header, its segment table and then "\x01vorbis".
    std::array<std::uint8_t, kPageHeaderSize + 255 + 7> head{};
    const ssize_t got = ::read(fd, head.data(), head.size());
    ::close(fd);
    if (got < static_cast<ssize_t>(kPageHeaderSize) || std::memcmp(head.data(), "OggS", 4) != 0)
        return false;
    const std::size_t packet = kPageHeaderSize + head[26];
    return static_cast<std::size_t>(got) >= packet + 7 && std::memcmp(head.data() + packet, "\x01vorbis", 7) == 0;
}

std::unique_ptr<SampleSource> OpenOggSource(const char* path, bool& refused)
{
    refused = false;
    std::error_code sizeError;
    const auto fileSize = std::filesystem::file_size(path, sizeError);
    if (sizeError)
        return nullptr;
    const int fd = OpenRegularForReading(path);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    auto source = std::make_unique<OggSource>(path);
    if (!source->Open(file, static_cast<std::int64_t>(fileSize)))
        return nullptr;
    if (source->Format().channels > kMaxTracks) {
        ShowMessage("Modus nicht implementiert");
        refused = true;
        return nullptr;
    }
    return source;
}

} // namespace twr
