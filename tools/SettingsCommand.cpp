// twrtool settings: shows the settings as the program holds them after
// start-up, and changes them the way the program stores them at exit.
#include "Command.h"
#include "JsonPrinter.h"
#include "SettingAssignments.h"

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

namespace {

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

int RunSettings(const std::vector<std::string>& texts)
{
    Globals globals;
    if (!globals.ok)
        return kExitFailure;
    ReadSettings();
    // Every assignment is checked before anything is written: one bad key
    // or value leaves TWR4.INI untouched.
    if (!texts.empty()) {
        if (!AssignSettings(texts))
            return kExitFailure;
        if (!WriteSettings())
            return kExitFailure;
    }
    PrintSettings();
    return kExitSuccess;
}

CommandAction DeclareSettings(CLI::App& app)
{
    auto assignments = std::make_shared<std::vector<std::string>>();
    app.add_option("--set", *assignments,
                   "assign the settings (key names ignore case) and save them before showing them")
        ->type_name("KEY=VALUE")
        ->expected(0, CLI::detail::expected_max_vector_size)
        ->check(CLI::Validator(CheckAssignment, ""));
    app.parse_complete_callback([assignments] { RefuseEmptyAssignments(*assignments); });
    return [assignments] { return RunSettings(*assignments); };
}

const CommandRegistration kRegistration({"settings", "[--set KEY=VALUE...]",
                                         "show the settings of TWR4.INI as JSON; --set changes keys first",
                                         DeclareSettings});

} // namespace
