/*
 * Supplies the setup and project description that twrtool's commands share. ToolSession
 * initialises the globals and reads the settings on construction, and frees every project and the
 * globals on destruction, so a command creates it before opening files and keeps it alive until
 * its output is built. OneLineErrors swaps in a message sink that prints each message to stderr as
 * one line and puts the old sink back when it goes. AddProjectMembers turns a loaded project into
 * ordered JSON members through the helpers here, and QuietFileKind reports a file's detected kind
 * code.
 */
#include "ProjectJson.h"

#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/Settings.h"
#include "core/SystemLists.h"
#include "formats/FileAccess.h"
#include "formats/FileKind.h"
#include "project/Project.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

using namespace twr;

namespace {

void FreeAllProjects()
{
    if (!gSystemLists)
        return;
    // Virtual projects first: their objects hold uses of physical tracks.
    for (Project* p : Nodes<Project>(gSystemLists->virtualProjects))
        FreeProject(p);
    for (Project* p : Nodes<Project>(gSystemLists->physicalProjects))
        FreeProject(p);
}

std::int32_t SourceTrackIndex(const PlayListEntry* entry)
{
    // An object whose sound is missing keeps its track number in missingTrack; otherwise the index
    // is the position of sourceTrack in its project's track list, e.g. the third track gives 2,
    // and -1 when there is no source project or the track is not in that list.
    if (IsObjectWithoutSound(*entry))
        return entry->missingTrack;
    if (!entry->sourceProject)
        return -1;
    std::int32_t index = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(entry->sourceProject->tracks)) {
        if (track == entry->sourceTrack)
            return index;
        ++index;
    }
    return -1;
}

Json RangesJson(Project* project)
{
    Json ranges = Json::array();
    for (PlayListEntry* r : Nodes<PlayListEntry>(project->ranges)) {
        ranges.push_back({{"name", std::string(r->name)},
                          {"start", r->sourceStart},
                          {"end", r->sourceEnd},
                          {"lower", r->lowerBound},
                          {"upper", r->upperBound}});
    }
    return ranges;
}

Json CursorsJson(Project* project)
{
    Json cursors = Json::array();
    for (PlayListEntry* c : Nodes<PlayListEntry>(project->cursors))
        cursors.push_back({{"name", std::string(c->name)}, {"position", c->sourceStart}});
    return cursors;
}

Json SettingsJson(const Project* p)
{
    return {{"sections", p->sectionCount},      {"active_section", p->activeSection},
            {"draw_mode", p->objectDrawMode},   {"grid", p->gridShown},
            {"vertical_fix", p->verticalFix},   {"beats_per_bar", p->beatsPerBar},
            {"beat_unit", p->beatUnit},         {"tempo", static_cast<double>(p->tempo)},
            {"ppq", p->pulsesPerQuarter},       {"raster_step", p->rasterStep},
            {"raster_offset", p->rasterOffset}, {"raster_on", p->rasterOn},
            {"raster_kind", p->rasterKind},     {"time_unit", p->timeUnit}};
}

Json MediaLinkJson(const Project* p)
{
    return {{"file", std::string(p->mediaLinkFile)},
            {"flags", p->mediaLinkFlags},
            {"value", p->mediaLinkValue},
            {"factor", p->mediaLinkFactor}};
}

Json ObjectJson(const PlayListEntry* e)
{
    const bool missing = IsObjectWithoutSound(*e);
    // source is the source project's name, else for a missing sound the recorded missingSource,
    // else an empty string.
    return {{"name", std::string(e->name)},
            {"source", std::string(e->sourceProject ? e->sourceProject->name
                                   : missing        ? e->missingSource
                                                    : "")},
            {"source_missing", missing},
            {"source_track", SourceTrackIndex(e)},
            {"source_start", e->sourceStart},
            {"source_end", e->sourceEnd},
            {"start", e->start},
            {"end", e->end},
            {"hotspot", e->hotspot},
            {"fade_in", e->fadeIn},
            {"fade_out", e->fadeOut},
            {"volume", e->volume},
            {"group", e->group},
            {"previous_group", e->previousGroup},
            {"flags", e->flags},
            {"colour", e->colour},
            {"background", e->backgroundColour}};
}

// One list of objects per track.
Json ObjectsJson(Project* project)
{
    Json tracks = Json::array();
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        Json objects = Json::array();
        for (PlayListEntry* e : Nodes<PlayListEntry>(track->objects))
            objects.push_back(ObjectJson(e));
        tracks.push_back(std::move(objects));
    }
    return tracks;
}

} // namespace

ToolSession::OneLineErrors::OneLineErrors()
{
    // Breaks become one space, blanks right after a break are dropped and trailing blanks trimmed:
    // "Cannot open\n  x.wav\r\n" prints as "Cannot open x.wav". A \r\n adds only one space because
    // the second break finds one already there.
    previous = SetMessageSink([](std::string_view text) {
        std::string line;
        bool afterBreak = false;
        for (char c : text) {
            if (c == '\n' || c == '\r') {
                if (!line.empty() && line.back() != ' ')
                    line += ' ';
                afterBreak = true;
            }
            else if (!(afterBreak && c == ' ')) {
                line += c;
                afterBreak = false;
            }
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::fprintf(stderr, "%s\n", line.c_str());
    });
}

ToolSession::OneLineErrors::~OneLineErrors()
{
    // Restores the sink that was active when this object was built.
    SetMessageSink(std::move(previous));
}

ToolSession::ToolSession()
{
    m_ok = InitGlobals();
    // Settings are read only when InitGlobals succeeded; the commands check Ok before doing
    // anything else.
    if (m_ok)
        ReadSettings();
}

ToolSession::~ToolSession()
{
    // Runs whether or not initialisation succeeded.
    FreeAllProjects();
    ReleaseGlobals();
}

std::int32_t QuietFileKind(const char* path)
{
    // Detection runs while this MessageCollector is in scope.
    MessageCollector silent;
    std::optional<FileAccess> file = FileAccess::Open(path, OpenMode::Existing);
    // -1 when the file cannot be opened; otherwise the code KindCode gives for the detected kind.
    if (!file)
        return -1;
    DetectedHeaders headers;
    return KindCode(DetectFileKind(*file, path, headers, WaveMessages::Hold));
}

void AddProjectMembers(Json& json, Project* p)
{
    const SampleInfo* first = GetTrack(p, 0);
    json["name"] = std::string(p->name);
    json["virtual"] = p->IsVirtual();
    json["storage"] = p->storage;
    json["tracks"] = p->trackCount;
    // bits comes from the first track and is 0 for a project without tracks.
    json["bits"] = first ? first->bits : 0;
    json["rate"] = p->sampleRate;
    json["length"] = p->length;
    json["current_range"] = {{"start", p->currentRange.start},
                             {"end", p->currentRange.end},
                             {"upper", p->currentRange.upper},
                             {"lower", p->currentRange.lower}};
    json["ranges"] = RangesJson(p);
    json["cursors"] = CursorsJson(p);
    json["settings"] = SettingsJson(p);
    json["media_link"] = MediaLinkJson(p);
    // Only virtual projects get the objects member, one array of objects per track.
    if (p->IsVirtual())
        json["objects"] = ObjectsJson(p);
}
