#pragma once

#include "CopyList.h"
#include "InfFile.h"
#include "SymbolTable.h"

#include <optional>
#include <string>

class SetupUi;

// The state of one setup run: its UI, the symbol table, the INF file read and
// the copy list. The toolkit's services work on the current session; a
// session becomes current when it is created and stops being so when it is
// destroyed (the previous one becomes current again). The UI is not owned.
class SetupSession {
public:
    explicit SetupSession(SetupUi& ui, std::string appName = "Tonewright-Install");
    ~SetupSession();
    SetupSession(const SetupSession&) = delete;
    SetupSession& operator=(const SetupSession&) = delete;

    // The current session; there must be one.
    static SetupSession& Current();
    static bool HasCurrent();

    SetupUi& Ui() { return m_ui; }
    SymbolTable& Symbols() { return m_symbols; }
    CopyList& Copies() { return m_copies; }
    const std::string& AppName() const { return m_appName; }

    const InfFile* Inf() const { return m_inf ? &*m_inf : nullptr; }
    void SetInf(InfFile inf) { m_inf = std::move(inf); }

private:
    SetupUi& m_ui;
    std::string m_appName;
    SymbolTable m_symbols;
    CopyList m_copies;
    std::optional<InfFile> m_inf;
    SetupSession* m_previous;
};
