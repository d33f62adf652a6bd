#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace twr {

// One open medium of the media control service: a MIDI file, a wave file or
// a video file, played on its own clock. Times are milliseconds of the
// medium. Destroying a device stops it. Every member is for the
// user-interface thread.
class MediaDevice {
public:
    virtual ~MediaDevice() = default;
    MediaDevice(const MediaDevice&) = delete;
    MediaDevice& operator=(const MediaDevice&) = delete;

    // Moves the play position to ms (clamped to the medium's length). False
    // when the medium refused.
    [[nodiscard]] virtual bool Seek(std::int64_t ms) = 0;
    // Gets ready to play at once from the current position.
    [[nodiscard]] virtual bool Cue() = 0;
    // Plays from the current position; false when the output could not start.
    [[nodiscard]] virtual bool Play() = 0;
    // Stops and keeps the position; the sound ends at once.
    virtual void Stop() = 0;
    // Plays `factor` times as fast as recorded (1.0 = normal).
    virtual void SetRate(double factor) = 0;
    // The current play position.
    virtual std::int64_t PositionMs() const = 0;
    // The medium's length.
    virtual std::int64_t LengthMs() const = 0;
    virtual bool Playing() const = 0;
    // True for the MIDI sequencer, which plays one file at a time.
    virtual bool IsSequencer() const { return false; }

protected:
    MediaDevice() = default;
};

// Opens wave and video files. The engine has no player of its own for them:
// the program's windows install one (Qt Multimedia, with a video window);
// without it such files cannot be opened. User-interface thread.
class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    // The opened file, or null with the reason in error.
    virtual std::unique_ptr<MediaDevice> Open(const std::string& path, std::string& error) = 0;
};

} // namespace twr
