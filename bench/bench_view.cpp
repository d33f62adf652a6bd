// Redraw speed of a project window: a full redraw of a 1920 x 1080 view of a
// stereo 16-bit project shown whole, and single zoom and scroll steps, for a
// one-minute and a one-hour project. Baseline: filling an image of the same
// size, measured in the same run.

#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "core/VPointer.h"
#include "edit/SamplePrimitives.h"
#include "project/Project.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/DeviceContext.h"
#include "view/ProjectDrawing.h"
#include "view/ProjectWindows.h"
#include "view/SectionZoom.h"
#include "view/ViewGeometry.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

using namespace twr;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int32_t kRate = 44100;

// Fills a track with a decaying sine burst every second, page by page.
void FillTrack(SampleInfo* track, std::int32_t seed)
{
    VPointer* p = CreateShortPointer(track, 0, kAccessWrite);
    if (!p)
        return;
    for (std::int32_t i = 0; i < track->length; ++i) {
        const double t = static_cast<double>(i % kRate) / kRate;
        const double v = 30000.0 * std::exp(-4.0 * t) * std::sin(2.0 * M_PI * (220.0 + seed * 110.0) * t);
        const auto sample = static_cast<std::int16_t>(v);
        std::memcpy(p->current, &sample, sizeof sample);
        p->current += p->step;
        if (p->current >= p->pageEnd && i + 1 < track->length && !NextPage(p))
            break;
    }
    FreeVPointer(p);
}

// One project shown in a 1920 x 1080 off-screen view. The view belongs to a
// document, as in the program, so that its change listener draws what a
// command changed: the zoom and scroll benchmarks time the command with the
// redraw it causes.
struct ShownProject {
    std::unique_ptr<CTwr4Doc> doc;
    Project* project = nullptr;
    DeviceContext dc;
    std::unique_ptr<CTwr4View> window;

    explicit ShownProject(std::int32_t seconds)
    {
        ProjectParams params;
        params.length = seconds * kRate;
        params.bits = 16;
        params.storage = kStorageRam;
        params.trackCount = 2;
        params.sampleRate = kRate;
        std::snprintf(params.name, sizeof params.name, "BENCH.RAP");
        doc = std::make_unique<CTwr4Doc>(params);
        project = doc->GetProject();
        if (!project)
            return;
        for (std::int32_t t = 0; t < 2; ++t)
            FillTrack(GetTrack(project, t), t);
        BuildProjectGraphic(project, 0, project->length);
        window = std::make_unique<CTwr4View>(doc.get());
        dc.Resize(kWidth, kHeight);
        RegisterProjectView(project, window.get(), &dc);
        project->currentRange = {project->length / 3, project->length / 2, 16000, -16000};
        ShowAll();
    }
    ~ShownProject()
    {
        window.reset();
        doc.reset();
    }
    ShownProject(const ShownProject&) = delete;
    ShownProject& operator=(const ShownProject&) = delete;

    void ShowAll()
    {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            for (Section& s : track->sections) {
                s.first = 0;
                s.last = project->length;
                s.upper = track->maxValue;
                s.lower = track->minValue;
            }
        }
    }

    void FullRedraw()
    {
        dc.Clear(kColourWhite);
        LayoutSections(project, kWidth, kHeight);
        RedrawProject(project);
    }
};

// Built on first use, released before the application object goes.
std::map<std::int32_t, std::unique_ptr<ShownProject>> gProjects;

ShownProject& Shown(std::int32_t seconds)
{
    auto& slot = gProjects[seconds];
    if (!slot)
        slot = std::make_unique<ShownProject>(seconds);
    return *slot;
}

// A step benchmark that drew nothing timed its command alone: report it.
void CheckDrawn(benchmark::State& state, const ShownProject& shown, int drawnBefore)
{
    if (state.iterations() > 0 && shown.window->ChangesDrawn() == drawnBefore)
        state.SkipWithError("the view's change listener drew nothing");
}

void BM_FillImageBaseline(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::uint32_t colour = 0;
    for (auto _ : state) {
        image.fill(colour++);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_FillImageBaseline)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state)
{
    ShownProject& shown = Shown(static_cast<std::int32_t>(state.range(0)));
    if (!shown.project) {
        state.SkipWithError("project not created");
        return;
    }
    shown.ShowAll();
    for (auto _ : state)
        shown.FullRedraw();
}
BENCHMARK(BM_FullRedraw)->ArgName("seconds")->Arg(60)->Arg(3600)->Unit(benchmark::kMillisecond);

