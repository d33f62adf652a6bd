#pragma once

#include "devices/MediaDevice.h"

#include <cstdint>
#include <string>

namespace twr {

// The media control service: media opened by file name and known by a
// device identifier (1 ... 65535; 0 is no device) until they are closed.
// MIDI files play through the one MIDI sequencer (FluidSynth), which holds
// one file at a time; wave and video files through the installed backend.
// Times are milliseconds. User-interface thread only.

using MediaId = std::int32_t;

// Opens a file by name; the kind of device follows from the file's
// contents. Only regular files are opened. 0 with the reason in error when
// the file cannot be played (missing, unreadable, malformed, no player for
// its kind, or the sequencer busy with another file).
MediaId OpenMedium(const std::string& path, std::string& error);
// The open medium with this identifier, or null.
MediaDevice* FindMedium(MediaId id);
// Stops and closes the medium; unknown identifiers are ignored.
void CloseMedium(MediaId id);
// Closes every open medium (at exit and between tests).
void CloseAllMedia();
std::int32_t OpenMediaCount();

// The player of wave and video files (null: none, such files cannot be
// opened). The backend must outlive its installation. Returns the previous one.
MediaBackend* SetMediaBackend(MediaBackend* backend);

} // namespace twr
