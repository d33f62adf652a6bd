#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace twr {

struct Project;
struct SampleHeader;

// HD project files (".hdp"): "VORN" "SAMH", the sample header, the range
// list, the cursor list and the settings block. The samples live beside the
// file in the block files of the tracks (NAME.S0°, NAME.H0°, ...).

// Opens the HD project for reading: the header, the block files of every
// track (opened read-only, never through a symbolic link, not read into
// memory), ranges, cursors and settings; the graphic data is read into memory
// from its files, or rebuilt in memory where a file is missing or short.
// Nothing is written, except that a save cut short by a crash is first
// finished or undone. A project whose files cannot be written opens with
// readOnly set; a damaged tail sets loadErrors. Null after a message ("This
// is not a HD-Projekt !", "Cannot open File ..." for a missing sample file).
[[nodiscard]] Project* LoadHdProjectFile(const char* path);

// Checks that every track's sample file of the HD project `name` in
// `directory` is there and holds the samples the header announces; shows
// "Cannot open File ..." or the read-error message otherwise. graphicUsable
// (may be null) tells whether every graphic file is there in full.
bool CheckHdBlockFiles(const char* directory, const char* name, const SampleHeader& header, bool* graphicUsable);

// What a save does about another spelling of its name (OtherSpellingOf):
// refuse with a message naming the other file, or replace that project too
// (its files go with the commit), after the user was asked.
enum class OtherSpelling { Refuse, Replace };

// Writes a physical project as an HD project file at path. Block files that
// are not the project's own (a RAM project, an HD project saved under another
// name, graphic data kept in memory) are written too. Every file is written
// under a hidden name first and all are put in place together, the header
// last, under a lock on the directory: a reader sees the whole old project or
// the whole new one, and after a failure (or a kill, once the next load or
// save has tidied up) the old one is intact. False after a message.
[[nodiscard]] bool WriteHdProjectFile(Project* project, const char* path, OtherSpelling other = OtherSpelling::Refuse);

// Finishes or undoes what a save of the HD project at path that was cut
// short left behind. False after a message when that is not possible.
bool RecoverHdProject(const char* path);

// Writes a new HD project at path from frames that arrive block by block (a
// bounce, a conversion), without holding the samples in memory: each track's
// sample file is written under a hidden name and put in place with the
// header by Commit, the way WriteHdProjectFile commits, so that a failure or
// a writer destroyed without Commit leaves nothing behind and an existing
// project of that name as it was. The graphic files are built as the samples
// arrive. Refuses a path whose project is open. Failures show
// their message once; every later call returns false. User-interface thread;
// Append may run on a thread of its own while the owner leaves the writer
// alone (it holds the messages then) and joins that thread before Commit.
class HdProjectWriter {
public:
    // channels: 1 to 8 tracks; sampleRate in Hz; bits 8 or 16. Check Ok().
    HdProjectWriter(const char* path, std::int32_t channels, std::int32_t sampleRate, std::int32_t bits = 16);
    ~HdProjectWriter();
    HdProjectWriter(const HdProjectWriter&) = delete;
    HdProjectWriter& operator=(const HdProjectWriter&) = delete;

    bool Ok() const;
    // Appends interleaved frames (channels values each; -128..127 for 8 bits).
    [[nodiscard]] bool Append(std::span<const std::int16_t> frames);
    // The range the project opens with (a loop of the source, for example).
    void SetCurrentRange(std::int32_t start, std::int32_t end);
    // Frames appended so far.
    std::int64_t Frames() const;
    // Writes the header and puts every file in place. False after a message,
    // with nothing of the new project left.
    [[nodiscard]] bool Commit();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace twr
