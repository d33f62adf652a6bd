#include "ToolRunner.h"

#include "dsp/Operations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The steps apply --help names after "the commands to run in order: ", one
// per comma, with the values they take.
std::vector<std::string> HelpSteps(const std::string& help)
{
    const std::string lead = "the commands to run in order: ";
    const std::size_t start = help.find(lead);
    if (start == std::string::npos)
        return {};
    const std::size_t end = help.find('\n', start);
    const std::string list = help.substr(start + lead.size(), end - start - lead.size());
    std::vector<std::string> steps;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t comma = list.find(", ", from);
        steps.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            break;
        from = comma + 2;
    }
    return steps;
}

TEST(ApplyStepList, HelpListsExactlyTheOperationTableAfterTheRangeStep)
{
    const tooltest::ToolResult r = tooltest::RunTool({"apply", "--help"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> expected{"range=S:E"};
    for (const twr::Operation& operation : twr::Operations())
        expected.push_back(operation.value.empty() ? std::string(operation.name)
                                                   : std::string(operation.name) + "=" + std::string(operation.value));
    EXPECT_EQ(HelpSteps(r.out), expected) << r.out;
}

TEST(ApplyStepList, EveryStepOfTheTableIsAcceptedAndNoOtherName)
{
    // A step with a value is refused without one, so each row is given the
    // value it takes; the run itself fails on the missing file, after the
    // steps were read.
    for (const twr::Operation& operation : twr::Operations()) {
        if (operation.name == "plugin")
            continue; // needs an installed plug-in: the plug-in command tests cover it
        const std::string word = operation.name == "resolution" ? "resolution=8"
                                 : operation.name == "loudness" ? "loudness=-23,peak=-1"
                                                                : std::string(operation.name);
        const tooltest::ToolResult r = tooltest::RunTool({"apply", "/nonexistent/in.wav", word});
        EXPECT_NE(r.exitCode, 2) << word << ": " << r.err;
    }
    const tooltest::ToolResult unknown = tooltest::RunTool({"apply", "/nonexistent/in.wav", "sharpen"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown or malformed step \"sharpen\""), std::string::npos) << unknown.err;
}

} // namespace
