#pragma once

namespace twr {

struct Project;
struct SampleInfo;

// The rules every object list of a virtual project keeps between edits: the
// list's links agree in both directions, the track's objectCount is the
// number of its objects, every object keeps the fade and length rules
// (ObjectIsConsistent) and the objects are in order of start. Physical
// projects, whose tracks hold no objects, pass. Null passes.
bool TrackObjectsConsistent(SampleInfo* track);
bool ProjectObjectsConsistent(Project* project);

// Called after every object edit: debug builds stop at the first edit that
// leaves a list broken, release builds check nothing.
#ifndef NDEBUG
void CheckObjectList(SampleInfo* track);
void CheckObjectLists(Project* project);
#else
inline void CheckObjectList(SampleInfo* /*track*/)
{}
inline void CheckObjectLists(Project* /*project*/)
{}
#endif

} // namespace twr
