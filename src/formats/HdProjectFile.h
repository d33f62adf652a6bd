#pragma once

struct Project;
struct SampleHeader;

// HD project files (".hdp"): "VORN" "SAMH", the sample header, the range
// list, the cursor list and the settings block. The samples live beside the
// file in the block files of the tracks (NAME.S0°, NAME.H0°, ...).

// Opens the HD project: the header, the block files of every track
// (attached, not read into memory), ranges, cursors and settings; the graphic
// data is rebuilt where its file is missing or short. Null after a message
// ("This is not a HD-Projekt !", "Cannot open File ..." for a missing sample
// file); nothing is left behind then.
[[nodiscard]] Project* LoadHdProjectFile(const char* path);

// Checks that every track's sample file of the HD project `name` in
// `directory` is there and holds the samples the header announces; shows
// "Cannot open File ..." or the read-error message otherwise. graphicUsable
// (may be null) tells whether every graphic file is there in full.
bool CheckHdBlockFiles(const char* directory, const char* name, const SampleHeader& header, bool* graphicUsable);

// Writes a physical project as an HD project file at path. When the block
// files that belong to path are not the project's own (a RAM project, or an
// HD project saved under another name), the samples and graphic values are
// written into new block files beside it first. Atomic per file; false
// after a message.
[[nodiscard]] bool WriteHdProjectFile(Project* project, const char* path);
