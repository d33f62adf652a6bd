/*
 * Handles --set KEY=VALUE in three steps. A validator checks each value during the parse, and a
 * parse-complete callback refuses a --set that came without a value. AssignSettingsForRun later
 * looks each key up and assigns it to the settings of the run, reporting unknown keys and refused
 * values.
 */
#include "SettingAssignments.h"

#include "core/AppSettings.h"
#include "core/FontSettings.h"
#include "core/SettingKeys.h"
#include "core/ShowMessage.h"

#include <algorithm>
#include <memory>
#include <string_view>

using namespace twr;

namespace {

// KEY=VALUE with a key before the equals sign. An empty text is the mark of
// a --set without any value and is refused after the parse.
std::string CheckAssignment(std::string& text)
{
    const std::size_t equals = text.find('=');
    // An empty string passes here so that the parse-complete callback can refuse it. "a=" is
    // accepted with an empty value, while "=x" and "a" are refused.
    if (text.empty() || (equals != std::string::npos && equals > 0))
        return {};
    return "\"" + text + "\" is not KEY=VALUE";
}

} // namespace

void DeclareSettingAssignments(CLI::App& app, std::vector<std::string>& assignments, const std::string& help)
{
    app.add_option("--set", assignments, help)
        ->type_name("KEY=VALUE")
        ->expected(0, CLI::detail::expected_max_vector_size)
        ->check(CLI::Validator(CheckAssignment, ""));
    // The callback keeps a reference to assignments, which must therefore live until the parse
    // completes.
    app.parse_complete_callback([&assignments] { RefuseEmptyAssignments(assignments); });
}

void RefuseEmptyAssignments(const std::vector<std::string>& assignments)
{
    if (std::ranges::any_of(assignments, [](const std::string& text) { return text.empty(); }))
        throw CLI::ValidationError("--set needs KEY=VALUE");
}

bool AssignSettingsForRun(const std::vector<std::string>& assignments)
{
    bool ok = true;
    // Each assignment is tried even after a failure, so a single run reports every bad key and
    // value.
    for (const std::string& text : assignments) {
        const std::size_t equals = text.find('=');
        const std::string_view key = std::string_view(text).substr(0, equals);
        // Without an equals sign, the whole text is the key and the value is empty.
        const std::string_view value =
            equals == std::string::npos ? std::string_view() : std::string_view(text).substr(equals + 1);
        const SettingKey* found = FindSettingKey(key);
        if (!found) {
            ShowMessage("Unknown setting \"" + std::string(key) + "\"");
            ok = false;
            continue;
        }
        if (auto refusal = AssignSetting(*found, value, gSettings, gFont)) {
            ShowMessage(*refusal);
            ok = false;
        }
    }
    return ok;
}
