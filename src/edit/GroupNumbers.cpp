/*
 * Hands out and rewrites object group numbers for virtual projects. UsedGroups builds a 65536-bit
 * set of every group and previous-group value held by objects of the registered virtual projects,
 * and FreshNumbers counts up from 1 past that set, marking each number it returns. The renumbering
 * functions first collect the distinct group values of the chosen objects, then map each value to
 * one fresh number in both fields, so objects that shared a group still share one afterwards.
 */
#include "edit/GroupNumbers.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "project/Project.h"

#include <algorithm>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

namespace twr {

namespace {

using GroupSet = std::bitset<65536>;

// Casting to uint16 folds any int32 into the bitset's 0..65535 index range: 70000 maps to 4464 and
// -1 to 65535.
std::size_t Key(std::int32_t group)
{
    return static_cast<std::uint16_t>(group);
}

void ForEachObject(Project* project, const std::function<void(PlayListEntry*)>& body)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects))
            body(object);
    }
}

// Numbers held by objects of the virtual projects, skipping one project.
std::unique_ptr<GroupSet> UsedGroups(const Project* skipped = nullptr)
{
    auto used = std::make_unique<GroupSet>();
    // Without system lists no number counts as used, so fresh numbering starts from 1.
    if (!gSystemLists)
        return used;
    for (Project* project : Nodes<Project>(gSystemLists->virtualProjects)) {
        if (project == skipped)
            continue;
        // Both fields count, because Ungroup restores the previous group, and reusing one would
        // merge groups later.
        ForEachObject(project, [&](PlayListEntry* object) {
            used->set(Key(object->group));
            used->set(Key(object->previousGroup));
        });
    }
    return used;
}

// Hands out numbers not in use, counting up from 1 for each renumbering.
class FreshNumbers {
public:
    explicit FreshNumbers(std::unique_ptr<GroupSet> used) : m_used(std::move(used)) {}

    std::int16_t Next()
    {
        // Skips numbers already in the set. With 1, 2 and 4 used, calls give 3 and then 5, and
        // each is marked so one instance never repeats it.
        while (m_counter < kGroupLimit && m_used->test(Key(m_counter)))
            ++m_counter;
        // 0 means no number below kGroupLimit is free.
        if (m_counter >= kGroupLimit)
            return 0;
        m_used->set(Key(m_counter));
        return static_cast<std::int16_t>(m_counter++);
    }

private:
    std::unique_ptr<GroupSet> m_used;
    std::int32_t m_counter = 1;
};

// Distinct non-zero numbers of the chosen objects in order of appearance.
std::vector<std::int16_t> GroupsOf(Project* project, bool (*chosen)(const PlayListEntry*))
{
    std::vector<std::int16_t> groups;
    ForEachObject(project, [&](PlayListEntry* object) {
        if (!chosen(object))
            return;
        for (const std::int16_t group : {object->group, object->previousGroup}) {
            // The linear search keeps first-appearance order and drops duplicates and 0, which
            // stands for no group.
            if (group != 0 && std::find(groups.begin(), groups.end(), group) == groups.end())
                groups.push_back(group);
        }
    });
    return groups;
}

void Replace(Project* project, bool (*chosen)(const PlayListEntry*), std::int16_t from, std::int16_t to)
{
    ForEachObject(project, [&](PlayListEntry* object) {
        if (!chosen(object))
            return;
        if (object->group == from)
            object->group = to;
        if (object->previousGroup == from)
            object->previousGroup = to;
    });
}

bool IsNew(const PlayListEntry* object)
{
    return (object->flags & kObjectNew) != 0;
}
bool Any(const PlayListEntry*)
{
    return true;
}

} // namespace

bool GroupInUse(std::int32_t group)
{
    return UsedGroups()->test(Key(group));
}

std::int16_t SmallestFreeGroup()
{
    return FreshNumbers(UsedGroups()).Next();
}

void RenumberNewObjects(Project* project)
{
    if (!project)
        return;
    // Every value is replaced once, each by a number that no object held
    // before, so a replaced value is never mistaken for a pending one.
    FreshNumbers fresh(UsedGroups());
    // Groups are collected before any replacement. With new objects holding 3 and 8 and 1 to 8 in
    // use, 3 becomes 9 and 8 becomes 10.
    for (const std::int16_t group : GroupsOf(project, IsNew))
        Replace(project, IsNew, group, fresh.Next());
    ForEachObject(project, [](PlayListEntry* object) { object->flags &= ~kObjectNew; });
}

void RenumberClipGroups(Project* clip)
{
    if (!clip)
        return;
    const std::unique_ptr<GroupSet> elsewhere = UsedGroups(clip);
    // The fresh set also holds the clip's own numbers, so a replacement never equals a clip group
    // that stays. With clip groups 2 and 5, and 2 used elsewhere, only 2 is replaced.
    FreshNumbers fresh(UsedGroups());
    for (const std::int16_t group : GroupsOf(clip, Any)) {
        if (elsewhere->test(Key(group)))
            Replace(clip, Any, group, fresh.Next());
    }
}

} // namespace twr
