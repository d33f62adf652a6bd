/*
 * Reconnects objects of virtual projects that have no sound because their source project was
 * missing, and counts or lists such objects. AttachMissingSources walks every open virtual
 * project, track and object, and hands each object whose stored source name matches the opened
 * project to AttachSource. AttachSource checks the stored track and the object's range before
 * taking a use of the track.
 */
#include "formats/MissingSources.h"

#include "core/MinList.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace twr {

bool AttachSource(PlayListEntry* object, Project* source)
{
    // An object that already has a source track is left as it is, and a virtual project is never
    // accepted as a source.
    if (!object || !source || source->IsVirtual() || object->sourceTrack)
        return false;
    SampleInfo* track = object->missingTrack >= 0 ? GetTrack(source, object->missingTrack) : nullptr;
    // The object's source range must lie within the source: start at least 0 and end at most the
    // source's length.
    if (!track || object->sourceStart < 0 || object->sourceEnd > source->length)
        return false;
    object->sourceProject = source;
    object->sourceTrack = track;
    AddUse(track);
    std::memset(object->missingSource, 0, sizeof object->missingSource);
    object->missingTrack = 0;
    object->missingFlags = 0;
    return true;
}

std::int32_t AttachMissingSources(Project* source)
{
    if (!source || source->IsVirtual() || !gSystemLists)
        return 0;
    // The name field need not end in a null byte, so strnlen bounds it by the field's size; the
    // same holds for missingSource below.
    const std::string_view name(source->name, strnlen(source->name, sizeof source->name));
    std::int32_t attached = 0;
    for (Project* vip : Nodes<Project>(gSystemLists->virtualProjects)) {
        std::uint32_t tracks = 0;
        std::uint32_t bit = 1;
        for (SampleInfo* track : Nodes<SampleInfo>(vip->tracks)) {
            for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
                if (!IsObjectWithoutSound(*object))
                    continue;
                const std::string_view wanted(object->missingSource,
                                              strnlen(object->missingSource, sizeof object->missingSource));
                if (EqualsIgnoringCase(wanted, name) && AttachSource(object, source)) {
                    ++attached;
                    // Bit i stands for the i-th track of the virtual project: objects attached on
                    // tracks 0 and 2 give 0b101, that is 5.
                    tracks |= bit;
                }
            }
            bit <<= 1;
        }
        if (tracks != 0)
            MarkObjectsChanged(vip, tracks);
    }
    return attached;
}

std::int32_t CountObjectsWithoutSound(Project* project)
{
    std::int32_t count = 0;
    if (!project)
        return 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects))
            if (IsObjectWithoutSound(*object))
                ++count;
    return count;
}

std::vector<std::string> MissingSourceNames(Project* project)
{
    std::vector<std::string> names;
    if (!project)
        return names;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (!IsObjectWithoutSound(*object))
                continue;
            const std::string name(object->missingSource, strnlen(object->missingSource, sizeof object->missingSource));
            // The first spelling met is kept; a later "ABC" after "abc" is dropped.
            if (std::ranges::none_of(names, [&](const std::string& n) { return EqualsIgnoringCase(n, name); }))
                names.push_back(name);
        }
    return names;
}

} // namespace twr
