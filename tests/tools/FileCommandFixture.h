#pragma once

// Shared by the tests of twrtool's file commands: a scratch home with its
// own TWR4.INI naming the project directories, and hand-made WAV files.

#include "ToolRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace filetest {

// A 16-bit PCM WAV file of interleaved frames.
inline std::string WaveBytes(std::int32_t channels, std::int32_t rate, const std::vector<std::int16_t>& samples)
{
    std::string b;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](std::uint32_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    b += "RIFF";
    u32(36 + dataBytes);
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<std::uint32_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint32_t>(channels * 2));
    u16(16);
    b += "data";
    u32(dataBytes);
    for (std::int16_t s : samples)
        u16(static_cast<std::uint16_t>(s));
    return b;
}

class FileCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sub : {"home", "config", "ram", "hd", "vip"})
            std::filesystem::create_directories(scratch.Path() / sub);
        tooltest::WriteWholeFile(scratch.Path() / "config" / "TWR4.INI",
                                 "[Paths]\nRamDirectory=" + Dir("ram") + "\nHDDirectory=" + Dir("hd") +
                                     "\nVipDirectory=" + Dir("vip") + "\n");
    }
    std::string Dir(const char* sub) const { return (scratch.Path() / sub).string(); }
    std::string Path(const std::string& name) const { return (scratch.Path() / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        tooltest::WriteWholeFile(scratch.Path() / name, bytes);
        return Path(name);
    }
    tooltest::ToolResult Run(const std::vector<std::string>& args) const
    {
        return tooltest::RunTool(args, {{"HOME", Dir("home")}, {"XDG_CONFIG_HOME", Dir("config")}});
    }

    tooltest::ScratchDirectory scratch;
};

} // namespace filetest
