// twrtool samples: prints the samples of one track of a loaded or imported
// file, one decimal value per line.
#include "Command.h"
#include "ProjectJson.h"
#include "core/TrackReader.h"

#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "samples FILE --track T [--start S] [--count N]  print samples of track T (0 = first), one per line";

bool ParseNumber(std::string_view text, std::int64_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

struct Options {
    const char* path = nullptr;
    std::int64_t track = -1;
    std::int64_t start = 0;
    std::int64_t count = -1;  // up to the end
};

bool Parse(std::span<char*> args, Options& options)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::int64_t* target = arg == "--track" ? &options.track
                               : arg == "--start" ? &options.start
                               : arg == "--count" ? &options.count
                                                  : nullptr;
        if (target) {
            if (i + 1 >= args.size() || !ParseNumber(args[i + 1], *target))
                return false;
            ++i;
        } else if (!arg.starts_with('-') && !options.path) {
            options.path = args[i];
        } else {
            return false;
        }
    }
    return options.path && options.track >= 0 && options.start >= 0;
}

void PrintSamples(SampleInfo* track, std::int64_t start, std::int64_t count)
{
    TrackReader reader(track);
    std::int64_t index = 0;
    const std::int64_t end = count < 0 ? track->length : std::min<std::int64_t>(track->length, start + count);
    std::string out;
    const auto width = static_cast<std::size_t>(track->bytesPerSample);
    for (auto bytes = reader.Next(1 << 16); !bytes.empty() && index < end; bytes = reader.Next(1 << 16)) {
        for (std::size_t i = 0; i + width <= bytes.size() && index < end; i += width, ++index) {
            if (index < start)
                continue;
            std::int32_t value;
            if (width == 1) {
                value = static_cast<std::int8_t>(bytes[i]);
            } else {
                std::int16_t word;
                std::memcpy(&word, bytes.data() + i, 2);
                value = word;
            }
            out += std::to_string(value);
            out += '\n';
        }
        std::fputs(out.c_str(), stdout);
        out.clear();
    }
}

int RunSamples(std::span<char*> args)
{
    Options options;
    if (!Parse(args, options)) {
        std::fprintf(stderr, "usage: twrtool %.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
        return 2;
    }
    ToolSession session;
    if (!session.Ok())
        return 1;
    Project* project = OpenProjectFile(options.path);
    if (!project)
        return 1;
    SampleInfo* track = options.track < project->trackCount ? GetTrack(project, static_cast<std::int32_t>(options.track)) : nullptr;
    if (!track) {
        ShowMessageF("The project has no track %lld (it has %d)", static_cast<long long>(options.track),
                     project->trackCount);
        return 1;
    }
    PrintSamples(track, options.start, options.count);
    return 0;
}

const CommandRegistration kRegistration({"samples", kUsage, RunSamples});

} // namespace
