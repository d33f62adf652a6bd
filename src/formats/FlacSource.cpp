/*
 * Decodes a native FLAC file through libFLAC's callbacks into interleaved 8- or 16-bit samples for
 * a SampleSource. Open hands the FILE to the decoder, and reading the metadata fills the format.
 * SetLimit must then run before Read: until it does, m_limit is 0 and OnFrame drops every frame.
 * Read drains the pieces that OnFrame queues and refills them through DecodeNext. OnError opens a
 * damaged place and OnFrame closes and reports it. The first empty Read calls Finish, which
 * reports a cut-off stream and how many places went unreported.
 */
#include "formats/FlacSource.h"

#include "core/ShowMessage.h"
#include "core/Text.h"
#include "formats/FileAccess.h"
#include "project/Project.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace twr {

namespace {

// Damaged places reported one by one; any further ones are counted.
constexpr int kReportedPlaces = 5;

// Deleting the decoder also finishes it, and that closes the FILE given to
// FLAC__stream_decoder_init_FILE.
struct DecoderDelete {
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};
using DecoderPtr = std::unique_ptr<FLAC__StreamDecoder, DecoderDelete>;

// Unknown statuses fall to a general text.
const char* ErrorText(FLAC__StreamDecoderErrorStatus status)
{
    switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
        return "lost sync";
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
        return "bad frame header";
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
        return "frame checksum wrong";
    case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
        return "stream cannot be parsed";
    default:
        return "damaged data";
    }
}

// The decoder's callbacks get this object's address as client data, so it is not copied.
class FlacSource final : public SampleSource {
public:
    explicit FlacSource(std::string path) : m_path(std::move(path)) {}
    ~FlacSource() override = default;
    FlacSource(const FlacSource&) = delete;
    FlacSource& operator=(const FlacSource&) = delete;

