#pragma once

#include "core/Types.h"
#include "devices/MediaControl.h"
#include "devices/PlaybackEngine.h"
#include "project/Project.h"

#include <cstdint>
#include <string>

namespace twr {

// The media link: a MIDI, wave or video file tied to a project (the media
// link fields of `Project`) or to the next recording (the program-wide link
// below), played through the media control service in step with the
// project. Every operation names a link by its project; a null project
// names the program-wide link. A link whose medium cannot be opened stays
// closed: seeks and plays for it are skipped, and the project plays on.
// User-interface thread only.

// Link flag bits.
inline constexpr std::int32_t kMediaPlayAlways = 1 << 0; // linked: plays along and follows cursors
inline constexpr std::int32_t kMediaLoadNew = 1 << 1;    // closed after every test and playback
inline constexpr std::int32_t kMediaOpen = 1 << 2;       // the medium is open

// The program-wide link, edited for the next recording; it has no factor.
struct ProgramMediaLink {
    char file[kMediaLinkNameSize];
    std::int32_t flags;
    std::int32_t offset; // frames
    std::int32_t device;
};
extern ProgramMediaLink gProgramMediaLink;

// The link's fields, whichever link it is.
struct MediaLinkFields {
    char* file; // kMediaLinkNameSize bytes
    std::int32_t* flags;
    std::int32_t* offset; // frames of the project that precede the medium
    std::int32_t* device;
    double* factor; // null for the program-wide link
};
MediaLinkFields LinkFields(Project* link);

// Opens the link's medium unless it is open. When the open fails and another
// link holds the same file open, that one is closed and the open repeated.
// False (with the reason in error) when the link stays closed.
bool OpenMediaLink(Project* link, std::string& error);
bool MediaLinkIsOpen(Project* link);
// The link's open medium, or null.
MediaDevice* MediaLinkDevice(Project* link);
// Seeks to ms + 1 (the service's first millisecond is 1).
void SeekMediaLink(Project* link, std::int64_t ms);
void CueMediaLink(Project* link);
void PlayMediaLink(Project* link);
void StopMediaLink(Project* link);
// Closes the medium and clears the device and the open bit.
void CloseMediaLink(Project* link);
// Closes when the open bit is set (closing a project does this).
void CloseMediaLinkIfOpen(Project* link);

// Milliseconds of the medium at project frame p: (p + offset) x 1000 / rate,
// truncated.
std::int64_t MediaTimeAt(const Project* project, SampleIndex position);
// A cursor was chosen or moved: a linked, open medium seeks to the time of
// the smaller range border (0 when it lies at or beyond the project's end).
void FollowMediaPosition(Project* project);

// The dialog's "Test": starts a test play (open if needed, seek to 0, cue,
// play); false with the reason in error when the medium cannot be opened.
bool StartMediaTest(Project* link, std::string& error);
// Ends a test play: stops, and closes when "Load always new" is set.
void EndMediaTest(Project* link);

// Recording: plays the program-wide medium when it is open.
void PlayProgramMediaLink();
// A recording has ended into project: when the program-wide link plays
// always, its medium is stopped and closed and the link (file, flags
// without the open bit, offset) goes to the project, which then plays once.
void HandMediaLinkToRecording(Project* project);

// Plays a project's linked medium along with the playback engine: from the
// play position when playback starts, at the factor's speed; stopped when it
// ends (and closed with "Load always new"). Every playback engine uses it
// unless told otherwise.
PlaybackMediaSync& LinkedMediaSync();

} // namespace twr
