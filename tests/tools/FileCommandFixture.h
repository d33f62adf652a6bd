/*
 * Sets up a private scratch home for each twrtool file-command test and builds hand-made input
 * files. SetUp creates home, config, ram, hd and vip folders and writes config/TWR4.INI naming the
 * last three; Run starts the tool with HOME and XDG_CONFIG_HOME pointing into that scratch, so the
 * tool reads this INI instead of the user's. Path and Write give absolute scratch paths, and
 * WaveBytes and OneObjectVipBytes supply the bytes that tests write there.
 */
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
    // Both lambdas append the value little-endian, low byte first.
    std::string b;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint32_t v) {
        for (int i = 0; i < 2; ++i)
            b.push_back(static_cast<char>(v >> (8 * i)));
    };
    // The size counts every sample of every channel, two bytes each; the vector is not checked for
    // being a whole number of frames.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    b += "RIFF";
    // The RIFF size is 36 plus the data: 4 bytes of "WAVE", 8 + 16 for the fmt chunk and 8 for the
    // data header.
    u32(36 + dataBytes);
    b += "WAVEfmt ";
    u32(16);
    // Format tag 1 is integer PCM.
    u16(1);
    u16(static_cast<std::uint32_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    // The byte rate is rate * channels * 2, e.g. 44100 * 2 * 2 = 176400 for 16-bit stereo.
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint32_t>(channels * 2));
    u16(16);
    b += "data";
    u32(dataBytes);
    // The cast to uint16 keeps the two's-complement bits, so -1 is written as FF FF.
    for (std::int16_t s : samples)
        u16(static_cast<std::uint16_t>(s));
    return b;
}

// A virtual project file of one track, length 1000 and 44100 Hz with one
// object "Hook" at 600 ... 800 that plays samples 100 ... 300 of track 0 of
// loop.rap (found in the RAM directory).
inline std::string OneObjectVipBytes()
{
    std::string vip = "VORNPLAY";
    // The file is purely positional, so the order and width of every write below must stay as they
    // are for the reader to find its fields.
    auto i32 = [&](std::int64_t v) {
        for (int i = 0; i < 4; ++i)
            vip.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto i16 = [&](std::int32_t v) {
        for (int i = 0; i < 2; ++i)
            vip.push_back(static_cast<char>(v >> (8 * i)));
    };
    // Text fields take a fixed width: shorter strings are padded with NUL bytes, and longer ones
    // are cut.
    auto text = [&](const std::string& s, std::size_t width) {
        std::string f = s;
        f.resize(width, '\0');
        vip += f;
    };
    // InfoCommandTest reads some of these values back (hotspot 5, fade-in 10, volume 40000, group
    // 2, previous group 1, colour 255, background 16777215).
    i32(1);
    i32(1000);
    i32(1);
    i32(100);
    i32(300);
    i32(600);
    i32(800);
    i16(0);
    i32(5);
    i32(1);
    i32(0x0000FF);
    i16(2);
    i16(1);
    i32(0xFFFFFF);
    i32(10);
    i32(20);
    i32(40000);
    i16(0);
    text("Hook", 160);
    text("loop.rap", 130);
    i32(44100);
    i32(0);
    i32(0);
    i32(0);
    vip += std::string(348, '\0');
    return vip;
}

class FileCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new fixture and so its own scratch; the folders must exist before the
        // INI points the tool at them.
        for (const char* sub : {"home", "config", "ram", "hd", "vip"})
            std::filesystem::create_directories(scratch.Path() / sub);
        tooltest::WriteWholeFile(scratch.Path() / "config" / "TWR4.INI", "[Paths]\nRamDirectory=" + Dir("ram") +
                                                                             "\nHDDirectory=" + Dir("hd") +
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
        // Only these two variables are set for the tool, which ties it to the scratch home and its
        // INI.
        return tooltest::RunTool(args, {{"HOME", Dir("home")}, {"XDG_CONFIG_HOME", Dir("config")}});
    }

    // The tool's output files and the INI all live under this scratch directory.
    tooltest::ScratchDirectory scratch;
};

} // namespace filetest