    // Reads the stream's header; false when libFLAC cannot.
    bool Open(std::FILE* file)
    {
        // No decoder took the file yet, so it is closed here.
        m_decoder.reset(FLAC__stream_decoder_new());
        if (!m_decoder) {
            std::fclose(file);
            return false;
        }
        // Damage shows per frame through the error callback; the whole-stream checksum is not
        // verified.
        FLAC__stream_decoder_set_md5_checking(m_decoder.get(), false);
        // The decoder owns the file from here on, also when it fails.
        if (FLAC__stream_decoder_init_FILE(m_decoder.get(), file, &WriteCallback, &MetadataCallback, &ErrorCallback,
                                           this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return false;
        // A STREAMINFO with zero rate or channels fails here, which keeps SetLimit and Read from
        // dividing by zero channels.
        return FLAC__stream_decoder_process_until_end_of_metadata(m_decoder.get()) && m_haveInfo;
    }

    // Sample positions have 32 bits; a stream without a length is held to
    // what a file of its size can plausibly carry.
    void SetLimit(std::int64_t fileSize)
    {
        constexpr std::int64_t kMaxSamplesPerByte = 1024;
        // Example: 1000 bytes in stereo gives (1,024,000 + 65,536) / 2 = 544,768 frames; a size of
        // 0 still allows 65,536 / channels.
        const std::int64_t plausible = (fileSize * kMaxSamplesPerByte + (1 << 16)) / m_format.channels;
        m_limit = std::min<std::int64_t>(m_total > 0 ? m_total : plausible, INT32_MAX);
        // The frame count stays 0 for an unknown length, so Finish never reports such a stream as
        // cut off.
        m_format.frames = std::min<std::int64_t>(m_total > 0 ? m_total : 0, INT32_MAX);
        if (m_total > INT32_MAX)
            ShowSampleFileTooLong(m_path.c_str(), m_total);
    }

    // Only whole frames are filled: out.size() / channels; leftover samples of out are not
    // touched. A return of 0 means the end.
    std::int64_t Read(std::span<std::int16_t> out) override
    {
        const auto channels = static_cast<std::size_t>(m_format.channels);
        const std::size_t wanted = out.size() / channels;
        std::size_t frames = 0;
        while (frames < wanted) {
            if (m_pieces.empty()) {
                if (m_ended || !DecodeNext())
                    break;
                continue;
            }
            Piece& piece = m_pieces.front();
            if (piece.silence > 0) {
                // Example: 300 frames of silence with room for 100 writes 100 zero frames and
                // leaves 200 for the next call.
                const auto n = static_cast<std::size_t>(
                    std::min<std::int64_t>(piece.silence, static_cast<std::int64_t>(wanted - frames)));
                std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(frames * channels),
                            static_cast<std::ptrdiff_t>(n * channels), std::int16_t{0});
                piece.silence -= static_cast<std::int64_t>(n);
                frames += n;
                continue;
            }
            // pos counts samples, n counts frames.
            const std::size_t n = std::min((piece.samples.size() - piece.pos) / channels, wanted - frames);
            std::copy_n(piece.samples.begin() + static_cast<std::ptrdiff_t>(piece.pos),
                        static_cast<std::ptrdiff_t>(n * channels),
                        out.begin() + static_cast<std::ptrdiff_t>(frames * channels));
            piece.pos += n * channels;
            frames += n;
            if (piece.pos == piece.samples.size())
                m_pieces.pop_front();
        }
        if (frames == 0)
            Finish();
        return static_cast<std::int64_t>(frames);
    }

private:
    // Decoded frames waiting to be read, each behind the silence that stands
    // for frames lost before it. (After damage libFLAC may decode several
    // frames in one step.)
    struct Piece {
        // Frames of silence delivered before samples; samples is interleaved, and pos is the index
        // of the next sample to read.
        std::int64_t silence = 0;
        std::vector<std::int16_t> samples;
        std::size_t pos = 0;
    };

    // Decodes until at least one frame waits; false at the end of the stream.
    bool DecodeNext()
    {
        // One step may queue nothing (metadata, or a frame OnFrame drops), so decoding goes on
        // until a piece waits. A failed step, the end of the stream or an abort ends it for good.
        while (m_pieces.empty() && !m_ended) {
            const bool going = FLAC__stream_decoder_process_single(m_decoder.get()) != 0;
            const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(m_decoder.get());
            if (!going || state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
                m_ended = true;
        }
        return !m_pieces.empty();
    }

    void Finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        // A place still open at the end has no later frame to close it, so it is reported here.
        if (m_next < m_format.frames) {
            ShowSampleFileCut(m_path.c_str(), m_next, m_format.frames);
            m_damaged = true;
        }
        else if (m_inDamage) {
            ReportDamage();
        }
        if (m_places > kReportedPlaces)
            ShowMessageF("Decoding error in File %s\n%d further damaged places\n", m_path.c_str(),
                         m_places - kReportedPlaces);
    }

    // Closes the current place and counts every place; only the first kReportedPlaces get a
    // message.
    void ReportDamage()
    {
        m_inDamage = false;
        ++m_places;
        if (m_places > kReportedPlaces)
            return;
        const std::int64_t silent = std::exchange(m_damageSilent, 0);
        if (silent > 0)
            ShowMessageF("Decoding error in File %s\nat sample %s (%s): %s samples are silent\n", m_path.c_str(),
                         GroupDigits(m_damageStart).c_str(), m_damageText, GroupDigits(silent).c_str());
        else
            ShowMessageF("Decoding error in File %s\nat sample %s (%s)\n", m_path.c_str(),
                         GroupDigits(m_damageStart).c_str(), m_damageText);
    }

    // Errors in a row belong to one place; its start and text come from the first.
    void OnError(FLAC__StreamDecoderErrorStatus status)
    {
        m_damaged = true;
        if (status == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH)
            m_silentFrame = true;
        if (!m_inDamage) {
            m_inDamage = true;
            m_damageStart = m_next;
            m_damageText = ErrorText(status);
        }
    }

    FLAC__StreamDecoderWriteStatus OnFrame(const FLAC__Frame* frame, const FLAC__int32* const buffer[])
    {
        const FLAC__FrameHeader& header = frame->header;
        // In a stream with fixed block size the header holds a frame number. Example: frame 10
        // with 4096-sample blocks starts at 40,960.
        const std::int64_t first = header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                                       ? static_cast<std::int64_t>(header.number.sample_number)
                                       : static_cast<std::int64_t>(header.number.frame_number) * header.blocksize;
        const bool silent = std::exchange(m_silentFrame, false);
        if (static_cast<std::int32_t>(header.channels) != m_format.channels || first >= m_limit) {
            // A frame that does not belong to this stream, or lies behind its end.
            m_damaged = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        // Frames lost before this one belong to the damaged place.
        if (m_inDamage && first > m_next)
            m_damageSilent += first - m_next;
        // A frame decoded cleanly closes the place. A checksum frame is silence and keeps it open;
        // its length is added below.
        if (m_inDamage && !silent)
            ReportDamage();
        // The last frame is cut at the limit.
        const std::int64_t end = std::min<std::int64_t>(first + header.blocksize, m_limit);
        // Frames lost before this one become silence, so that it keeps its place.
        Piece piece;
        if (first > m_next)
            piece.silence = first - m_next;
        // A frame that overlaps what was queued is trimmed by skip samples per channel. One lying
        // wholly behind m_next queues nothing.
        const std::int64_t from = std::max(first, m_next);
        if (from >= end)
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        const auto channels = static_cast<std::size_t>(m_format.channels);
        const auto count = static_cast<std::size_t>(end - from);
        piece.samples.resize(count * channels);
        const auto skip = static_cast<std::size_t>(from - first);
        const int bits = static_cast<int>(header.bits_per_sample);
        // libFLAC gives one buffer per channel; here they are interleaved.
        for (std::size_t c = 0; c < channels; ++c) {
            const FLAC__int32* in = buffer[c] + skip;
            for (std::size_t i = 0; i < count; ++i)
                piece.samples[i * channels + c] = Convert(in[i], bits);
        }
        if (m_inDamage && silent)
            m_damageSilent += static_cast<std::int64_t>(count);
        m_pieces.push_back(std::move(piece));
        m_next = end;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    std::int16_t Convert(FLAC__int32 value, int bits) const
    {
        if (m_format.bits == 8)
            return static_cast<std::int16_t>(bits >= 8 ? value >> (bits - 8) : value * (1 << (8 - bits)));
        // The value is left-justified in 32 bits before RoundTo16. Example: a 24-bit sample is
        // shifted left by 8.
        return RoundTo16(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << (32 - bits)));
    }

    void OnMetadata(const FLAC__StreamMetadata* metadata)
    {
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
        m_format.channels = static_cast<std::int32_t>(info.channels);
        // Any stream wider than 8 bits is delivered as 16 bits; Convert follows this choice.
        m_format.bits = info.bits_per_sample <= 8 ? 8 : 16;
        m_format.sampleRate = static_cast<std::int32_t>(info.sample_rate);
        // In STREAMINFO a total of 0 means the length is unknown.
        m_total = static_cast<std::int64_t>(info.total_samples);
        m_haveInfo = info.sample_rate > 0 && info.channels > 0;
    }

    // The static trampolines turn the client pointer given at init back into this object.
    static FLAC__StreamDecoderWriteStatus WriteCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                        const FLAC__int32* const buffer[], void* client)
    {
        return static_cast<FlacSource*>(client)->OnFrame(frame, buffer);
    }

    static void MetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
    {
        static_cast<FlacSource*>(client)->OnMetadata(metadata);
    }

    static void ErrorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client)
    {
        static_cast<FlacSource*>(client)->OnError(status);
    }

