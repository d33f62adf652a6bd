#include "formats/RamFileStream.h"

#include "core/AtomicFile.h"
#include "core/BlockEntry.h"
#include "core/MinList.h"
#include "core/SampleInfo.h"
#include "formats/FileKind.h"
#include "formats/NativeHeader.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectTail.h"
#include "formats/RamProjectFile.h"
#include "project/Project.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace twr {

namespace {

// "VORN", "SAMR" and the sample header come before the samples.
constexpr std::int64_t kHeaderBytes = 8 + kSampleHeaderSize;
// The writer wakes when a track has this much more to write, and writes
// contiguous memory in pieces up to this size.
constexpr std::int64_t kWakeStep = std::int64_t{1} << 20;
constexpr std::size_t kLargestWrite = std::size_t{4} << 20;

// Where one track's samples go and how far they are written.
struct TrackPlan {
    BlockEntry* next = nullptr; // first block not yet written
    std::int64_t offset = 0;    // of the track's first sample in the file
    std::int64_t bytes = 0;     // the track's samples
    std::int64_t written = 0;
};

} // namespace

struct RamFileStream::State {
    std::string path;
    // Set when the samples can be written from the blocks as they fill;
    // otherwise Finish writes the whole file from the project.
    std::optional<AtomicFile> out;
    std::vector<TrackPlan> plans; // the writer thread's own until it is joined
    std::int64_t tailOffset = 0;

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::int64_t> filled; // under mutex
    std::vector<std::int64_t> wakeAt; // under mutex
    bool done = false;                // under mutex
    bool abandoned = false;           // under mutex: stop without writing the rest
    std::thread writer;
    bool ok = true;

    void Write();
    void WriteTrack(TrackPlan& plan, std::int64_t upTo);
    // Ends the writer thread after it wrote every sample, or at once when
    // the file is abandoned.
    void Stop(bool abandon)
    {
        {
            const std::lock_guard lock(mutex);
            done = true;
            abandoned = abandon;
        }
        wake.notify_one();
        if (writer.joinable())
            writer.join();
    }
};

void RamFileStream::State::WriteTrack(TrackPlan& plan, std::int64_t upTo)
{
    upTo = std::min(upTo, plan.bytes);
    const std::uint8_t* runStart = nullptr;
    std::size_t runBytes = 0;
    const auto flush = [&] {
        if (runBytes > 0)
            out->WriteAt(plan.offset + plan.written, std::span(runStart, runBytes));
        plan.written += static_cast<std::int64_t>(runBytes);
        runBytes = 0;
    };
    while (plan.next && plan.written + static_cast<std::int64_t>(runBytes) < upTo && out->Ok()) {
        const BlockEntry* block = plan.next;
        const auto take = static_cast<std::size_t>(
            std::min<std::int64_t>(block->size, upTo - plan.written - static_cast<std::int64_t>(runBytes)));
        if (runBytes > 0 && (runStart + runBytes != block->data || runBytes + take > kLargestWrite))
            flush();
        if (runBytes == 0)
            runStart = block->data;
        runBytes += take;
        if (take < static_cast<std::size_t>(block->size))
            break; // the end of the track within its last block
        plan.next = static_cast<BlockEntry*>(NextNode(plan.next));
    }
    flush();
}

void RamFileStream::State::Write()
{
    std::vector<std::int64_t> upTo(plans.size());
    for (;;) {
        bool finishing = false;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] {
                if (done)
                    return true;
                for (std::size_t t = 0; t < filled.size(); ++t)
                    if (filled[t] >= wakeAt[t])
                        return true;
                return false;
            });
            if (abandoned)
                return;
            finishing = done;
            for (std::size_t t = 0; t < plans.size(); ++t) {
                upTo[t] = finishing ? plans[t].bytes : filled[t];
                wakeAt[t] = upTo[t] + kWakeStep;
            }
        }
        for (std::size_t t = 0; t < plans.size() && out->Ok(); ++t)
            WriteTrack(plans[t], upTo[t]);
        if (finishing || !out->Ok())
            return;
    }
}

RamFileStream::RamFileStream(Project* project, const char* path) : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.path = path ? path : "";
    if (!RequirePhysical(project) || !CheckProjectPath(s.path.c_str(), false)) {
        s.ok = false;
        return;
    }
    // The samples are taken from the blocks in memory: every block must hold
    // its samples there and the blocks must cover the track.
    std::int64_t offset = kHeaderBytes;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        TrackPlan plan;
        plan.next = static_cast<BlockEntry*>(FirstNode(&track->blocks));
        plan.offset = offset;
        plan.bytes = static_cast<std::int64_t>(std::max(track->length, 0)) * track->bytesPerSample;
        std::int64_t covered = 0;
        for (BlockEntry* block : Nodes<BlockEntry>(track->blocks)) {
            if (!block->resident || !block->data || block->size < 0)
                return;
            covered += block->size;
        }
        if (covered < plan.bytes)
            return;
        s.plans.push_back(plan);
        offset += plan.bytes;
    }
    s.tailOffset = offset;
    s.out.emplace(s.path);
    if (!s.out->Ok()) {
        s.ok = ShowWriteFailure(s.path.c_str(), s.out->ErrorText());
        s.out.reset();
        return;
    }
    s.filled.assign(s.plans.size(), 0);
    s.wakeAt.assign(s.plans.size(), kWakeStep);
    s.writer = std::thread([&s] { s.Write(); });
}

RamFileStream::~RamFileStream()
{
    m_state->Stop(true);
}

bool RamFileStream::Ok() const
{
    return m_state->ok;
}

void RamFileStream::Filled(std::size_t track, std::int64_t bytes)
{
    State& s = *m_state;
    if (!s.writer.joinable() || track >= s.filled.size())
        return;
    bool wake = false;
    {
        const std::lock_guard lock(s.mutex);
        s.filled[track] = bytes;
        wake = bytes >= s.wakeAt[track];
    }
    if (wake)
        s.wake.notify_one();
}

bool RamFileStream::Finish(Project* project)
{
    State& s = *m_state;
    if (!s.ok)
        return false;
    if (!s.out)
        return WriteRamProjectFile(project, s.path.c_str());
    // Samples the reader never reached (a file cut short) are written as
    // the blocks hold them, silent.
    s.Stop(false);
    AtomicFile& out = *s.out;
    out.SeekTo(0);
    WriteNativeHeader(out, "SAMR", HeaderOf(project, FileKind::RamProject));
    out.SeekTo(s.tailOffset);
    WriteProjectTail(out, project);
    if (!out.Commit())
        return ShowWriteFailure(s.path.c_str(), out.ErrorText());
    return true;
}

} // namespace twr
