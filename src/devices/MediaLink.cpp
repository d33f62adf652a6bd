/*
 * Ties a medium to a project, or to the program-wide link named by a null project, through the
 * file, flags, offset, device id and factor reached via LinkFields. A link counts as open only
 * while its open bit is set and its id still finds a medium in the service, so a stale bit or id
 * matches nothing. LinkedMedia turns playback engine events into rate changes, seeks, plays and
 * stops. A hook that closes a freed project's medium is installed on the first open.
 */
#include "devices/MediaLink.h"

#include "core/MinList.h"
#include "core/SystemLists.h"
#include "core/Text.h"

#include <algorithm>
#include <cstring>

namespace twr {

ProgramMediaLink gProgramMediaLink{};

namespace {

// A freed project takes its open medium with it.
void CloseOnFree(Project* project)
{
    CloseMediaLinkIfOpen(project);
}

void WatchProjectFrees()
{
    static const bool installed = [] {
        SetProjectFreeHook(&CloseOnFree);
        return true;
    }();
    (void)installed;
}

// The other link that holds `file` open, or nothing.
bool FindOtherOpenLink(Project* self, const char* file, Project*& other)
{
    // Names are compared as terminated C strings, and the asking link itself never counts as the
    // other holder.
    auto holds = [&](Project* link) {
        const MediaLinkFields f = LinkFields(link);
        return link != self && MediaLinkIsOpen(link) && std::strcmp(f.file, file) == 0;
    };
    // When a project asks, the program-wide link is checked first; a match reports other as null,
    // so the caller closes the program-wide link.
    if (self && holds(nullptr)) {
        other = nullptr;
        return true;
    }
    if (!gSystemLists)
        return false;
    for (MinList* list : {&gSystemLists->physicalProjects, &gSystemLists->virtualProjects}) {
        for (Project* project : Nodes<Project>(*list)) {
            if (holds(project)) {
                other = project;
                return true;
            }
        }
    }
    return false;
}

MediaId TryOpen(Project* link, std::string& error)
{
    const MediaLinkFields f = LinkFields(link);
    // The name is cut at kMediaLinkNameSize bytes, so a field filled to the end without a
    // terminator still gives a bounded string.
    const std::string file(f.file, strnlen(f.file, kMediaLinkNameSize));
    return OpenMedium(file, error);
}

class LinkedMedia final : public PlaybackMediaSync {
    // The factor the link's medium plays at ("FX"; 1 when not set).
    static double Factor(const Project* project)
    {
        return project->mediaLinkFactor > 0.0 ? project->mediaLinkFactor : 1.0;
    }
    // Whether the project's medium plays along with it now.
    static bool Follows(Project* project)
    {
        return (project->mediaLinkFlags & kMediaPlayAlways) && MediaLinkIsOpen(project) && MediaLinkDevice(project);
    }

public:
    void PlaybackStarted(Project* project, SampleIndex position) override
    {
        // Playback only starts the medium when the link is set to play always and names a file; a
        // failed open leaves the project playing alone.
        if (!(project->mediaLinkFlags & kMediaPlayAlways) || project->mediaLinkFile[0] == '\0')
            return;
        std::string ignored;
        if (!OpenMediaLink(project, ignored))
            return;
        MediaDevice* device = MediaLinkDevice(project);
        // The rate is set before the seek and play, so the medium starts at the project's factor.
        device->SetRate(Factor(project));
        SeekMediaLink(project, MediaTimeAt(project, position));
        PlayMediaLink(project);
    }
    void PlaybackJumped(Project* project, SampleIndex position) override
    {
        if (!Follows(project))
            return;
        SeekMediaLink(project, MediaTimeAt(project, position));
        PlayMediaLink(project);
    }
    void PlaybackSpeedChanged(Project* project, double ratio) override
    {
        if (!Follows(project))
            return;
        // The engine's speed ratio scales the link's own factor; for example, factor 0.5 with
        // ratio 2 plays the medium at 1.0.
        MediaLinkDevice(project)->SetRate(Factor(project) * ratio);
    }
    void PlaybackStopped(Project* project) override
    {
        if (!project || !MediaLinkIsOpen(project))
            return;
        StopMediaLink(project);
        // With Load always new the medium is closed after each playback, so the next start reopens
        // it from the file.
        if (project->mediaLinkFlags & kMediaLoadNew)
            CloseMediaLink(project);
    }
};

} // namespace

MediaLinkFields LinkFields(Project* link)
{
    if (!link) {
        ProgramMediaLink& g = gProgramMediaLink;
        // The program-wide link has no factor field, so factor is null and callers test it before
        // use.
        return {g.file, &g.flags, &g.offset, &g.device, nullptr};
    }
    return {link->mediaLinkFile, &link->mediaLinkFlags, &link->mediaLinkValue, &link->mediaLinkDevice,
            &link->mediaLinkFactor};
}

bool MediaLinkIsOpen(Project* link)
{
    return MediaLinkDevice(link) != nullptr;
}

MediaDevice* MediaLinkDevice(Project* link)
{
    const MediaLinkFields f = LinkFields(link);
    if (!(*f.flags & kMediaOpen) || *f.device == 0)
        return nullptr;
    return FindMedium(*f.device);
}

bool OpenMediaLink(Project* link, std::string& error)
{
    const MediaLinkFields f = LinkFields(link);
    if (MediaLinkIsOpen(link))
        return true;
    // A project loaded from a file may carry the open bit of its last run.
    *f.flags &= ~kMediaOpen;
    *f.device = 0;
    WatchProjectFrees();
    MediaId id = TryOpen(link, error);
    Project* other = nullptr;
    // The open is retried only when another open link holds the same file, since the sequencer
    // refuses a second MIDI file while one is open.
    if (id == 0 && FindOtherOpenLink(link, f.file, other)) {
        CloseMediaLink(other);
        id = TryOpen(link, error);
    }
    if (id == 0)
        return false;
    *f.device = id;
    *f.flags |= kMediaOpen;
    return true;
}

void SeekMediaLink(Project* link, std::int64_t ms)
{
    if (MediaDevice* device = MediaLinkDevice(link))
        (void)device->Seek(ms + 1);
}

void CueMediaLink(Project* link)
{
    if (MediaDevice* device = MediaLinkDevice(link))
        (void)device->Cue();
}

void PlayMediaLink(Project* link)
{
    if (MediaDevice* device = MediaLinkDevice(link))
        (void)device->Play();
}

void StopMediaLink(Project* link)
{
    if (MediaDevice* device = MediaLinkDevice(link))
        device->Stop();
}

void CloseMediaLink(Project* link)
{
    const MediaLinkFields f = LinkFields(link);
    CloseMedium(*f.device);
    *f.device = 0;
    *f.flags &= ~kMediaOpen;
}

void CloseMediaLinkIfOpen(Project* link)
{
    const MediaLinkFields f = LinkFields(link);
    if (*f.flags & kMediaOpen)
        CloseMediaLink(link);
}

std::int64_t MediaTimeAt(const Project* project, SampleIndex position)
{
    if (project->sampleRate <= 0)
        return 0;
    // Worked example: position 44100, offset 0 and rate 44100 give 44100 * 1000 / 44100 = 1000 ms;
    // an offset that drives frames below zero gives 0.
    const std::int64_t frames = std::int64_t{position} + project->mediaLinkValue;
    return std::max<std::int64_t>(frames * 1000 / project->sampleRate, 0);
}

void FollowMediaPosition(Project* project)
{
    if (!project || !(project->mediaLinkFlags & kMediaPlayAlways))
        return;
    const MarkedRange& range = project->currentRange;
    // The smaller border is taken, so a range marked from right to left still seeks to its start.
    SampleIndex position = std::min(range.start, range.end);
    if (position < 0 || position >= project->length)
        position = 0;
    if (MediaLinkIsOpen(project))
        SeekMediaLink(project, MediaTimeAt(project, position));
}

bool StartMediaTest(Project* link, std::string& error)
{
    if (!OpenMediaLink(link, error))
        return false;
    const MediaLinkFields f = LinkFields(link);
    // Only projects carry a factor; the program-wide test plays the medium at its own speed.
    if (f.factor)
        MediaLinkDevice(link)->SetRate(*f.factor > 0.0 ? *f.factor : 1.0);
    SeekMediaLink(link, 0);
    CueMediaLink(link);
    PlayMediaLink(link);
    return true;
}

void EndMediaTest(Project* link)
{
    StopMediaLink(link);
    if (*LinkFields(link).flags & kMediaLoadNew)
        CloseMediaLink(link);
}

void PlayProgramMediaLink()
{
    PlayMediaLink(nullptr);
}

void HandMediaLinkToRecording(Project* project)
{
    ProgramMediaLink& g = gProgramMediaLink;
    if (!project || !(g.flags & kMediaPlayAlways))
        return;
    StopMediaLink(nullptr);
    CloseMediaLink(nullptr);
    CopyToField(project->mediaLinkFile, std::string_view(g.file, strnlen(g.file, kMediaLinkNameSize)));
    // The open bit is dropped because the medium was just closed; the project opens it again when
    // its playback starts.
    project->mediaLinkFlags = g.flags & ~kMediaOpen;
    project->mediaLinkValue = g.offset;
    project->mediaLinkDevice = 0;
    project->playModeFlags |= kPlayOnceFlag;
}

PlaybackMediaSync& LinkedMediaSync()
{
    static LinkedMedia sync;
    return sync;
}

} // namespace twr
