/*
 * Loads and saves virtual projects, whose tracks hold objects that play ranges of other, physical
 * projects. Loading checks the file kind, reads the track count and length, creates an empty
 * virtual project, then reads for each track a count and that many fixed-size object records; each
 * record's source is found among the open physical projects or loaded from the RAM or HD
 * directory, at most once per name. The sample rate and the common project tail follow. Saving
 * writes the same layout through an AtomicFile committed only at the end; objects whose source is
 * missing keep the reference read from the file, so a save writes it back unchanged.
 */
#include "formats/VirtualProjectFile.h"

#include "core/AtomicFile.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "edit/VirtualUndo.h"
#include "formats/ByteOrder.h"
#include "formats/FileAccess.h"
#include "formats/FileKind.h"
#include "formats/HdProjectFile.h"
#include "formats/MissingSources.h"
#include "formats/NativeRecords.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectTail.h"
#include "formats/RamProjectFile.h"
#include "project/Project.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace twr {

namespace {

// The hook lives in a function-local static, set through SetSourceProjectHook and called on every
// source project this file loads.
SourceProjectHook& Hook()
{
    static SourceProjectHook hook;
    return hook;
}

// Matches names ignoring case; null while the system lists are not set up.
Project* FindOpenSource(const char* name)
{
    if (!gSystemLists)
        return nullptr;
    for (Project* p : Nodes<Project>(gSystemLists->physicalProjects))
        if (EqualsIgnoringCase(p->name, name))
            return p;
    return nullptr;
}

// Reading state of one virtual project file.
struct VipReader {
    FileAccess& file;
    const char* path;
    Project* project;
    // Each name is tried to load once per file; later records naming it get null without a further
    // message.
    std::set<std::string> refused; // names already reported, never loaded again
    bool errors = false;           // an object was left out or the file is cut off

    // Returns an open project of that name, or loads it once from the directory matching the
    // record's HD flag; null when refused, not found or not loadable.
    Project* FindOrLoadSource(const ObjectRecord& record)
    {
        if (Project* open = FindOpenSource(record.source))
            return open;
        if (refused.contains(record.source))
            return nullptr;
        refused.insert(record.source);
        // Only a bare file name is looked up inside the project directory.
        if (!IsBareFileName(record.source)) {
            ShowMessageF("Source project name refused: %s", record.source);
            return nullptr;
        }
        const bool hd = (record.sourceFlags & kSourceIsHd) != 0;
        const std::string sourcePath =
            FindFileIgnoringCase(DirectoryFor(hd ? DirectoryKind::Hd : DirectoryKind::Ram), record.source);
        Project* loaded = hd ? LoadHdProjectFile(sourcePath.c_str()) : LoadRamProjectFile(sourcePath.c_str(), kLoadRam);
        if (!loaded)
            return nullptr;
        if (Hook())
            Hook()(loaded);
        // Other open virtual projects may have been waiting for it.
        AttachMissingSources(FindOpenSource(record.source));
        return FindOpenSource(record.source);
    }

    // A record whose positions contradict each other cannot become an object.
    static bool Consistent(const ObjectRecord& r)
    {
        // Lengths are compared in 64 bits; sourceStart 100, sourceEnd 600, start 0 and end 500
        // agree, since both spans are 500.
        return r.sourceStart >= 0 && r.sourceStart <= r.sourceEnd && r.start >= 0 &&
               static_cast<std::int64_t>(r.end) - r.start == static_cast<std::int64_t>(r.sourceEnd) - r.sourceStart;
    }

