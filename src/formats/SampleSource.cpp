/*
 * Reads a file's raw samples piece by piece as interleaved signed 16-bit values, for callers that
 * call Read until it returns 0 (all frames read) or -1 (a read failed). m_done counts frames
 * handed out against the format's frame count. In the sequential layout each track's samples lie
 * one after another from m_start, so every Read seeks once per track.
 */
#include "formats/SampleSource.h"

#include "core/ShowMessage.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <utility>

namespace twr {

namespace {

// 8-bit samples keep their 8-bit range and are not scaled: Signed8 0xFF gives -1, Unsigned8 0x00
// gives -128 and 0x80 gives 0, and Signed16LE bytes 0x34, 0x12 give 0x1234.
std::int16_t Decode(const std::uint8_t* p, SampleCoding coding)
{
    switch (coding) {
    case SampleCoding::Signed8:
        return static_cast<std::int8_t>(p[0]);
    case SampleCoding::Unsigned8:
        return static_cast<std::int16_t>(static_cast<std::int32_t>(p[0]) - 0x80);
    case SampleCoding::Signed16LE:
        return static_cast<std::int16_t>(p[0] | (p[1] << 8));
    }
    return 0;
}

} // namespace

void ShowSampleFileTooLong(const char* path, std::int64_t frames)
{
    ShowMessageF("Sample file too long\n %s\nOnly the first %ld of %lld samples are read.\n", path,
                 static_cast<long>(INT32_MAX), static_cast<long long>(frames));
}

void ShowSampleFileCut(const char* path, std::int64_t read, std::int64_t expected)
{
    ShowMessageF("Sample file cut off\n %s\nOnly %lld of %lld samples could be read.\n", path,
                 static_cast<long long>(read), static_cast<long long>(expected));
}

FileSampleSource::FileSampleSource(FileAccess file, std::string path, const SourceFormat& format, SampleCoding coding,
                                   ChannelLayout layout)
    : m_file(std::move(file)),
      m_path(std::move(path)),
      m_coding(coding),
      m_layout(format.channels == 1 ? ChannelLayout::Interleaved : layout),
      m_start(m_file.Position())
{
    m_format = format;
}

std::int64_t FileSampleSource::Read(std::span<std::int16_t> out)
{
    const auto channels = static_cast<std::size_t>(m_format.channels);
    const std::size_t width = m_coding == SampleCoding::Signed16LE ? 2 : 1;
    // The smaller of the frames left and the whole frames out can hold, so a span shorter than one
    // frame gives 0 as at the end.
    const auto frames =
        static_cast<std::size_t>(std::min<std::int64_t>(m_format.frames - m_done, std::int64_t(out.size() / channels)));
    if (frames == 0)
        return 0;
    if (m_layout == ChannelLayout::Interleaved && m_coding == SampleCoding::Signed16LE &&
        std::endian::native == std::endian::little) {
        // The file's words are the frames as they are: read them in place.
        const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(out.data()), frames * channels * 2);
        // A short read returns -1 and leaves m_done unchanged.
        if (m_file.ReadChecked(bytes, m_path.c_str()) != static_cast<std::int32_t>(bytes.size()))
            return -1;
        m_done += static_cast<std::int64_t>(frames);
        return static_cast<std::int64_t>(frames);
    }
    // The byte buffer is kept between calls and only resized.
    m_bytes.resize(frames * channels * width);
    if (m_layout == ChannelLayout::Interleaved) {
        if (m_file.ReadChecked(m_bytes, m_path.c_str()) != static_cast<std::int32_t>(m_bytes.size()))
            return -1;
        const std::uint8_t* p = m_bytes.data();
        for (std::size_t i = 0; i < frames * channels; ++i, p += width)
            out[i] = Decode(p, m_coding);
    }
    else {
        // Each track's piece lies at its own place in the file.
        const std::span<std::uint8_t> piece(m_bytes.data(), frames * width);
        for (std::size_t c = 0; c < channels; ++c) {
            // For example, with 2 tracks of 1000 one-byte frames and m_done at 256, track 1 is
            // read from m_start + 1256.
            const std::int64_t at =
                m_start + (static_cast<std::int64_t>(c) * m_format.frames + m_done) * static_cast<std::int64_t>(width);
            if (m_file.Seek(at, SeekFrom::Start) != at ||
                m_file.ReadChecked(piece, m_path.c_str()) != static_cast<std::int32_t>(piece.size()))
                return -1;
            const std::uint8_t* p = piece.data();
            for (std::size_t f = 0; f < frames; ++f, p += width)
                out[f * channels + c] = Decode(p, m_coding);
        }
    }
    m_done += static_cast<std::int64_t>(frames);
    return static_cast<std::int64_t>(frames);
}

} // namespace twr
