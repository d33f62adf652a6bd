// twrtool settings: shows the settings as the program holds them after
// start-up, and changes them the way the program stores them at exit.
#include "Command.h"
#include "JsonPrinter.h"

#include "core/AppSettings.h"
#include "core/FontSettings.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/ShowMessage.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace twr;

namespace {

struct Assignment {
    std::string_view key;
    std::string_view value;
};

// Releases the globals on every way out, so sanitizer builds see no leak.
struct Globals {
    bool ok = InitGlobals();
    ~Globals() { ReleaseGlobals(); }
};

void PrintSettings()
{
    Json json = Json::object();
    for (std::span<const SettingKey> table : {FontSettingKeys(), AppSettingKeys()}) {
        for (const SettingKey& key : table)
            std::visit([&](const auto& value) { json[std::string(key.key)] = value; },
                       GetSetting(key, gSettings, gFont));
    }
    PrintJson(json);
}

// Every assignment is checked before anything is written: one bad key or
// value leaves TWR4.INI untouched.
bool Assign(const std::vector<Assignment>& assignments)
{
    bool ok = true;
    for (const Assignment& assignment : assignments) {
        const SettingKey* key = FindSettingKey(assignment.key);
        if (!key) {
            ShowMessage("Unknown setting \"" + std::string(assignment.key) + "\"");
            ok = false;
            continue;
        }
        if (auto refusal = AssignSetting(*key, assignment.value, gSettings, gFont)) {
            ShowMessage(*refusal);
            ok = false;
        }
    }
    return ok;
}

int RunSettings(const std::vector<std::string>& texts)
{
    std::vector<Assignment> assignments;
    for (const std::string& text : texts) {
        const std::size_t equals = text.find('=');
        assignments.push_back({std::string_view(text).substr(0, equals), std::string_view(text).substr(equals + 1)});
    }

    Globals globals;
    if (!globals.ok)
        return kExitFailure;
    ReadSettings();
    if (!assignments.empty()) {
        if (!Assign(assignments))
            return kExitFailure;
        if (!WriteSettings())
            return kExitFailure;
    }
    PrintSettings();
    return kExitSuccess;
}

// KEY=VALUE with a key before the equals sign. An empty text is the mark of
// a --set without any value and is refused after the parse.
std::string CheckAssignment(std::string& text)
{
    const std::size_t equals = text.find('=');
    if (text.empty() || (equals != std::string::npos && equals > 0))
        return {};
    return "\"" + text + "\" is not KEY=VALUE";
}

CommandAction DeclareSettings(CLI::App& app)
{
    auto assignments = std::make_shared<std::vector<std::string>>();
    app.add_option("--set", *assignments,
                   "assign the settings (key names ignore case) and save them before showing them")
        ->type_name("KEY=VALUE")
        ->expected(0, CLI::detail::expected_max_vector_size)
        ->check(CLI::Validator(CheckAssignment, ""));
    app.parse_complete_callback([assignments] {
        if (std::ranges::any_of(*assignments, [](const std::string& text) { return text.empty(); }))
            throw CLI::ValidationError("--set needs KEY=VALUE");
    });
    return [assignments] { return RunSettings(*assignments); };
}

const CommandRegistration kRegistration({"settings", "[--set KEY=VALUE...]",
                                         "show the settings of TWR4.INI as JSON; --set changes keys first",
                                         DeclareSettings});

} // namespace
