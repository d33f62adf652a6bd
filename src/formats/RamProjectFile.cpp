/*
 * Loads and writes RAM project files. Loading opens the file, checks its kind and header, and
 * makes sure the file holds every announced sample before any project is created. It then fills
 * the tracks, reads the tail and builds the graphic data. Writing streams the header, each track's
 * samples and the tail into an AtomicFile, which is committed last.
 */
#include "formats/RamProjectFile.h"

#include "core/AtomicFile.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/TrackReader.h"
#include "edit/SamplePrimitives.h"
#include "formats/FileAccess.h"
#include "formats/FileKind.h"
#include "formats/NativeHeader.h"
#include "formats/ProjectDirectories.h"
#include "formats/ProjectTail.h"
#include "formats/TrackFill.h"
#include "project/Project.h"

#include <cstdio>
#include <string>

namespace twr {

namespace {

// Builds the header's values with RAM storage, placed in the file's directory under its base name;
// nullopt when that location cannot be set.
std::optional<ProjectParams> ParamsFor(const SampleHeader& header, const char* path)
{
    ProjectParams params = ParamsFromHeader(header, kStorageRam);
    if (!SetProjectLocation(params, DirName(path), BaseName(path)))
        return std::nullopt;
    return params;
}

} // namespace

Project* LoadRamProjectFile(const char* path, std::int32_t kind)
{
    std::optional<FileAccess> file = FileAccess::Open(path, OpenMode::Existing);
    if (!file)
        return nullptr;
    DetectedHeaders headers;
    // A wrong kind argument gets the same message as a file of another kind.
    if (DetectFileKind(*file, path, headers) != FileKind::RamProject || kind != kLoadRam) {
        ShowMessage("Wroong file format !");
        return nullptr;
    }
    const SampleHeader& header = headers.sample;
    if (!headers.headerComplete || !CheckNativeHeader(header))
        return nullptr;
    // Nothing is allocated for samples the file does not hold.
    const std::int64_t sampleBytes =
        static_cast<std::int64_t>(header.length) * header.channels * BytesPerSample(header.bits);
    // Example: a header of 1000 frames, 2 channels and 2 bytes per sample needs 4000 bytes; with
    // 3000 bytes left the load stops here, before CreateProject.
    if (sampleBytes > file->Remaining()) {
        ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", path, static_cast<long>(sampleBytes),
                     static_cast<long>(file->Remaining()));
        return nullptr;
    }
    const std::optional<ProjectParams> params = ParamsFor(header, path);
    if (!params)
        return nullptr;
    // Ownership passes to the caller only through the release at the end; every earlier return
    // leaves the project to ProjectPtr.
    ProjectPtr project(CreateProject(*params));
    if (!project)
        return nullptr;
    project->sampleRate = header.rate;
    ResetLoadedView(project.get());
    if (!FillTracks(*file, path, project.get(), SampleCoding::Signed16LE, ChannelLayout::Sequential))
        return nullptr;
    // A cut-off tail loses ranges, cursors or settings: the project is
    // marked, so that it is not silently saved over its file.
    if (!ReadProjectTail(*file, path, project.get()))
        project->loadErrors = 1;
    file->Close();
    BuildProjectGraphic(project.get(), 0, project->length);
    // A load counts as unmodified even when loadErrors was set above.
    project->modified = 0;
    project->loadedFromFile = 1;
    return project.release();
}

bool WriteRamProjectFile(Project* project, const char* path)
{
    if (!RequirePhysical(project) || !CheckProjectPath(path, false))
        return false;
    AtomicFile out(path);
    WriteNativeHeader(out, "SAMR", HeaderOf(project, FileKind::RamProject));
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        TrackReader reader(track);
        if (!reader.Ok())
            return ShowWriteFailure(path, "cannot read the samples");
        // Tracks go out one after another in list order, each in pieces until Next returns an
        // empty span.
        for (auto bytes = reader.Next(1 << 20); !bytes.empty(); bytes = reader.Next(1 << 20))
            out.Write(bytes);
    }
    WriteProjectTail(out, project);
    if (!out.Commit())
        return ShowWriteFailure(path, out.ErrorText());
    return true;
}

} // namespace twr
