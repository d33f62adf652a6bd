#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace twr {

// Explicit byte-order encoding of the numbers in project and sample files.
// Native files and RIFF are little-endian; IFF is big-endian. Callers pass a
// span at least as long as the value; offsets are bytes from its start.

inline std::uint16_t GetU16LE(std::span<const std::uint8_t> b, std::size_t at = 0)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::int16_t GetI16LE(std::span<const std::uint8_t> b, std::size_t at = 0)
{
    return static_cast<std::int16_t>(GetU16LE(b, at));
}

inline std::uint32_t GetU32LE(std::span<const std::uint8_t> b, std::size_t at = 0)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline std::int32_t GetI32LE(std::span<const std::uint8_t> b, std::size_t at = 0)
{
    return static_cast<std::int32_t>(GetU32LE(b, at));
}

inline std::uint32_t GetU32BE(std::span<const std::uint8_t> b, std::size_t at = 0)
{
    return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
           (static_cast<std::uint32_t>(b[at + 2]) << 8) | static_cast<std::uint32_t>(b[at + 3]);
}

inline float GetF32LE(std::span<const std::uint8_t> b, std::size_t at = 0)
{
    const std::uint32_t bits = GetU32LE(b, at);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline double GetF64LE(std::span<const std::uint8_t> b, std::size_t at = 0)
{
    const std::uint64_t bits =
        static_cast<std::uint64_t>(GetU32LE(b, at)) | (static_cast<std::uint64_t>(GetU32LE(b, at + 4)) << 32);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void PutU16LE(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutI16LE(std::span<std::uint8_t> b, std::size_t at, std::int16_t v)
{
    PutU16LE(b, at, static_cast<std::uint16_t>(v));
}

inline void PutU32LE(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    b[at + 2] = static_cast<std::uint8_t>(v >> 16);
    b[at + 3] = static_cast<std::uint8_t>(v >> 24);
}

inline void PutI32LE(std::span<std::uint8_t> b, std::size_t at, std::int32_t v)
{
    PutU32LE(b, at, static_cast<std::uint32_t>(v));
}

inline void PutF32LE(std::span<std::uint8_t> b, std::size_t at, float v)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32LE(b, at, bits);
}

inline void PutF64LE(std::span<std::uint8_t> b, std::size_t at, double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32LE(b, at, static_cast<std::uint32_t>(bits));
    PutU32LE(b, at + 4, static_cast<std::uint32_t>(bits >> 32));
}

// A 4-byte tag of the files (no terminator) compared as exact bytes.
inline bool TagIs(std::span<const std::uint8_t> b, const char (&tag)[5], std::size_t at = 0)
{
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

// Copies a NUL-terminated text of a fixed-width file field into dest
// (always terminated, at most destSize - 1 characters).
inline void GetFixedText(std::span<const std::uint8_t> b, std::size_t at, std::size_t width, char* dest,
                         std::size_t destSize)
{
    std::size_t n = 0;
    while (n < width && n + 1 < destSize && b[at + n] != 0) {
        dest[n] = static_cast<char>(b[at + n]);
        ++n;
    }
    dest[n] = '\0';
}

// Writes text into a fixed-width field, cut to width - 1 characters, the rest zero.
inline void PutFixedText(std::span<std::uint8_t> b, std::size_t at, std::size_t width, const char* text)
{
    std::size_t n = 0;
    while (text && n + 1 < width && text[n] != 0) {
        b[at + n] = static_cast<std::uint8_t>(text[n]);
        ++n;
    }
    for (; n < width; ++n)
        b[at + n] = 0;
}

} // namespace twr
