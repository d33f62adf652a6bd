#pragma once

// Shared helpers of the file format tests: a byte builder for hand-made
// files, WAV and 8SVX makers, and a fixture whose settings point the
// project directories into its temporary directory.

#include "TestSupport.h"

#include "core/AppSettings.h"
#include "core/PlayListEntry.h"
#include "edit/SamplePrimitives.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace twr;

namespace fmttest {

using twrtest::Samples;

// Little- and big-endian bytes, appended in order.
class Bytes {
public:
    Bytes& Tag(const char* tag) { return Text(tag, 4); }
    Bytes& Text(const char* text, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            m_bytes.push_back(i < std::strlen(text) ? static_cast<std::uint8_t>(text[i]) : 0);
        return *this;
    }
    Bytes& U8(std::uint8_t v)
    {
        m_bytes.push_back(v);
        return *this;
    }
    Bytes& I16(std::int32_t v)
    {
        U8(static_cast<std::uint8_t>(v));
        return U8(static_cast<std::uint8_t>(v >> 8));
    }
    Bytes& I32(std::int64_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& U32BE(std::uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            U8(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& F32(float v)
    {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return I32(b);
    }
    Bytes& F64(double v)
    {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        I32(static_cast<std::uint32_t>(b));
        return I32(static_cast<std::uint32_t>(b >> 32));
    }
    Bytes& Zeros(std::size_t n)
    {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    Bytes& Append(const std::vector<std::uint8_t>& more)
    {
        m_bytes.insert(m_bytes.end(), more.begin(), more.end());
        return *this;
    }
    Bytes& Fill(std::size_t n, std::uint8_t v)
    {
        m_bytes.insert(m_bytes.end(), n, v);
        return *this;
    }

    const std::vector<std::uint8_t>& Data() const { return m_bytes; }
    std::size_t Size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// A RIFF WAVE file: format chunk (16 bytes, or 40 for the extensible tag)
// and a data chunk holding data as given.
inline Bytes Wave(std::int32_t tag, std::int32_t channels, std::int32_t rate, std::int32_t bits,
                  const std::vector<std::uint8_t>& data, std::int32_t subFormat = 1)
{
    const bool extensible = tag == 0xFFFE;
    const std::uint32_t fmtSize = extensible ? 40 : 16;
    const std::int32_t align = channels * ((bits + 7) / 8);
    Bytes b;
    b.Tag("RIFF").I32(4 + 8 + fmtSize + 8 + data.size() + (data.size() & 1)).Tag("WAVE");
    b.Tag("fmt ").I32(fmtSize).I16(tag).I16(channels).I32(rate).I32(rate * align).I16(align).I16(bits);
    if (extensible) {
        // cbSize, valid bits, channel mask, then the sub-format GUID
        // xxxx0000-0000-0010-8000-00AA00389B71.
        b.I16(22).I16(bits).I32(0).I16(subFormat).Zeros(2).I16(0).I16(0x10);
        for (std::uint8_t v : {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
            b.U8(v);
    }
    b.Tag("data").I32(static_cast<std::int64_t>(data.size())).Append(data);
    if (data.size() & 1)
        b.U8(0);
    return b;
}

// An IFF 8SVX file: voice header (one-shot, repeat, rate), an optional
// CHAN chunk with the given value, and the body.
inline Bytes Svx(std::uint32_t oneShot, std::uint32_t repeat, const std::vector<std::uint8_t>& body,
                 std::uint32_t chan = 0, std::uint16_t rate = 0)
{
    Bytes inner;
    inner.Tag("8SVX").Tag("VHDR").U32BE(20).U32BE(oneShot).U32BE(repeat).U32BE(0);
    inner.U8(static_cast<std::uint8_t>(rate >> 8)).U8(static_cast<std::uint8_t>(rate)).U8(1).U8(0).U32BE(0x10000);
    inner.Tag("NAME").U32BE(3).Text("abc", 3).U8(0);
    if (chan)
        inner.Tag("CHAN").U32BE(4).U32BE(chan);
    inner.Tag("BODY").U32BE(static_cast<std::uint32_t>(body.size())).Append(body);
    Bytes b;
    b.Tag("FORM").U32BE(static_cast<std::uint32_t>(inner.Size())).Append(inner.Data());
    return b;
}

inline std::vector<std::uint8_t> Words(const Samples& values)
{
    Bytes b;
    for (std::int32_t v : values)
        b.I16(v);
    return b.Data();
}

// The fixture: global lists, message collection, leak checks, and the RAM,
// HD, virtual and import directories of the settings inside the temporary
// directory. Every project left on the lists is freed at the end.
class FormatTest : public twrtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_savedSettings = gSettings;
        for (const char* sub : {"ram", "hd", "vip", "import"})
            std::filesystem::create_directories(std::filesystem::path(TempPath()) / sub);
        CopyToField(gSettings.ramDirectory, TempPath() + "/ram");
        CopyToField(gSettings.hdDirectory, TempPath() + "/hd");
        CopyToField(gSettings.vipDirectory, TempPath() + "/vip");
        CopyToField(gSettings.importDirectory, TempPath() + "/import");
    }
    void TearDown() override
    {
        FreeAllProjects();
        gSettings = m_savedSettings;
        EngineTest::TearDown();
    }

    static void FreeAllProjects()
    {
        for (Project* p : Nodes<Project>(gSystemLists->virtualProjects))
            FreeProject(p);
        for (Project* p : Nodes<Project>(gSystemLists->physicalProjects))
            FreeProject(p);
    }
    static std::int32_t ProjectsOnLists()
    {
        return gSystemLists->physicalProjectCount + gSystemLists->virtualProjectCount;
    }

    std::string PathOf(const std::string& name) const { return (std::filesystem::path(TempPath()) / name).string(); }
    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const std::string path = PathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string WriteFile(const std::string& name, const Bytes& bytes) const { return WriteFile(name, bytes.Data()); }
    static std::vector<std::uint8_t> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    AppSettings m_savedSettings{};
};

} // namespace fmttest
