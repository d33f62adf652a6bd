#pragma once

#include <map>
#include <string>
#include <string_view>

// The toolkit's symbol table: named text values through which the installer
// and the dialogs exchange data ("EditTextIn", "DLGEVENT", "STF_SRCDIR", ...).
// Names are compared exactly; an unknown name reads as the empty text.
// One table per setup run, used on the user-interface thread only.
class SymbolTable {
public:
    std::string Get(std::string_view name) const;
    void Set(std::string_view name, std::string_view value);
    void Remove(std::string_view name);
    bool Contains(std::string_view name) const;

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

// Names of the symbols the installer and its dialogs use.
namespace symbol {
inline constexpr const char* kDialogEvent = "DLGEVENT";
inline constexpr const char* kSourceInfPath = "STF_SRCINFPATH";
inline constexpr const char* kWorkingDir = "STF_CWDDIR";
inline constexpr const char* kSourceDir = "STF_SRCDIR";
inline constexpr const char* kEditIn = "EditTextIn";
inline constexpr const char* kEditOut = "EditTextOut";
inline constexpr const char* kEditIn2 = "EditTextIn2";
inline constexpr const char* kEditOut2 = "EditTextOut2";
inline constexpr const char* kEditIn3 = "EditTextIn3";
inline constexpr const char* kEditOut3 = "EditTextOut3";
inline constexpr const char* kEditFocus = "EditFocus";
} // namespace symbol