    std::string m_path;
    DecoderPtr m_decoder;
    // Only true when STREAMINFO arrived with nonzero rate and channels.
    bool m_haveInfo = false;
    std::int64_t m_total = 0; // samples per channel the header announces; 0: unknown
    std::int64_t m_limit = 0; // never more frames than this
    std::int64_t m_next = 0;  // position of the next frame expected
    std::deque<Piece> m_pieces;
    // Set once decoding stops; no later read decodes again.
    bool m_ended = false;
    // Makes Finish's reports happen once.
    bool m_finished = false;
    bool m_silentFrame = false; // the next frame is the silence of a bad checksum
    // True from the first error of a place until a clean frame or Finish reports it.
    bool m_inDamage = false;
    std::int64_t m_damageStart = 0;
    std::int64_t m_damageSilent = 0; // samples of the damaged place delivered as silence
    const char* m_damageText = "";
    // Counts every damaged place, also the unreported ones.
    int m_places = 0;
};

} // namespace

// A file shorter than 10 bytes, or one that cannot be opened, is not FLAC.
bool IsFlacFile(const char* path)
{
    const int fd = OpenRegularForReading(path);
    if (fd < 0)
        return false;
    std::array<std::uint8_t, 10> head{};
    bool flac = false;
    if (::read(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size())) {
        off_t at = 0;
        if (std::memcmp(head.data(), "ID3", 3) == 0) {
            // ID3v2: a 10-byte header and a size of four 7-bit bytes.
            at = 10 + ((head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 | (head[9] & 0x7F));
            // Flag bit 0x10 marks a 10-byte footer behind the tag.
            if ((head[5] & 0x10) != 0)
                at += 10; // footer
        }
        flac = ::pread(fd, head.data(), 4, at) == 4 && std::memcmp(head.data(), "fLaC", 4) == 0;
    }
    ::close(fd);
    return flac;
}

// refused is set only for too many channels. Every other null return comes without a message from
// here.
std::unique_ptr<SampleSource> OpenFlacSource(const char* path, bool& refused)
{
    refused = false;
    const int fd = OpenRegularForReading(path);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    auto source = std::make_unique<FlacSource>(path);
    // From Open on, the FILE belongs to the decoder, so the source's destruction closes it.
    if (!source->Open(file))
        return nullptr;
    // Tracks are limited to kMaxTracks, so a stream with more channels is refused after its
    // message.
    if (source->Format().channels > kMaxTracks) {
        ShowMessage("Modus nicht implementiert");
        refused = true;
        return nullptr;
    }
    std::error_code sizeError;
    const auto fileSize = std::filesystem::file_size(path, sizeError);
    // When the size cannot be read, 0 is passed, and a stream without a length is limited to the
    // 65,536 / channels allowance.
    source->SetLimit(sizeError ? 0 : static_cast<std::int64_t>(fileSize));
    return source;
}

} // namespace twr
