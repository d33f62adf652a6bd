/*
 * Tests the `twrtool plugins` listing and `plugin=` steps in `apply`, using the test LV2 bundle
 * named by `TWR_TEST_LV2`. `RunWithBundle` puts that bundle in `LV2_PATH` ahead of /usr/lib/lv2
 * and points `HOME` and the config directory into the fixture's directories. `Samples` reads a
 * result back through the `samples` command. The listing test parses the JSON and finds the gain
 * plug-in by its URI. The apply test checks the processed samples, then checks that each malformed
 * step gives exit code 2 and its message.
 */
#include "FileCommandFixture.h"
#include "ToolRunner.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>

namespace {

using filetest::FileCommandTest;
using filetest::WaveBytes;
using testing::HasSubstr;

// twrtool plugins and apply plugin=... with the tests' own LV2 bundle.
class PluginCommandsTest : public FileCommandTest {
protected:
    tooltest::ToolResult RunWithBundle(const std::vector<std::string>& args) const
    {
        // When the variable is unset, `LV2_PATH` begins with an empty entry, so the tests' plug-in
        // is not found and the checks on it fail.
        const char* bundle = std::getenv("TWR_TEST_LV2");
        return tooltest::RunTool(args,
                                 {{"HOME", Dir("home")},
                                  {"XDG_CONFIG_HOME", Dir("config")},
                                  {"LV2_PATH", (bundle ? std::string(bundle) : std::string()) + ":/usr/lib/lv2"}});
    }
    // The exit code is not checked, so a failing command yields an empty vector rather than an
    // error.
    std::vector<int> Samples(const std::string& path) const
    {
        const tooltest::ToolResult r = Run({"samples", path, "--track", "0"});
        std::vector<int> values;
        std::istringstream lines(r.out);
        // Reads whitespace-separated integers until the first value that is not one, or the end of
        // the output.
        for (int v = 0; lines >> v;)
            values.push_back(v);
        return values;
    }
};

TEST_F(PluginCommandsTest, PluginsListsTheBundleWithControlsAndLabels)
{
    ASSERT_NE(std::getenv("TWR_TEST_LV2"), nullptr);
    const tooltest::ToolResult r = RunWithBundle({"plugins"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto list = nlohmann::json::parse(r.out);
    // Other installed plug-ins may be listed too, in any order, so the entry is looked up by URI
    // rather than by position.
    const auto at =
        std::find_if(list.begin(), list.end(), [](const auto& p) { return p["uri"] == "urn:tonewright:test:gain"; });
    ASSERT_NE(at, list.end());
    const auto& gain = *at;
    EXPECT_EQ(gain["name"], "Test Gain");
    EXPECT_EQ(gain["class"], "Amplifier");
    EXPECT_EQ(gain["audioIn"], 1);
    EXPECT_EQ(gain["audioOut"], 1);
    EXPECT_EQ(gain["latency"], true);
    // Only the first control's full description and the third control's labels are compared.
    ASSERT_EQ(gain["controls"].size(), 3U);
    EXPECT_EQ(gain["controls"][0],
              nlohmann::json::parse(R"({"symbol":"gain","name":"Gain","min":0.0,"max":2.0,"default":1.0})"));
    EXPECT_EQ(gain["controls"][2]["labels"],
              nlohmann::json::parse(R"([{"value":0.0,"label":"Normal"},{"value":1.0,"label":"Inverted"}])"));
}

TEST_F(PluginCommandsTest, ApplyRunsAPluginStepAndRefusesUnknownNames)
{
    const std::string wav = Write("s.wav", WaveBytes(1, 8000, {100, -201, 300, -401, 500, -600}));
    const std::string out = Dir("out.wav");
    const tooltest::ToolResult r =
        RunWithBundle({"apply", wav, "range=1:5", "plugin=urn:tonewright:test:gain,gain=0.5,delay=3", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // `range=1:5` covers indices 1 to 4: 300 becomes 150, -201 halves to -100.5 and comes out
    // -101, and 100 and -600 outside the range stay; the delay control shifts nothing in the
    // output.
    EXPECT_EQ(Samples(out), (std::vector<int>{100, -101, 150, -201, 250, -600}));

    // Each step is run without `--out` and must fail with exit code 2 before anything is written.
    const std::pair<std::string, std::string> refusals[] = {
        {"plugin=urn:nowhere", "the LV2 plug-in \"urn:nowhere\" is not installed"},
        {"plugin=urn:tonewright:test:gain,volume=1", "has no control \"volume\""},
        {"plugin=urn:tonewright:test:gain,gain=3", "The value 3 of \"gain\" lies outside 0..2"},
        {"plugin=urn:tonewright:test:gain,gain", "malformed control setting \"gain\""},
    };
    for (const auto& [step, message] : refusals) {
        const tooltest::ToolResult refused = RunWithBundle({"apply", wav, step});
        EXPECT_EQ(refused.exitCode, 2) << step;
        EXPECT_THAT(refused.err, HasSubstr(message));
    }
}

} // namespace
