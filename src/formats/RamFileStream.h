#pragma once

#include "formats/TrackFill.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace twr {

struct Project;

// Writes a new RAM project as a RAM project file while its tracks are being
// filled: a thread of its own puts the samples of each track in their place
// in the file as soon as the reader reports them filled, so that reading and
// writing overlap; Finish writes the header and the tail from the finished
// project, syncs once and puts the file in place. The bytes are the ones
// WriteRamProjectFile writes of the same project. The project's tracks and
// block lists must not change until Finish returns; a stream destroyed
// without a successful Finish leaves nothing behind. User-interface thread.
class RamFileStream final : public FillListener {
public:
    // Checks the path and opens the file under a temporary name (Ok() false
    // after the message when that fails).
    RamFileStream(Project* project, const char* path);
    ~RamFileStream() override;
    RamFileStream(const RamFileStream&) = delete;
    RamFileStream& operator=(const RamFileStream&) = delete;

    bool Ok() const;
    void Filled(std::size_t track, std::int64_t bytes) override;
    // Writes what is left, the header and the tail and commits. False after
    // a message; the file at path is then as it was.
    [[nodiscard]] bool Finish(Project* project);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace twr
