#include "SettingAssignments.h"

#include "core/AppSettings.h"
#include "core/FontSettings.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/ShowMessage.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string_view>

std::string CheckAssignment(std::string& text)
{
    const std::size_t equals = text.find('=');
    if (text.empty() || (equals != std::string::npos && equals > 0))
        return {};
    return "\"" + text + "\" is not KEY=VALUE";
}

void RefuseEmptyAssignments(const std::vector<std::string>& texts)
{
    if (std::ranges::any_of(texts, [](const std::string& text) { return text.empty(); }))
        throw CLI::ValidationError("--set needs KEY=VALUE");
}

bool AssignSettings(const std::vector<std::string>& texts)
{
    bool ok = true;
    for (const std::string& text : texts) {
        const std::size_t equals = text.find('=');
        const std::string_view key = std::string_view(text).substr(0, equals);
        const std::string_view value = std::string_view(text).substr(equals + 1);
        const SettingKey* setting = FindSettingKey(key);
        if (!setting) {
            ShowMessage("Unknown setting \"" + std::string(key) + "\"");
            ok = false;
            continue;
        }
        if (auto refusal = AssignSetting(*setting, value, gSettings, gFont)) {
            ShowMessage(*refusal);
            ok = false;
        }
    }
    return ok;
}
