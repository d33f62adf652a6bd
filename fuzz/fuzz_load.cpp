// Feeds arbitrary bytes to the file detector, the sample import and the
// three project loaders, and writes back whatever they load. Everything runs
// in a private scratch directory that also holds a small source project (for
// virtual projects) and block files (for HD projects), so that those paths
// get past their first checks.
#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/SystemLists.h"
#include "formats/FileAccess.h"
#include "formats/FileKind.h"
#include "formats/HdProjectFile.h"
#include "formats/ProjectFile.h"
#include "formats/RamProjectFile.h"
#include "formats/SampleImport.h"
#include "formats/VirtualProjectFile.h"
#include "formats/WaveExport.h"
#include "project/Project.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace twr;

namespace {

std::string gDirectory;

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void FreeAllProjects()
{
    for (Project* p : Nodes<Project>(gSystemLists->virtualProjects))
        FreeProject(p);
    for (Project* p : Nodes<Project>(gSystemLists->physicalProjects))
        FreeProject(p);
}

// A source project for virtual projects ("SRC.RAP": two tracks of 64
// samples) and block files for HD projects named "in.hdp" (two tracks of
// 256 bytes).
void PrepareDirectory()
{
    // tmpfs when there is one: the savers sync every file they write.
    char pattern[] = "/dev/shm/twr-fuzz-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm"))
        std::snprintf(pattern, sizeof pattern, "%s", "/tmp/twr-fuzz-XXXXXX");
    const char* made = ::mkdtemp(pattern);
    if (!made)
        std::abort();
    gDirectory = made;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gDirectory, ignored);
    });
    for (char* setting :
         {gSettings.ramDirectory, gSettings.hdDirectory, gSettings.vipDirectory, gSettings.importDirectory})
        std::snprintf(setting, kSettingsTextSize, "%s", gDirectory.c_str());
    ProjectParams params;
    params.length = 64;
    params.bits = 16;
    params.trackCount = 2;
    std::snprintf(params.name, sizeof params.name, "SRC.RAP");
    std::snprintf(params.directory, sizeof params.directory, "%s", gDirectory.c_str());
    Project* source = CreateProject(params);
    if (!source || !SaveProjectFile(source, (gDirectory + "/SRC.RAP").c_str()))
        std::abort();
    FreeProject(source);
    const std::string zeros(256, '\0');
    for (const char* name : {"/in.S0°", "/in.S1°", "/in.H0°"})
        WriteBytes(gDirectory + name, reinterpret_cast<const std::uint8_t*>(zeros.data()), zeros.size());
}

// What a project file keeps of a project, in comparable form.
std::string Describe(const Project* p)
{
    return std::to_string(static_cast<int>(p->kind)) + " " + std::to_string(p->trackCount) + " " +
           std::to_string(p->length) + " " + std::to_string(p->sampleRate) + " " + std::to_string(p->rangeCount) + " " +
           std::to_string(p->cursorCount);
}

void Exercise(Project* project)
{
    if (!project)
        return;
    // Whatever loads must also save and export without harm.
    (void)SaveProjectFile(project, (gDirectory + "/out.bin").c_str());
    (void)ExportWave(project, (gDirectory + "/out.wav").c_str());
    // Saved in its own format and loaded again, it is the same project.
    const char* extension = project->IsVirtual() ? ".vip" : project->storage == kStorageHd ? ".hdp" : ".rap";
    const std::string again = gDirectory + "/again" + extension;
    if (!SaveProjectFile(project, again.c_str()))
        return;
    Project* reloaded = OpenProjectFile(again.c_str());
    if (!reloaded || Describe(reloaded) != Describe(project)) {
        std::fprintf(stderr, "load, save and load again differ: %s / %s\n", Describe(project).c_str(),
                     reloaded ? Describe(reloaded).c_str() : "not loaded");
        std::abort();
    }
    FreeProject(reloaded);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMessageSink([](std::string_view) {});
    if (!CreateSystemLists())
        std::abort();
    PrepareDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = gDirectory + "/in.hdp";
    WriteBytes(path, data, size);
    {
        std::optional<FileAccess> file = FileAccess::Open(path.c_str(), OpenMode::Existing);
        DetectedHeaders headers;
        if (file)
            (void)DetectFileKind(*file, path.c_str(), headers);
    }
    Exercise(ImportSample(path.c_str()));
    FreeAllProjects();
    Exercise(LoadRamProjectFile(path.c_str(), kLoadRam));
    FreeAllProjects();
    Exercise(LoadHdProjectFile(path.c_str()));
    FreeAllProjects();
    Exercise(LoadVirtualProjectFile(path.c_str()));
    FreeAllProjects();
    return 0;
}
