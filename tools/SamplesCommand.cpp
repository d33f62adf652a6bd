// twrtool samples: prints the samples of one track of a loaded or imported
// file, one decimal value per line; a virtual project's track as rendered.
#include "ArgumentChecks.h"
#include "Command.h"
#include "ProjectJson.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "core/TrackReader.h"
#include "devices/TrackRender.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace twr;

namespace {

// track stays -1 until --track sets it, and that option is required; a negative count prints up to
// the end.
struct Options {
    std::string path;
    std::int64_t track = -1;
    std::int64_t start = 0;
    std::int64_t count = -1; // negative: up to the end
};

void PrintSamples(SampleInfo* track, std::int64_t start, std::int64_t count)
{
    TrackReader reader(track);
    std::int64_t index = 0;
    // end is the first sample not printed. For a track of 1000 samples, start 990 and count 50
    // give end 1000, so ten lines are printed.
    const std::int64_t end = count < 0 ? track->length : std::min<std::int64_t>(track->length, start + count);
    std::string out;
    const auto width = static_cast<std::size_t>(track->bytesPerSample);
    // The reader hands over up to 65536 bytes at a time. index counts samples across these pieces,
    // so samples before start are read and skipped rather than sought.
    for (auto bytes = reader.Next(1 << 16); !bytes.empty() && index < end; bytes = reader.Next(1 << 16)) {
        for (std::size_t i = 0; i + width <= bytes.size() && index < end; i += width, ++index) {
            if (index < start)
                continue;
            std::int32_t value = 0;
            // One-byte samples are signed 8-bit values. Any other width is read as a 16-bit value,
            // in host byte order, from the first two bytes of the sample.
            if (width == 1) {
                value = static_cast<std::int8_t>(bytes[i]);
            }
            else {
                std::int16_t word = 0;
                std::memcpy(&word, bytes.data() + i, 2);
                value = word;
            }
            out += std::to_string(value);
            out += '\n';
        }
        // Output is gathered for each piece of input and written with a single fputs.
        std::fputs(out.c_str(), stdout);
        out.clear();
    }
}

// A virtual track has no samples of its own: it is rendered as playback
// renders it (objects with their volume and fades, silence between them)
// over the project's length.
bool PrintRendered(Project* project, SampleInfo* track, std::int64_t start, std::int64_t count)
{
    // The track is rendered in pieces of at most 65536 samples: a length of 100000 with start 0
    // gives pieces of 65536 and 34464. When start is at or beyond end, nothing is printed and the
    // result is true.
    const std::int64_t end = count < 0 ? project->length : std::min<std::int64_t>(project->length, start + count);
    std::vector<std::int16_t> piece(1 << 16);
    std::string out;
    for (std::int64_t at = start; at < end;) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(end - at, static_cast<std::int64_t>(piece.size())));
        const std::span<std::int16_t> part(piece.data(), n);
        // A failed render ends the output with false; the lines already written stay on standard
        // output.
        if (!RenderVirtualTrack(track, static_cast<SampleIndex>(at), part))
            return false;
        for (const std::int16_t value : part) {
            out += std::to_string(value);
            out += '\n';
        }
        std::fputs(out.c_str(), stdout);
        out.clear();
        at += static_cast<std::int64_t>(n);
    }
    return true;
}

int RunSamples(const Options& options)
{
    ToolSession session;
    if (!session.Ok())
        return kExitFailure;
    Project* project = OpenProjectFile(options.path.c_str());
    if (!project)
        return kExitFailure;
    SampleInfo* track =
        options.track < project->trackCount ? GetTrack(project, static_cast<std::int32_t>(options.track)) : nullptr;
    if (!track) {
        ShowMessageF("The project has no track %lld (it has %d)", static_cast<long long>(options.track),
                     project->trackCount);
        return kExitFailure;
    }
    if (project->IsVirtual())
        return PrintRendered(project, track, options.start, options.count) ? kExitSuccess : kExitFailure;
    PrintSamples(track, options.start, options.count);
    return kExitSuccess;
}

CommandAction DeclareSamples(CLI::App& app)
{
    auto options = std::make_shared<Options>();
    app.add_option("FILE", options->path, "the file to load (.rap, .hdp, .vip) or import")->required();
    app.add_option("--track", options->track, "the track, 0 for the first")
        ->type_name("T")
        ->required()
        ->transform(WholeNumber(0));
    app.add_option("--start", options->start, "the first sample to print (default 0)")
        ->type_name("S")
        ->transform(WholeNumber(0));
    app.add_option("--count", options->count, "how many samples to print (default: up to the end)")
        ->type_name("N")
        ->transform(WholeNumber(0));
    return [options] { return RunSamples(*options); };
}

const CommandRegistration kRegistration({"samples", "FILE --track T [--start S] [--count N]",
                                         "print samples of track T (0 = first), one per line", DeclareSamples});

} // namespace