// The same with the grid shown: time and amplitude lines with their labels.
void BM_FullRedrawWithGrid(benchmark::State& state)
{
    ShownProject& shown = Shown(static_cast<std::int32_t>(state.range(0)));
    if (!shown.project) {
        state.SkipWithError("project not created");
        return;
    }
    shown.ShowAll();
    shown.project->gridShown = 1;
    for (auto _ : state)
        shown.FullRedraw();
    shown.project->gridShown = 0;
}
BENCHMARK(BM_FullRedrawWithGrid)->ArgName("seconds")->Arg(3600)->Unit(benchmark::kMillisecond);

// Alternating zoom in and out on the whole project: every step redraws both
// tracks from the graphic data.
void BM_ZoomStepWhole(benchmark::State& state)
{
    ShownProject& shown = Shown(static_cast<std::int32_t>(state.range(0)));
    if (!shown.project) {
        state.SkipWithError("project not created");
        return;
    }
    shown.ShowAll();
    shown.FullRedraw();
    bool in = true;
    const int drawnBefore = shown.window->ChangesDrawn();
    for (auto _ : state) {
        RunZoomCommand(shown.project, in ? CommandId::kZoomIn : CommandId::kShowAll);
        in = !in;
    }
    CheckDrawn(state, shown, drawnBefore);
}
BENCHMARK(BM_ZoomStepWhole)->ArgName("seconds")->Arg(60)->Arg(3600)->Unit(benchmark::kMillisecond);

// Scrolling by half sections deep inside the project at 100 samples per
// column: every step reads the samples themselves (draw mode 2: all of them).
void BM_ScrollStepSamples(benchmark::State& state)
{
    ShownProject& shown = Shown(static_cast<std::int32_t>(state.range(0)));
    if (!shown.project) {
        state.SkipWithError("project not created");
        return;
    }
    shown.project->objectDrawMode = 1;
    shown.FullRedraw();
    Section* s = ActiveSection(shown.project);
    const std::int32_t middle = shown.project->length / 2;
    s->first = middle;
    s->last = middle + 100 * s->width;
    CopySectionWindow(shown.project, 0);
    RedrawChangedSections(shown.project, WithBars::Yes);
    bool right = true;
    const int drawnBefore = shown.window->ChangesDrawn();
    for (auto _ : state) {
        RunZoomCommand(shown.project, right ? CommandId::kHalfSectionRight : CommandId::kHalfSectionLeft);
        right = !right;
    }
    shown.project->objectDrawMode = 0;
    CheckDrawn(state, shown, drawnBefore);
}
BENCHMARK(BM_ScrollStepSamples)->ArgName("seconds")->Arg(60)->Arg(3600)->Unit(benchmark::kMillisecond);

// Zooming in and out at sample level (about 2 samples per column).
void BM_ZoomStepSamples(benchmark::State& state)
{
    ShownProject& shown = Shown(static_cast<std::int32_t>(state.range(0)));
    if (!shown.project) {
        state.SkipWithError("project not created");
        return;
    }
    shown.FullRedraw();
    Section* s = ActiveSection(shown.project);
    const std::int32_t middle = shown.project->length / 2;
    s->first = middle;
    s->last = middle + 2 * s->width;
    CopySectionWindow(shown.project, 0);
    RedrawChangedSections(shown.project, WithBars::Yes);
    const Section saved = *s;
    bool in = true;
    const int drawnBefore = shown.window->ChangesDrawn();
    for (auto _ : state) {
        if (in) {
            RunZoomCommand(shown.project, CommandId::kZoomIn);
        }
        else {
            s->first = saved.first;
            s->last = saved.last;
            CopySectionWindow(shown.project, 0);
            RedrawChangedSections(shown.project, WithBars::Yes);
        }
        in = !in;
    }
    CheckDrawn(state, shown, drawnBefore);
}
BENCHMARK(BM_ZoomStepSamples)->ArgName("seconds")->Arg(60)->Arg(3600)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!CreateSystemLists())
        return 1;
    gSettings.foregroundColour = 0;
    gSettings.backgroundColour = 0xC0C0C0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gProjects.clear();
    return 0;
}
