#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace twr {

// Writes a file so that the target is replaced only when everything was
// written: the data goes into a temporary file beside the target, which is
// flushed to disk and renamed over the target on Commit (its write-back starts
// while it is written, so Commit waits for little more than the last piece). A writer destroyed
// without a successful Commit removes its temporary file and leaves the
// target as it was. A replaced file keeps its mode and, as far as the user
// may set them, its owner and group; a new file gets the mode a plain create
// would give it. The temporary file is removed when the program is ended by
// SIGINT or SIGTERM, and temporaries of the same target left by a run that
// was killed outright are removed by the next writer. Writes are buffered.
// Made, committed and destroyed on the user-interface thread; in between a
// thread the owner hands it to and joins may write it.
class AtomicFile {
public:
    // Where the first failure happened.
    enum class Stage { None, Create, Write, Replace };

    // Creates the temporary file; check Ok().
    explicit AtomicFile(std::string targetPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Ok() const { return m_error == 0; }
    // The system's text for the first failure ("" while Ok()).
    std::string ErrorText() const;
    int Error() const { return m_error; }
    Stage FailedAt() const { return m_stage; }
    // The temporary file the data goes to ("" when it could not be made).
    const std::string& TemporaryPath() const { return m_temp; }

    void Write(std::span<const std::uint8_t> bytes);
    void WriteZeros(std::size_t count);
    void WriteI32(std::int32_t value);
    void WriteTag(const char (&tag)[5]);
    // Bytes written so far.
    std::int64_t Written() const { return m_written; }

    // Writes bytes at offset, beside the buffered stream (whose position does
    // not move), and starts their write-back. For filling separate regions of
    // the file from one thread while the thread that owns the writer leaves
    // it alone until that thread is joined.
    void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
    // Writes out what the stream buffered and goes on writing at offset.
    void SeekTo(std::int64_t offset);

    // Flushes, syncs and renames over the target. False after a failure
    // (the target is untouched).
    [[nodiscard]] bool Commit();

private:
    void Flush();
    void WriteAll(std::span<const std::uint8_t> bytes);
    void Fail(int error, Stage stage = Stage::Write);
    void TakeOverModeAndOwner();

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    int m_slot = -1; // entry in the list of temporaries removed on SIGINT / SIGTERM
    int m_error = 0;
    Stage m_stage = Stage::None;
    std::int64_t m_written = 0;
    std::int64_t m_onDisk = 0;    // bytes handed to write()
    std::int64_t m_flushedTo = 0; // bytes whose write-back has been started
    std::vector<std::uint8_t> m_buffer;
};

// Shows "Project not saved" with the path and the reason; returns false.
bool ShowWriteFailure(const char* path, const std::string& reason);

// Removes path when it is a regular file that no live writer holds: writers
// lock their temporaries while they fill them, so one that can be locked
// was left by a run that was killed. Links and other kinds stay.
void RemoveIfUnlocked(const char* path);

} // namespace twr
