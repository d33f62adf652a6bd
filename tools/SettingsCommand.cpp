// twrtool settings: shows the settings as the program holds them after
// start-up, and changes them the way the program stores them at exit.
#include "Command.h"
#include "Json.h"

#include "core/AppSettings.h"
#include "core/FontSettings.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/ShowMessage.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage = "settings [--set KEY=VALUE...]  show the settings of TWR4.INI as JSON; "
                                    "--set changes keys first";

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
    JsonWriter json;
    json.BeginObject();
    for (std::span<const SettingKey> table : {FontSettingKeys(), AppSettingKeys()}) {
        for (const SettingKey& key : table) {
            json.Key(key.key);
            std::visit(
                [&](const auto& value) {
                    using Value = std::remove_cvref_t<decltype(value)>;
                    if constexpr (std::is_same_v<Value, std::string>)
                        json.String(value);
                    else
                        json.Number(value);
                },
                GetSetting(key, gSettings, gFont));
        }
    }
    json.EndObject();
    std::fputs(json.Text().c_str(), stdout);
}

enum class Parsed { Run, Help, Error };

// Parses "--set KEY=VALUE KEY=VALUE --set KEY=VALUE".
Parsed ParseArguments(std::span<char*> args, std::vector<Assignment>& assignments)
{
    bool setting = false;
    for (std::string_view arg : args) {
        if (arg == "--set") {
            setting = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::fprintf(stdout, "usage: twrtool %.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
            return Parsed::Help;
        }
        const auto equals = arg.find('=');
        if (!setting || arg.starts_with('-') || equals == std::string_view::npos || equals == 0) {
            ShowMessage("twrtool settings: unexpected argument \"" + std::string(arg) + "\"; usage: twrtool " +
                        std::string(kUsage));
            return Parsed::Error;
        }
        assignments.push_back({arg.substr(0, equals), arg.substr(equals + 1)});
    }
    if (setting && assignments.empty()) {
        ShowMessage("twrtool settings: --set needs KEY=VALUE");
        return Parsed::Error;
    }
    return Parsed::Run;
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

int RunSettings(std::span<char*> args)
{
    std::vector<Assignment> assignments;
    switch (ParseArguments(args, assignments)) {
    case Parsed::Help:
        return 0;
    case Parsed::Error:
        return kExitUsage;
    case Parsed::Run:
        break;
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
    return 0;
}

const CommandRegistration kRegistration({"settings", kUsage, RunSettings});

} // namespace
