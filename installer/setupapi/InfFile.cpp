/*
 * Parses an INF-style list of files to copy into sections of InfEntry values. Read loads the whole
 * file into memory and hands it to Parse, which walks it line by line. Parse opens or reopens a
 * section at each header and turns every other non-comment line into an entry through SplitFields
 * and ApplyOption. The first bad line aborts the whole parse and reports its line number; Section
 * then looks entries up by name.
 */
#include "InfFile.h"

#include "SetupPaths.h"
#include "TextMatch.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// Splits on every comma and trims each field; there is no quoting, so a name cannot contain a
// comma. A trailing comma leaves an empty last field, which ApplyOption rejects. Always returns at
// least one field.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto comma = line.find(',', start);
        fields.push_back(Trim(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start)));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

// Applies one option ("OPTIONAL", "RENAME=x", "OVERWRITE=y") to an entry.
bool ApplyOption(std::string_view option, InfEntry& entry)
{
    // The word is the text before the first "=" and the value the text after it, both trimmed.
    // "OPTIONAL=1" fails because OPTIONAL must have no value, and a repeated option simply
    // overwrites the earlier one.
    const auto equals = option.find('=');
    const std::string_view word = Trim(option.substr(0, equals));
    const std::string_view value = equals == option.npos ? std::string_view() : Trim(option.substr(equals + 1));
    if (EqualNoCase(word, "OPTIONAL") && equals == option.npos) {
        entry.optional = true;
        return true;
    }
    if (EqualNoCase(word, "RENAME") && IsPlainFileName(value)) {
        entry.destination = value;
        return true;
    }
    if (EqualNoCase(word, "OVERWRITE")) {
        if (EqualNoCase(value, "ALWAYS"))
            entry.overwrite = OverwriteMode::Always;
        else if (EqualNoCase(value, "NEVER"))
            entry.overwrite = OverwriteMode::Never;
        else if (EqualNoCase(value, "MERGEINI"))
            entry.overwrite = OverwriteMode::MergeIni;
        else
            return false;
        return true;
    }
    return false;
}

} // namespace

std::optional<InfFile> InfFile::Read(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open the file";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

std::optional<InfFile> InfFile::Parse(std::string_view text, std::string* error)
{
    InfFile inf;
    SectionData* current = nullptr;
    int lineNumber = 0;
    std::size_t start = 0;
    // The "<=" lets a last line without a line end be parsed; after a final line end it yields one
    // empty line, which is skipped.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == ';')
            continue;
        auto fail = [&](const char* why) {
            if (error)
                *error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        if (line.front() == '[') {
            const auto close = line.find(']');
            const std::string_view name = close == line.npos ? std::string_view() : Trim(line.substr(1, close - 1));
            // The "]" must be the line's last character and the name must be non-empty, so
            // "[Files] ; x" and "[]" are both errors.
            if (close == line.npos || close != line.size() - 1 || name.empty())
                return fail("malformed section header");
            // A section named twice continues where the first one ended.
            current = nullptr;
            for (auto& section : inf.m_sections) {
                if (EqualNoCase(section.name, name))
                    current = &section;
            }
            if (!current) {
                inf.m_sections.push_back({std::string(name), {}});
                current = &inf.m_sections.back();
            }
            continue;
        }
        if (!current)
            return fail("file entry outside a section");
        const auto fields = SplitFields(line);
        InfEntry entry;
        // The first field is the source name; the destination starts equal to it and only RENAME
        // changes it.
        entry.source = fields.front();
        entry.destination = entry.source;
        if (!IsPlainFileName(entry.source))
            return fail("not a plain file name");
        for (std::size_t i = 1; i < fields.size(); ++i) {
            if (!ApplyOption(fields[i], entry))
                return fail("unknown or malformed option");
        }
        current->entries.push_back(std::move(entry));
    }
    return inf;
}

const std::vector<InfEntry>* InfFile::Section(std::string_view name) const
{
    for (const auto& section : m_sections) {
        if (EqualNoCase(section.name, name))
            return &section.entries;
    }
    return nullptr;
}
