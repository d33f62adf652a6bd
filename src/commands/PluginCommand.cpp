/*
 * Applies an LV2 plug-in effect to the marked range of a physical project through a modal dialog,
 * with a preview played from a processed copy of the range's start. RunPluginEffect keeps a
 * PluginPreview on its stack and gives the dialog three callbacks into it: start, stop and whether
 * it is playing. Each Start releases the previous copy, copies up to kPreviewSeconds of every
 * track into a new project, runs the plug-in over it and plays it once. After OK the preview is
 * stopped before the effect runs on the real project, and both runs can be cancelled through a
 * BusyInputWatch.
 */
#include "commands/PluginCommand.h"

#include "commands/BusyInputWatch.h"
#include "core/SampleInfo.h"
#include "core/Text.h"
#include "core/VPointer.h"
#include "dialogs/PluginDialog.h"
#include "dsp/Lv2Host.h"
#include "dsp/PluginEffect.h"
#include "dsp/PluginSettings.h"
#include "edit/SampleRuns.h"
#include "project/Project.h"
#include "project/SampleRegion.h"
#include "view/SoundControl.h"

#include <algorithm>
#include <cstring>

using namespace twr;

namespace {

// Multiplied by the sample rate in CopyOfRange, e.g. 30 × 44100 gives at most 1,323,000 samples
// per track.
constexpr std::int32_t kPreviewSeconds = 30;

// A RAM project of its own holding the processed start of the range, played
// once; it goes when the preview stops or the dialog closes.
class PluginPreview {
public:
    PluginPreview(Project* source, SampleRegion region) : m_source(source), m_region(region) {}
    ~PluginPreview() { Stop(); }
    PluginPreview(const PluginPreview&) = delete;
    PluginPreview& operator=(const PluginPreview&) = delete;

    void Start(const PluginParams& params)
    {
        // A second Preview press first takes the earlier copy out of playback and destroys it, so
        // only one copy exists at a time.
        Stop();
        SoundControl* sound = SoundControl::Current();
        if (!sound)
            return;
        m_project = CopyOfRange();
        if (!m_project)
            return;
        BusyInputWatch watch;
        const SampleRegion all{0, m_project->length};
        // A cancelled or failed run drops the copy without playing it.
        if (ProcessPlugin(m_project.get(), all, params, [&watch] { return watch.Cancelled(); }) != PluginRun::Done) {
            m_project.reset();
            return;
        }
        sound->Playback().PlayOnce(m_project.get());
    }

    void Stop()
    {
        if (!m_project)
            return;
        // Playback is told the copy is going before reset destroys it, so playback never holds a
        // destroyed project.
        if (SoundControl* sound = SoundControl::Current())
            sound->ProjectClosing(m_project.get());
        m_project.reset();
    }

    bool Playing() const
    {
        const SoundControl* sound = SoundControl::Current();
        // True only while the playback plays this very copy; once another project plays, the
        // preview reports not playing.
        return m_project && sound && sound->Playing() &&
               const_cast<SoundControl*>(sound)->Playback().PlayedProject() == m_project.get();
    }

private:
    ProjectPtr CopyOfRange() const
    {
        const SampleInfo* first = GetTrack(m_source, 0);
        if (!first)
            return {};
        ProjectParams params;
        // The cap uses at least 1 sample per second, so a sample rate of 0 still gives a positive
        // length; e.g. a 5-second range at 48000 Hz copies its 240000 samples, below the 1,440,000
        // cap.
        params.length = std::min(m_region.Count(), kPreviewSeconds * std::max(1, m_source->sampleRate));
        params.bits = first->bits;
        params.storage = 1;
        params.trackCount = m_source->trackCount;
        params.sampleRate = m_source->sampleRate;
        CopyToField(params.name, "Preview");
        ProjectPtr copy(CreateProject(params));
        if (!copy)
            return {};
        for (std::int32_t t = 0; t < m_source->trackCount; ++t) {
            SampleInfo* from = GetTrack(m_source, t);
            SampleInfo* to = GetTrack(copy.get(), t);
            // The runs below copy samples of one type unchanged, so any track whose sample width
            // differs in the copy drops the whole preview.
            if (!from || !to || from->bytesPerSample != to->bytesPerSample)
                return {};
            // A track that ends before the cap copies only what it holds from the range start; one
            // ending at or before the start copies nothing and is skipped.
            const SampleCount count = std::min(params.length, from->length - m_region.start);
            if (count <= 0)
                continue;
            PointerPtr reader = OpenTrackPointer(from, m_region.start, kAccessRead);
            PointerPtr writer = OpenTrackPointer(to, 0, kAccessWrite);
            if (!reader || !writer)
                return {};
            // The byte width selects the sample type S, so samples are moved whole, run by run,
            // between the two pointers.
            WithSampleType(from->bytesPerSample, [&](auto tag) {
                using S = decltype(tag);
                ForEachRunPair<S, S>(reader.get(), writer.get(), count, [](std::span<S> in, std::span<S> out) {
                    std::copy(in.begin(), in.end(), out.begin());
                });
            });
        }
        copy->currentRange = {0, 0, 0, 0};
        return copy;
    }

    Project* m_source;
    SampleRegion m_region;
    ProjectPtr m_project;
};

} // namespace

bool PluginEffectsInstalled()
{
    return !InstalledPlugins().empty();
}

bool RunPluginEffect(QWidget* parent, Project* project)
{
    if (!RequirePhysical(project))
        return false;
    SampleRegion region;
    if (!RequireRange(project, region))
        return false;
    // The preview lives to the end of the function; its destructor stops a copy still playing on
    // every return, including the cancelled dialog.
    PluginPreview preview(project, region);
    PluginDialog::Preview calls{[&preview](const PluginParams& params) { preview.Start(params); },
                                [&preview] { preview.Stop(); }, [&preview] { return preview.Playing(); }};
    PluginParams params;
    {
        PluginDialog dialog(project->sampleRate, calls, parent);
        // Kept for the program's run and set only after OK, so the dialog reopens on the plug-in
        // applied last.
        static QString lastUri;
        if (!lastUri.isEmpty())
            dialog.SelectPlugin(lastUri);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        params = dialog.Params();
        lastUri = QString::fromStdString(params.uri);
    }
    // The copy leaves playback before the plug-in runs on the real project.
    preview.Stop();
    (void)RememberPluginSettings(params);
    BusyInputWatch watch;
    return ApplyPlugin(project, params, [&watch] { return watch.Cancelled(); });
}
