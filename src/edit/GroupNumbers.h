#pragma once

#include <cstdint>

namespace twr {

struct Project;

// Group numbers of objects. A number is in use when an object of any virtual
// project holds it as group or previous group. User-interface thread only.

inline constexpr std::int32_t kGroupLimit = 60000; // group numbers stay below

// True when some object of some virtual project carries the number.
bool GroupInUse(std::int32_t group);
// The smallest number from 1 upward not in use; 0 when every one is taken.
std::int16_t SmallestFreeGroup();

// After a split or clone: each group number of the project's new objects
// (flag kObjectNew) is replaced, in both fields of every new object, by a
// fresh number, so the new pieces leave their originals' groups but stay
// grouped among themselves. Then the flag is cleared on every object.
void RenumberNewObjects(Project* project);
// Before the virtual clip is pasted: each group number of the clip that is
// also in use in another virtual project is replaced by a fresh number in
// every object of the clip; the others stay.
void RenumberClipGroups(Project* clip);

} // namespace twr