    // An inconsistent record is dropped with a message; a kept one is appended before its fields
    // are set, so a later attach failure still leaves it in the track.
    void AddObject(SampleInfo* track, const ObjectRecord& r, Project* source)
    {
        if (!Consistent(r)) {
            ShowMessage("Playlist-entry behind physical sample");
            errors = true;
            return;
        }
        PlayListEntry* entry = CreatePlayListEntry();
        if (!entry) {
            errors = true;
            return;
        }
        AddTail(&track->objects, entry);
        ++track->objectCount;
        entry->sourceStart = r.sourceStart;
        entry->sourceEnd = r.sourceEnd;
        entry->start = r.start;
        entry->end = r.end;
        entry->hotspot = r.hotspot;
        entry->flags = static_cast<std::uint32_t>(r.flags);
        entry->colour = static_cast<ColourRef>(r.colour);
        entry->group = r.group;
        entry->previousGroup = r.previousGroup;
        entry->backgroundColour = static_cast<ColourRef>(r.backgroundColour);
        entry->volume = r.volume;
        const std::int32_t length = r.end - r.start;
        // Fades outside 0..length become 0: with length 500, a fadeIn of 600 is dropped.
        entry->fadeIn = (r.fadeIn < 0 || r.fadeIn > length) ? 0 : r.fadeIn;
        entry->fadeOut = (r.fadeOut < 0 || r.fadeOut > length) ? 0 : r.fadeOut;
        CopyToField(entry->name, std::string_view(r.name, strnlen(r.name, sizeof r.name)));
        // Until its source is there, the object keeps the file's reference
        // and plays silence.
        CopyToField(entry->missingSource, std::string_view(r.source, strnlen(r.source, sizeof r.source)));
        entry->missingTrack = r.sourceTrack;
        entry->missingFlags = r.sourceFlags;
        // Without a source the object stays and plays silence.
        if (!source)
            return;
        // A failed attach marks errors and reports either a range beyond the source's length or a
        // track the source lacks.
        if (AttachSource(entry, source))
            return;
        errors = true;
        if (r.sourceEnd > source->length)
            ShowMessage("Playlist-entry behind physical sample");
        else
            ShowMessageF("Playlist-entry refers to track %d of %s, which has %d tracks", r.sourceTrack + 1,
                         source->name, source->trackCount);
    }

    // Reads one little-endian 32-bit value; false after a short read.
    bool ReadInt(std::int32_t& value)
    {
        std::array<std::uint8_t, 4> bytes{};
        if (file.ReadChecked(bytes, path) != 4)
            return false;
        value = GetI32LE(bytes);
        return true;
    }

    bool ReadTrackObjects(SampleInfo* track)
    {
        std::int32_t count = 0;
        if (!ReadInt(count))
            return false;
        // A negative count counts as 0; the bytes for all records are checked against what remains
        // before any is read, so a huge count fails at once.
        count = std::max(count, 0);
        const std::int64_t needed = static_cast<std::int64_t>(count) * kObjectRecordSize;
        if (needed > file.Remaining()) {
            ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", path, static_cast<long>(needed),
                         static_cast<long>(file.Remaining()));
            return false;
        }
        std::array<std::uint8_t, kObjectRecordSize> bytes{};
        for (std::int32_t i = 0; i < count; ++i) {
            if (file.ReadChecked(bytes, path) != kObjectRecordSize)
                return false;
            const ObjectRecord record = DecodeObjectRecord(bytes);
            // A missing source marks the load as incomplete, but the object is still added.
            Project* source = FindOrLoadSource(record);
            if (!source)
                errors = true;
            // An object whose source is missing stays, without sound.
            AddObject(track, record, source);
        }
        return true;
    }
};

// Fills a record from an object; sourceTrack is the position, from 0, of the object's track in its
// source's track list.
void FillRecord(const PlayListEntry* entry, ObjectRecord& r)
{
    r.sourceStart = entry->sourceStart;
    r.sourceEnd = entry->sourceEnd;
    r.start = entry->start;
    r.end = entry->end;
    const Project* source = entry->sourceProject;
    r.sourceFlags = (source && source->storage == kStorageHd) ? kSourceIsHd : 0;
    r.hotspot = entry->hotspot;
    r.flags = static_cast<std::int32_t>(entry->flags);
    r.colour = static_cast<std::int32_t>(entry->colour);
    r.group = entry->group;
    r.previousGroup = entry->previousGroup;
    r.backgroundColour = static_cast<std::int32_t>(entry->backgroundColour);
    r.fadeIn = entry->fadeIn;
    r.fadeOut = entry->fadeOut;
    r.volume = entry->volume;
    r.sourceTrack = 0;
    if (source) {
        std::int16_t index = 0;
        for (SampleInfo* t : Nodes<SampleInfo>(const_cast<Project*>(source)->tracks)) {
            if (t == entry->sourceTrack)
                break;
            ++index;
        }
        r.sourceTrack = index;
    }
    CopyToField(r.name, entry->name);
    CopyToField(r.source, source ? source->name : "");
    // An object without a source and without sound writes back the reference it kept when loaded.
    if (!source && IsObjectWithoutSound(*entry)) {
        CopyToField(r.source, entry->missingSource);
        r.sourceTrack = entry->missingTrack;
        r.sourceFlags = entry->missingFlags;
    }
}

} // namespace

