#include "formats/HdProjectFile.h"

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
#include "project/Project.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool SameFile(const std::string& a, const char* b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

std::int64_t SizeOf(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

// Writes the samples of one track level into a block file (atomically).
bool WriteBlockFileCopy(SampleInfo* track, const std::string& name)
{
    AtomicFile out(name);
    TrackReader reader(track);
    if (!reader.Ok())
        return ShowWriteFailure(name.c_str(), "cannot read the samples");
    for (auto bytes = reader.Next(1 << 20); !bytes.empty(); bytes = reader.Next(1 << 20))
        out.Write(bytes);
    if (!out.Commit())
        return ShowWriteFailure(name.c_str(), out.ErrorText());
    return true;
}

bool WriteBlockFilesFor(Project* project, const std::string& directory, const std::string& name)
{
    std::int32_t t = 0;
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        const std::string sampleName = SampleFileName(directory.c_str(), name.c_str(), t);
        const bool own = track->blockFile && SameFile(sampleName, track->blockFile->name);
        if (!own) {
            if (!WriteBlockFileCopy(track, sampleName))
                return false;
            if (track->graphic &&
                !WriteBlockFileCopy(track->graphic, GraphicFileName(directory.c_str(), name.c_str(), t)))
                return false;
        }
        ++t;
    }
    return true;
}

} // namespace

bool CheckHdBlockFiles(const char* directory, const char* name, const SampleHeader& header, bool* graphicUsable)
{
    // Opening attaches the files as they are: a sample file shorter than the
    // header says would be grown with silence, so it is refused instead.
    const std::int64_t width = BytesPerSample(header.bits);
    const std::int64_t needed = width * header.length;
    bool graphic = true;
    for (std::int32_t t = 0; t < header.channels; ++t) {
        const std::string sampleName = SampleFileName(directory, name, t);
        const std::int64_t size = SizeOf(sampleName);
        if (size < 0) {
            ShowMessageF("Cannot open File\n %s\n", sampleName.c_str());
            return false;
        }
        if (size < needed) {
            ShowMessageF("Read error in File %s\nRequested: %ld Actual: %ld\n", sampleName.c_str(),
                         static_cast<long>(needed), static_cast<long>(size));
            return false;
        }
        if (SizeOf(GraphicFileName(directory, name, t)) < width * (header.length / kGraphicReduction))
            graphic = false;
    }
    if (graphicUsable)
        *graphicUsable = graphic;
    return true;
}

Project* LoadHdProjectFile(const char* path)
{
    std::optional<FileAccess> file = FileAccess::Open(path, OpenMode::Existing);
    if (!file)
        return nullptr;
    DetectedHeaders headers;
    if (DetectFileKind(*file, path, headers) != FileKind::HdProject) {
        ShowMessage("This is not a HD-Projekt !");
        return nullptr;
    }
    const SampleHeader& header = headers.sample;
    if (!headers.headerComplete || !CheckNativeHeader(header))
        return nullptr;

    ProjectParams params = ParamsFromHeader(header, kStorageHd);
    params.hdFiles = BlockFileOpen::Attach;
    if (!SetProjectLocation(params, DirName(path), BaseName(path)))
        return nullptr;

    bool graphicUsable = true;
    if (!CheckHdBlockFiles(params.directory, params.name, header, &graphicUsable))
        return nullptr;

    ProjectPtr project(CreateProject(params));
    if (!project)
        return nullptr;
    project->sampleRate = header.rate;
    ResetLoadedView(project.get());
    ReadProjectTail(*file, path, project.get());
    file->Close();
    if (graphicUsable) {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks))
            if (track->graphic)
                BuildSubSample(track->graphic, 0, track->graphic->length);
    } else {
        BuildProjectGraphic(project.get(), 0, project->length);
    }
    project->modified = 0;
    return project.release();
}

bool WriteHdProjectFile(Project* project, const char* path)
{
    if (!RequirePhysical(project))
        return false;
    const std::string name = BaseName(path);
    if (!WriteBlockFilesFor(project, DirName(path), name))
        return false;
    AtomicFile out(path);
    WriteNativeHeader(out, "SAMH", HeaderOf(project, FileKind::HdProject));
    WriteProjectTail(out, project);
    if (!out.Commit())
        return ShowWriteFailure(path, out.ErrorText());
    return true;
}
