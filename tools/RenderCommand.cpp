// twrtool render: renders a project into a 16-bit WAV file exactly as "Play
// once" sends it to the device: block by block through the playback
// renderer, with the block size of the project's kind.
#include "Command.h"
#include "ProjectJson.h"
#include "SettingAssignments.h"

#include "core/AtomicFile.h"
#include "core/ShowMessage.h"
#include "devices/BlockRenderer.h"
#include "devices/PlaybackEngine.h"
#include "devices/TrackRender.h"
#include "formats/MissingSources.h"
#include "formats/ProjectFile.h"
#include "formats/WaveExport.h"
#include "project/Project.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace twr;

namespace {

// Filled by the options of DeclareRender; the returned action holds the same shared object, so
// these members are still alive when the action runs.
struct RenderArguments {
    std::string in;
    std::string out;
    std::string range;
    std::vector<std::string> assignments;
    bool force = false; // render a project that loaded with errors
};

// Objects without their source would play silence in the file as if that
// were the arrangement: the sources are named and nothing is written.
bool RefuseLoadErrors(Project* project, const RenderArguments& args)
{
    // Every missing source is named before the refusal. The function always returns false, which
    // makes RunRender exit with failure before any file is touched.
    for (const std::string& name : MissingSourceNames(project))
        ShowMessageF("Source project %s of %s is missing or could not be loaded; its objects would be silent.",
                     name.c_str(), args.in.c_str());
    ShowMessageF("%s was loaded with errors; %s is not written.\nUse --force to render what could be loaded.",
                 args.in.c_str(), args.out.c_str());
    return false;
}

// "S:E": two whole numbers within the project, S not behind E.
bool ApplyRange(Project* project, const std::string& text)
{
    // Decimal digits only; a number too large for 64 bits is refused, not cut.
    std::int64_t s = -1;
    std::int64_t e = -1;
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), end, s);
    // The second parse's error code is not checked. An empty E (as in "100:") or a number too
    // large for 64 bits leaves e at -1 with its pointer at the end, and e >= 0 refuses it.
    const bool parsed = first.ec == std::errc() && first.ptr != end && *first.ptr == ':' &&
                        std::from_chars(first.ptr + 1, end, e).ptr == end && e >= 0;
    // E may equal the project's length: for a project of 22050 samples, "0:22050" is accepted and
    // "0:22051" is refused.
    if (!parsed || s < 0 || e < s || e > project->length) {
        ShowMessageF("Range \"%s\" is not S:E within 0..%d", text.c_str(), project->length);
        return false;
    }
    // Both values fit in 32 bits because 0 <= s <= e <= project->length.
    project->currentRange.start = static_cast<std::int32_t>(s);
    project->currentRange.end = static_cast<std::int32_t>(e);
    return true;
}

bool WriteRender(Project* project, const std::string& path)
{
    const std::int32_t channels = PlaybackChannels(project);
    const PlayWindow window = ComputePlayWindow(project, false);
    // Each sample of each channel takes two bytes: 44100 frames in stereo give 176400 data bytes.
    // This size goes into the header before any audio is written.
    const std::int64_t dataBytes = std::int64_t{window.end - window.start} * channels * 2;
    AtomicFile out(path);
    WriteWaveHeader(out, channels, 16, project->sampleRate, dataBytes, window.end - window.start);
    std::int64_t written = 0;
    // The callback turns each block into little-endian bytes by hand, so the file does not depend
    // on the host's byte order. Returning out.Ok() stops the render at the first failed write.
    const bool rendered =
        RenderPlayOnce(project, PlaybackEngine::BlockFramesFor(project), [&](std::span<const std::int16_t> frames) {
            std::vector<std::uint8_t> bytes(frames.size() * 2);
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const auto v = static_cast<std::uint16_t>(frames[i]);
                bytes[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
                bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            out.Write(bytes);
            written += static_cast<std::int64_t>(bytes.size());
            return out.Ok();
        });
    // A render that stopped, or that gave a byte count other than the header's, is not committed;
    // only a failed write gets the write-failure message.
    if (!rendered || written != dataBytes)
        return out.Ok() ? false : ShowWriteFailure(path.c_str(), out.ErrorText());
    if ((dataBytes & 1) != 0)
        out.WriteZeros(1);
    return out.Commit() || ShowWriteFailure(path.c_str(), out.ErrorText());
}

int RunRender(const RenderArguments& args)
{
    // The session comes first. It sets up the globals and settings that the --set assignments then
    // change before the project is opened, and on return it frees the project.
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    if (!AssignSettingsForRun(args.assignments))
        return kExitFailure;
    Project* project = OpenProjectFile(args.in.c_str());
    if (!project)
        return kExitFailure;
    if (project->loadErrors && !args.force && !RefuseLoadErrors(project, args))
        return kExitFailure;
    if (!args.range.empty() && !ApplyRange(project, args.range))
        return kExitFailure;
    return WriteRender(project, args.out) ? kExitSuccess : kExitFailure;
}

CommandAction DeclareRender(CLI::App& app)
{
    // Options are bound to members of this shared object, and the returned action keeps a
    // reference to it, so the parsed values survive until the command runs.
    auto args = std::make_shared<RenderArguments>();
    app.add_option("IN", args->in, "the project to render (.rap, .hdp, .vip) or a file to import")->required();
    app.add_option("OUT", args->out, "the 16-bit WAV file to write")->required();
    app.add_option("--range", args->range, "play the range from S up to E instead of the project's own range")
        ->type_name("S:E");
    app.add_flag("--force", args->force,
                 "render even when IN loaded with errors (damaged, sources missing: their objects are silent)");
    DeclareSettingAssignments(app, args->assignments);
    return [args] { return RunRender(*args); };
}

// Constructing this namespace-scope object hands the name, usage, summary and DeclareRender to
// CommandRegistration.
const CommandRegistration kRegistration({"render", "IN OUT.wav [--range S:E] [--force] [--set KEY=VALUE]...",
                                         "render IN into a 16-bit WAV file as \"Play once\" plays it", DeclareRender});

} // namespace
