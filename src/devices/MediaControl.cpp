/*
 * Keeps a process-wide table of open media keyed by identifier. Each file is opened by looking at
 * its first four bytes: a Standard MIDI File header goes to the FluidSynth sequencer, and anything
 * else goes to the installed backend. Identifiers come from a counter that wraps from 65535 back
 * to 1 and skips any still in use. The table owns every device, and closing takes a device off the
 * table before destroying it. The first successful open registers an exit handler that closes
 * whatever is still open.
 */
#include "devices/MediaControl.h"

#include "devices/MediaSmf.h"
#include "devices/MediaSynthPlayer.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace twr {

namespace {

constexpr MediaId kMaxMediaId = 0xFFFF;

struct MediaTable {
    std::map<MediaId, std::unique_ptr<MediaDevice>> open;
    MediaId next = 1;
    MediaBackend* backend = nullptr;
};

MediaTable& Table()
{
    static MediaTable table;
    return table;
}

// Media still open at exit close before the audio libraries under them are
// torn down (their own clean-up was set up before the first medium opened).
void CloseAtExit()
{
    // The lambda runs once per process, so the handler is registered only once however many media
    // are opened.
    static const bool registered = [] {
        std::atexit(&CloseAllMedia);
        return true;
    }();
    (void)registered;
}

MediaId NextId(MediaTable& table)
{
    for (MediaId tries = 0; tries < kMaxMediaId; ++tries) {
        const MediaId id = table.next;
        // Worked example: with next at 65535 the id is 65535 and next becomes 65535 % 65535 + 1 =
        // 1. The loop tries each identifier at most once, and 0 means every one is taken.
        table.next = table.next % kMaxMediaId + 1;
        if (!table.open.contains(id))
            return id;
    }
    return 0;
}

bool SequencerBusy(const MediaTable& table)
{
    for (const auto& [id, device] : table.open) {
        if (device->IsSequencer())
            return true;
    }
    return false;
}

// Reads the first `limit` bytes (at most) of a regular file.
bool ReadHead(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::error_code failure;
    if (!std::filesystem::is_regular_file(path, failure)) {
        error = "the file does not exist";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the file cannot be read";
        return false;
    }
    // The vector is sized for the whole limit, then cut to gcount, so a 2-byte file yields 2
    // bytes, which LooksLikeSmf rejects.
    bytes.resize(limit);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

std::unique_ptr<MediaDevice> OpenSequencer(const std::string& path, const MediaTable& table, std::string& error)
{
    if (SequencerBusy(table)) {
        error = "the MIDI sequencer is playing another file";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    // One byte past the limit is read, so a file of exactly kMaxSmfBytes passes while any larger
    // file shows up in the size check.
    if (!ReadHead(path, kMaxSmfBytes + 1, bytes, error))
        return nullptr;
    if (bytes.size() > kMaxSmfBytes) {
        error = "the MIDI file is too large";
        return nullptr;
    }
    return MediaSynthPlayer::Open(std::move(bytes), error);
}

} // namespace

MediaId OpenMedium(const std::string& path, std::string& error)
{
    MediaTable& table = Table();
    std::vector<std::uint8_t> head;
    if (path.empty()) {
        error = "no file name is given";
        return 0;
    }
    if (!ReadHead(path, 4, head, error))
        return 0;
    std::unique_ptr<MediaDevice> device;
    // Only the first four bytes choose the kind; OpenSequencer then reads a MIDI file again in
    // full.
    if (LooksLikeSmf(head))
        device = OpenSequencer(path, table, error);
    else if (table.backend)
        device = table.backend->Open(path, error);
    else
        error = "no player for this kind of file is installed";
    if (!device)
        return 0;
    // The identifier is drawn only after the device opened; when none is free, the device is
    // destroyed as it leaves scope.
    const MediaId id = NextId(table);
    if (id == 0) {
        error = "too many media are open";
        return 0;
    }
    CloseAtExit();
    table.open.emplace(id, std::move(device));
    return id;
}

MediaDevice* FindMedium(MediaId id)
{
    MediaTable& table = Table();
    const auto found = table.open.find(id);
    return found == table.open.end() ? nullptr : found->second.get();
}

void CloseMedium(MediaId id)
{
    MediaTable& table = Table();
    const auto found = table.open.find(id);
    if (found == table.open.end())
        return;
    // Taken off the table first: a backend's window may report back while
    // the device goes (its destructor stops it).
    std::unique_ptr<MediaDevice> device = std::move(found->second);
    table.open.erase(found);
    device.reset();
}

void CloseAllMedia()
{
    MediaTable& table = Table();
    // Each CloseMedium erases the first entry, so the loop ends once the map is empty.
    while (!table.open.empty())
        CloseMedium(table.open.begin()->first);
}

std::int32_t OpenMediaCount()
{
    return static_cast<std::int32_t>(Table().open.size());
}

MediaBackend* SetMediaBackend(MediaBackend* backend)
{
    MediaBackend* previous = Table().backend;
    Table().backend = backend;
    return previous;
}

} // namespace twr
