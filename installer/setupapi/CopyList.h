#pragma once

#include "InfFile.h"

#include <string>
#include <vector>

class SetupUi;

// The files queued for copying, with where they go. Copying shows progress
// through the setup UI, replaces each destination atomically (temporary file
// and rename) and keeps the source's permission bits, so programs stay
// executable. Used on the user-interface thread only.
class CopyList {
public:
    struct Item {
        std::string source;      // full path
        std::string destination; // full path
        bool optional = false;
        OverwriteMode overwrite = OverwriteMode::Always;
    };

    // Queues every entry of an INF section; source and destination are directories.
    void AddSection(const std::vector<InfEntry>& entries, const std::string& sourceDir,
                    const std::string& destinationDir);

    // Copies everything queued and empties the list. Stops at the first file
    // that cannot be copied and returns false; `failed` then names it.
    [[nodiscard]] bool CopyAll(SetupUi& ui, std::string* failed = nullptr);

    const std::vector<Item>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }

private:
    std::vector<Item> m_items;
};

// Copies one file through a temporary file beside the destination, keeping the
// source's permission bits. Creates the destination directory when needed.
[[nodiscard]] bool CopyFileAtomically(const std::string& source, const std::string& destination);
