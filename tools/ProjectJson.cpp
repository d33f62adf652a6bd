#include "ProjectJson.h"

#include "Json.h"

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

void WriteRanges(JsonWriter& json, Project* project)
{
    json.Key("ranges").BeginArray();
    for (PlayListEntry* r : Nodes<PlayListEntry>(project->ranges)) {
        json.BeginObject();
        json.Key("name").String(r->name);
        json.Key("start").Number(r->sourceStart);
        json.Key("end").Number(r->sourceEnd);
        json.Key("lower").Number(r->lowerBound);
        json.Key("upper").Number(r->upperBound);
        json.EndObject();
    }
    json.EndArray();
    json.Key("cursors").BeginArray();
    for (PlayListEntry* c : Nodes<PlayListEntry>(project->cursors)) {
        json.BeginObject();
        json.Key("name").String(c->name);
        json.Key("position").Number(c->sourceStart);
        json.EndObject();
    }
    json.EndArray();
}

void WriteSettings(JsonWriter& json, const Project* p)
{
    json.Key("settings").BeginObject();
    json.Key("sections").Number(p->sectionCount);
    json.Key("active_section").Number(p->activeSection);
    json.Key("draw_mode").Number(p->objectDrawMode);
    json.Key("grid").Number(p->gridShown);
    json.Key("vertical_fix").Number(p->verticalFix);
    json.Key("beats_per_bar").Number(p->beatsPerBar);
    json.Key("beat_unit").Number(p->beatUnit);
    json.Key("tempo").Number(static_cast<double>(p->tempo));
    json.Key("ppq").Number(p->pulsesPerQuarter);
    json.Key("raster_step").Number(p->rasterStep);
    json.Key("raster_offset").Number(p->rasterOffset);
    json.Key("raster_on").Number(p->rasterOn);
    json.Key("raster_kind").Number(p->rasterKind);
    json.Key("time_unit").Number(p->timeUnit);
    json.EndObject();
    json.Key("media_link").BeginObject();
    json.Key("file").String(p->mediaLinkFile);
    json.Key("flags").Number(p->mediaLinkFlags);
    json.Key("value").Number(p->mediaLinkValue);
    json.Key("factor").Number(p->mediaLinkFactor);
    json.EndObject();
}

void WriteObjects(JsonWriter& json, Project* project)
{
    json.Key("objects").BeginArray();
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        json.BeginArray();
        for (PlayListEntry* e : Nodes<PlayListEntry>(track->objects)) {
            json.BeginObject();
            json.Key("name").String(e->name);
            json.Key("source").String(e->sourceProject ? e->sourceProject->name : "");
            json.Key("source_track").Number(SourceTrackIndex(e));
            json.Key("source_start").Number(e->sourceStart);
            json.Key("source_end").Number(e->sourceEnd);
            json.Key("start").Number(e->start);
            json.Key("end").Number(e->end);
            json.Key("hotspot").Number(e->hotspot);
            json.Key("fade_in").Number(e->fadeIn);
            json.Key("fade_out").Number(e->fadeOut);
            json.Key("volume").Number(e->volume);
            json.Key("group").Number(e->group);
            json.Key("previous_group").Number(e->previousGroup);
            json.Key("flags").Number(e->flags);
            json.Key("colour").Number(e->colour);
            json.Key("background").Number(e->backgroundColour);
            json.EndObject();
        }
        json.EndArray();
    }
    json.EndArray();
}

} // namespace

ToolSession::OneLineErrors::OneLineErrors()
{
    previous = SetMessageSink([](std::string_view text) {
        std::string line;
        bool afterBreak = false;
        for (char c : text) {
            if (c == '\n' || c == '\r') {
                if (!line.empty() && line.back() != ' ')
                    line += ' ';
                afterBreak = true;
            } else if (!(afterBreak && c == ' ')) {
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
    SetMessageSink(std::move(previous));
}

ToolSession::ToolSession()
{
    m_ok = InitGlobals();
    if (m_ok)
        ReadSettings();
}

ToolSession::~ToolSession()
{
    FreeAllProjects();
    ReleaseGlobals();
}

std::int32_t QuietFileKind(const char* path)
{
    MessageCollector silent;
    std::optional<FileAccess> file = FileAccess::Open(path, OpenMode::Existing);
    if (!file)
        return -1;
    DetectedHeaders headers;
    return KindCode(DetectFileKind(*file, path, headers, WaveMessages::Hold));
}

void WriteProjectMembers(JsonWriter& json, Project* p)
{
    const SampleInfo* first = GetTrack(p, 0);
    json.Key("name").String(p->name);
    json.Key("virtual").Bool(p->IsVirtual());
    json.Key("storage").Number(p->storage);
    json.Key("tracks").Number(p->trackCount);
    json.Key("bits").Number(first ? first->bits : 0);
    json.Key("rate").Number(p->sampleRate);
    json.Key("length").Number(p->length);
    json.Key("current_range").BeginObject();
    json.Key("start").Number(p->currentRange.start);
    json.Key("end").Number(p->currentRange.end);
    json.Key("upper").Number(p->currentRange.upper);
    json.Key("lower").Number(p->currentRange.lower);
    json.EndObject();
    WriteRanges(json, p);
    WriteSettings(json, p);
    if (p->IsVirtual())
        WriteObjects(json, p);
}

void WriteMessages(JsonWriter& json, const std::vector<std::string>& messages)
{
    json.Key("messages").BeginArray();
    for (const std::string& text : messages)
        json.String(text);
    json.EndArray();
}