// Returns the previous hook so it can be restored.
SourceProjectHook SetSourceProjectHook(SourceProjectHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

// Returns the project even when objects were left out or the file is cut off, then marked by
// loadErrors; null when the header, counts or creation fail.
Project* LoadVirtualProjectFile(const char* path)
{
    std::optional<FileAccess> file = FileAccess::Open(path, OpenMode::Existing);
    if (!file)
        return nullptr;
    DetectedHeaders headers;
    if (DetectFileKind(*file, path, headers) != FileKind::VirtualProject) {
        ShowMessage("Wroong file format !");
        return nullptr;
    }
    VipReader reader{*file, path, nullptr, {}};
    std::int32_t trackCount = 0;
    std::int32_t length = 0;
    if (!reader.ReadInt(trackCount) || !reader.ReadInt(length))
        return nullptr;
    // At least one track, at most kMaxTracks, and a length not below 0.
    if (trackCount < 1 || trackCount > kMaxTracks || length < 0) {
        ShowMessage("Wroong file format !");
        return nullptr;
    }
    ProjectParams params;
    params.length = length;
    params.bits = 16;
    params.storage = kStorageRam;
    params.trackCount = trackCount;
    params.kind = ProjectKind::Virtual;
    // The rate stored after the objects replaces this value once it is read.
    params.sampleRate = 22050;
    if (!SetProjectLocation(params, DirName(path), BaseName(path)))
        return nullptr;
    ProjectPtr project(CreateProject(params));
    if (!project)
        return nullptr;
    reader.project = project.get();
    ResetLoadedView(project.get());

    // A failing track stops reading; earlier tracks keep their objects.
    bool complete = true;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        if (!reader.ReadTrackObjects(track)) {
            complete = false;
            break;
        }
    }
    std::int32_t rate = 0;
    if (complete && reader.ReadInt(rate)) {
        project->sampleRate = rate;
        complete = ReadProjectTail(*file, path, project.get());
    }
    else {
        complete = false;
    }
    // Left-out objects or a cut-off file: saving this project over its file
    // would lose them, so it is marked.
    project->loadErrors = (!complete || reader.errors) ? 1 : 0;
    project->modified = 0;
    project->loadedFromFile = 1;
    // The state as loaded is the first step Undo can return to.
    SaveVirtualUndo(project.get());
    return project.release();
}

// Writes the layout the loader reads: two tags, track count, length, then per track a count and
// its records, the rate and the tail.
bool WriteVirtualProjectFile(Project* project, const char* path)
{
    if (!RequireVirtual(project) || !CheckProjectPath(path, false))
        return false;
    AtomicFile out(path);
    out.WriteTag("VORN");
    out.WriteTag("PLAY");
    out.WriteI32(project->trackCount);
    out.WriteI32(project->length);
    std::array<std::uint8_t, kObjectRecordSize> bytes{};
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        // The count written must equal the objects in the list, since the loader reads exactly
        // that many records.
        out.WriteI32(track->objectCount);
        for (PlayListEntry* entry : Nodes<PlayListEntry>(track->objects)) {
            ObjectRecord record;
            FillRecord(entry, record);
            EncodeObjectRecord(record, bytes);
            out.Write(bytes);
        }
    }
    out.WriteI32(project->sampleRate);
    WriteProjectTail(out, project);
    // Nothing replaces the file unless the commit succeeds; otherwise ShowWriteFailure's result is
    // returned.
    if (!out.Commit())
        return ShowWriteFailure(path, out.ErrorText());
    return true;
}

} // namespace twr
