#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The INF file names, per section, the files a setup copies. Syntax:
//   ; comment
//   [Section]
//   source-name [, RENAME=name] [, OPTIONAL] [, OVERWRITE=ALWAYS|NEVER|MERGEINI]
// Section names and option words are compared without regard to case. Every
// name is a plain file name inside its directory ("/" and ".." are refused).
// OPTIONAL: a file missing from the source is skipped. OVERWRITE=NEVER keeps
// an existing destination; OVERWRITE=MERGEINI treats the file as an INI file
// and adds to an existing destination only the keys it lacks.

enum class OverwriteMode { Always, Never, MergeIni };

struct InfEntry {
    std::string source;      // file name in the source directory
    std::string destination; // file name in the destination directory
    bool optional = false;
    OverwriteMode overwrite = OverwriteMode::Always;
};

class InfFile {
public:
    // Reads and checks the whole file. On failure returns nothing and, when
    // `error` is given, says which line is wrong.
    static std::optional<InfFile> Read(const std::string& path, std::string* error = nullptr);
    // Parses INF text (the file's content).
    static std::optional<InfFile> Parse(std::string_view text, std::string* error = nullptr);

    // The entries of a section, or nothing when the file has no such section.
    const std::vector<InfEntry>* Section(std::string_view name) const;

private:
    struct SectionData {
        std::string name;
        std::vector<InfEntry> entries;
    };
    std::vector<SectionData> m_sections;
};
