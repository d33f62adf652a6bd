#pragma once

// Virtual projects with objects over physical source projects, for the tests
// of the object operations.

#include "TestSupport.h"

#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "edit/ObjectCreation.h"
#include "edit/ObjectListCheck.h"
#include "edit/PlayListEntryOps.h"

#include <vector>

using namespace twr;

namespace twrtest {

struct ObjectShape {
    SampleIndex start = 0;
    SampleIndex end = 0;
    SampleIndex sourceStart = 0;
    std::uint32_t flags = 0;
    std::int16_t group = 0;
    std::int32_t fadeIn = 0;
    std::int32_t fadeOut = 0;
};

// Start, end and source window of an object, for comparisons.
struct Window {
    SampleIndex start;
    SampleIndex end;
    SampleIndex sourceStart;
    SampleIndex sourceEnd;
    friend bool operator==(const Window&, const Window&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Window& w)
    {
        return out << "[" << w.start << ", " << w.end << ") from " << w.sourceStart << ".." << w.sourceEnd;
    }
};

inline Window WindowOf(const PlayListEntry* object)
{
    return {object->start, object->end, object->sourceStart, object->sourceEnd};
}

inline std::vector<PlayListEntry*> Objects(SampleInfo* track)
{
    std::vector<PlayListEntry*> objects;
    for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects))
        objects.push_back(object);
    return objects;
}

inline std::vector<Window> Windows(SampleInfo* track)
{
    std::vector<Window> windows;
    for (PlayListEntry* object : Objects(track))
        windows.push_back(WindowOf(object));
    return windows;
}

class ObjectTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        source = MakeProject({.length = 100000, .tracks = 2, .name = "SOURCE.RAP"});
        ASSERT_TRUE(source);
        virt = MakeProject({.length = 10000, .tracks = 4, .kind = ProjectKind::Virtual, .name = "ARRANGE.VIP"});
        ASSERT_TRUE(virt);
    }

    void TearDown() override
    {
        // Objects hold uses of the source's tracks: free them first.
        for (ProjectPtr& project : others)
            project.reset();
        virt.reset();
        source.reset();
        EngineTest::TearDown();
    }

    SampleInfo* Track(std::int32_t t) { return GetTrack(virt.get(), t); }
    SampleInfo* SourceTrack(std::int32_t t = 0) { return GetTrack(source.get(), t); }

    // An object on track t of the project (default: virt) playing the source's
    // track sourceT, made as the object commands make them.
    PlayListEntry* Add(std::int32_t t, const ObjectShape& shape, Project* project = nullptr, std::int32_t sourceT = 0)
    {
        SampleInfo* track = GetTrack(project ? project : virt.get(), t);
        if (!track)
            return nullptr;
        PlayListEntry* object = PlaceObject(track, {source.get(), SourceTrack(sourceT), shape.sourceStart,
                                                    shape.sourceStart + shape.end - shape.start, shape.start});
        if (!object)
            return nullptr;
        object->flags = shape.flags;
        object->group = shape.group;
        object->fadeIn = shape.fadeIn;
        object->fadeOut = shape.fadeOut;
        return object;
    }

    // Another virtual project, freed before the source.
    Project* OtherVirtual(const char* name, std::int32_t tracks = 2)
    {
        others.push_back(MakeProject({.length = 10000, .tracks = tracks, .kind = ProjectKind::Virtual, .name = name}));
        return others.back().get();
    }

    ProjectPtr source;
    ProjectPtr virt;
    std::vector<ProjectPtr> others;
};

} // namespace twrtest
