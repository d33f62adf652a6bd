// twr_make_examples OUTDIR: synthesises the example sounds (kick, snare,
// hi-hat, clap, bass, pad, lead) into RAM projects and arranges them as
// objects on the tracks of four virtual projects, all written through the
// engine's project writers into OUTDIR. Deterministic: the same build gives
// the same files.

#include "core/MinList.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/SampleInfo.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "core/VPointer.h"
#include "edit/ObjectCreation.h"
#include "edit/SampleRuns.h"
#include "formats/ProjectFile.h"
#include "project/Project.h"
#include "project/RangeList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

using namespace twr;

namespace {

// Every sound and project uses this rate; at 120 beats per minute a beat is exactly 11025 samples.
constexpr int kRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The placeholder the installer replaces by the RAM-project directory. It sits
// in the media link file name of each virtual project.
constexpr const char* kRapPlaceholder = "C:\\RAP";

using Wave = std::vector<double>; // samples in -1..1

int Samples(double seconds)
{
    // Rounds to the nearest sample: 0.5 s is 11025 samples and 2 s is 44100.
    return static_cast<int>(std::lround(seconds * kRate));
}

// White noise from a linear congruential generator.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed) {}
    double Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23, lie in 0 up to just below 2 and are
        // shifted to -1 up to just below 1. A fixed seed gives the same noise on every run.
        return static_cast<double>(m_state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    std::uint32_t m_state;
};

// One-pole filters; the coefficient follows the cutoff in Hz.
double PoleCoefficient(double cutoff)
{
    // A cutoff of 1200 Hz gives 1 - exp(-0.342), about 0.29: each sample moves the output that
    // fraction of the way toward the input.
    return 1.0 - std::exp(-kTwoPi * cutoff / kRate);
}

class LowPass {
public:
    double Process(double x, double cutoff)
    {
        m_y += PoleCoefficient(cutoff) * (x - m_y);
        return m_y;
    }

private:
    double m_y = 0.0;
};

class HighPass {
public:
    // Subtracting the low-pass output leaves the part of the signal above the cutoff.
    double Process(double x, double cutoff) { return x - m_low.Process(x, cutoff); }

private:
    LowPass m_low;
};

// A rise over `attack` seconds, then an exponential fall with time constant `decay`.
double Envelope(double t, double attack, double decay)
{
    // With no attack the envelope starts at full level; decay must not be zero. With an attack of
    // 0.001, t = 0.0005 gives 0.5.
    const double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-std::max(0.0, t - attack) / decay);
}

Wave Kick()
{
    // A sine sweeping from 150 Hz down to 45 Hz, with a short click on top.
    Wave out(static_cast<std::size_t>(Samples(0.35)));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch starts at 150 Hz and falls toward 45 Hz with a 40 ms time constant: at t =
        // 0.04 it is about 83.6 Hz.
        const double freq = 45.0 + 105.0 * std::exp(-t / 0.04);
        // Adding up the phase, instead of computing it from t, keeps the wave continuous while the
        // pitch changes.
        phase += kTwoPi * freq / kRate;
        // The click falls linearly from 0.4 to 0 over the first 4 ms.
        const double click = t < 0.004 ? (1.0 - t / 0.004) * 0.4 : 0.0;
        out[i] = std::sin(phase) * Envelope(t, 0.001, 0.12) + click;
    }
    return out;
}

Wave Snare()
{
    Wave out(static_cast<std::size_t>(Samples(0.25)));
    Noise noise(7);
    HighPass bright;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A 185 Hz tone gives the body and high-passed noise gives the rattle, each with its own
        // decay.
        const double body = std::sin(kTwoPi * 185.0 * t) * Envelope(t, 0.001, 0.04);
        const double rattle = bright.Process(noise.Next(), 1200.0) * Envelope(t, 0.001, 0.07);
        out[i] = 0.6 * body + 0.8 * rattle;
    }
    return out;
}

Wave HiHat()
{
    Wave out(static_cast<std::size_t>(Samples(0.08)));
    Noise noise(11);
    HighPass air;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[i] = air.Process(noise.Next(), 6000.0) * Envelope(t, 0.0005, 0.018);
    }
    return out;
}

Wave Clap()
{
    // Three quick bursts of band-limited noise, then the tail of the room.
    Wave out(static_cast<std::size_t>(Samples(0.22)));
    Noise noise(23);
    HighPass low;
    LowPass high;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double level = Envelope(std::max(0.0, t - 0.024), 0.0, 0.06);
        for (double burst : {0.0, 0.011, 0.022}) {
            if (t >= burst && t < burst + 0.011)
                level = std::max(level, Envelope(t - burst, 0.0005, 0.004));
        }
        // The noise goes through the HighPass at 900 Hz and then the LowPass at 2500 Hz, which
        // keeps the band between them.
        out[i] = high.Process(low.Process(noise.Next(), 900.0), 2500.0) * level;
    }
    return out;
}

// Detuned sawtooth voices through a low-pass whose cutoff falls from
// `cutoffStart` to `cutoffEnd`, with an attack and a release.
struct VoiceSpec {
    double seconds;
    double attack;
    double release;
    double cutoffStart;
    double cutoffEnd;
    std::vector<double> detuneCents;
};

void AddSawVoices(Wave& out, std::size_t at, double freq, const VoiceSpec& voice)
{
    const int length = Samples(voice.seconds);
    const int release = Samples(voice.release);
    std::vector<double> phases(voice.detuneCents.size(), 0.0);
    // The voices start with their phases spread evenly over one cycle (0, 1/3 and 2/3 for three
    // voices), so they are not in step.
    for (std::size_t v = 0; v < phases.size(); ++v)
        phases[v] = static_cast<double>(v) / static_cast<double>(phases.size());
    LowPass filter;
    // A note that runs past the end of out is cut off there.
    for (int i = 0; i < length && at + static_cast<std::size_t>(i) < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double saw = 0.0;
        for (std::size_t v = 0; v < phases.size(); ++v) {
            // Cents become a frequency ratio of 2^(cents/1200), so +7 cents multiplies the
            // frequency by about 1.004. The phase is kept in 0..1 and mapped to a sawtooth from -1
            // to 1.
            phases[v] += freq * std::pow(2.0, voice.detuneCents[v] / 1200.0) / kRate;
            phases[v] -= std::floor(phases[v]);
            saw += 2.0 * phases[v] - 1.0;
        }
        // Dividing by the number of voices keeps their mix within -1..1 before the filter.
        saw /= static_cast<double>(phases.size());
        // The cutoff moves exponentially from cutoffStart to cutoffEnd, with a time constant of
        // half the note and at least 10 ms. The pad's start lies below its end, so its cutoff
        // rises.
        const double sweep = std::exp(-t / std::max(0.01, voice.seconds * 0.5));
        const double cutoff = voice.cutoffEnd + (voice.cutoffStart - voice.cutoffEnd) * sweep;
        double level = voice.attack > 0.0 ? std::min(1.0, t / voice.attack) : 1.0;
        // Over the last release samples the level falls linearly. For the pad (44100 samples,
        // release 8820), i = 40000 gives 4100 / 8820, about 0.46.
        if (i > length - release)
            level *= static_cast<double>(length - i) / release;
        // Notes are added into the wave, so the notes of a chord sum over the same span.
        out[at + static_cast<std::size_t>(i)] += filter.Process(saw, cutoff) * level;
    }
}

// A sound made of pieces one after the other: notes or chords an
// arrangement picks by index.
struct Piece {
    // Sample offsets into the sound's wave; end is exclusive.
    int start;
    int end;
};

struct Sound {
    const char* file;
    Wave wave;
    std::vector<Piece> pieces;
};

// A single hit; its last 10 ms fade to silence so that a cut-off tail does
// not click.
Sound SingleHit(const char* file, Wave wave)
{
    const int length = static_cast<int>(wave.size());
    // A wave shorter than 10 ms fades over its whole length. The last sample is multiplied by 0,
    // and the one before it by 1/fade.
    const int fade = std::min(length, Samples(0.01));
    for (int i = 0; i < fade; ++i)
        wave[static_cast<std::size_t>(length - 1 - i)] *= static_cast<double>(i) / fade;
    return {file, std::move(wave), {{0, length}}};
}

// Each entry of `chords` is one piece: its notes sound together.
Sound Voices(const char* file, const std::vector<std::vector<double>>& chords, const VoiceSpec& voice)
{
    const int pieceLength = Samples(voice.seconds);
    // Pieces lie back to back, each pieceLength samples long. The bass has six pieces of 11025
    // samples, so piece 2 spans 22050 up to 33075.
    Sound sound{file, Wave(static_cast<std::size_t>(pieceLength) * chords.size(), 0.0), {}};
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const std::size_t at = c * static_cast<std::size_t>(pieceLength);
        for (double freq : chords[c])
            AddSawVoices(sound.wave, at, freq, voice);
        sound.pieces.push_back({static_cast<int>(at), static_cast<int>(at) + pieceLength});
    }
    return sound;
}

// A 16-bit mono RAM project holding the sound, normalised to 90 % of full scale.
ProjectPtr MakeRamProject(const Sound& sound, const std::string& directory)
{
    ProjectParams params;
    params.length = static_cast<std::int32_t>(sound.wave.size());
    params.bits = 16;
    params.storage = kStorageRam;
    params.trackCount = 1;
    params.sampleRate = kRate;
    CopyToField(params.name, sound.file);
    CopyToField(params.directory, directory);
    ProjectPtr project(CreateProject(params));
    if (!project)
        return nullptr;
    // Starting from a tiny peak keeps a silent wave from dividing by zero.
    double peak = 1e-9;
    for (double s : sound.wave)
        peak = std::max(peak, std::abs(s));
    // The loudest sample maps to about 29490, which is 90 % of 32767.
    const double gain = 0.9 * 32767.0 / peak;

    VPointer* pointer = CreateShortPointer(GetTrack(project.get(), 0), 0, kAccessWrite);
    if (!pointer)
        return nullptr;
    std::size_t i = 0;
    // ForEachRun hands the track over in runs. i carries on from run to run, so each sample of the
    // wave is written once and in order.
    ForEachRun<std::int16_t>(pointer, static_cast<std::int32_t>(sound.wave.size()), [&](std::span<std::int16_t> run) {
        for (std::int16_t& sample : run)
            sample = static_cast<std::int16_t>(std::clamp(std::lround(sound.wave[i++] * gain), -32768L, 32767L));
    });
    FreeVPointer(pointer);
    return project;
}

// A virtual project being arranged: objects are appended track by track in
// the order of their start.
class Arrangement {
public:
    // Samples per beat come from the tempo: 124 BPM gives 1323000 / 124, about 10669.35, and 100
    // BPM gives 13230.
    Arrangement(const char* file, int trackCount, double bpm, const std::string& directory)
        : m_samplesPerBeat(60.0 / bpm * kRate)
    {
        ProjectParams params;
        params.bits = 16;
        params.storage = kStorageRam;
        params.trackCount = trackCount;
        params.kind = ProjectKind::Virtual;
        params.sampleRate = kRate;
        CopyToField(params.name, file);
        CopyToField(params.directory, directory);
        m_project.reset(CreateProject(params));
        // When creation fails the arrangement has no project; Valid then reports false, and each
        // Place marks the arrangement failed.
        if (!m_project)
            return;
        m_project->tempo = static_cast<float>(bpm);
        CopyToField(m_project->mediaLinkFile, kRapPlaceholder);
    }

    // True only when the project exists and every Place so far has succeeded.
    bool Valid() const { return m_project && m_ok; }
    Project* Get() const { return m_project.get(); }

    // Places piece `piece` of the source at `beat` on `track`, cut to at most
    // `maxBeats` (0: whole) with a short fade-out where it is cut.
    void Place(int track, Project* source, const Sound& sound, std::size_t piece, double beat, const char* name,
               ColourRef colour, std::int32_t volume = kVolumeUnity, double maxBeats = 0.0)
    {
        // A failed placement marks the arrangement invalid, but later placements still run.
        if (!m_project || !source || piece >= sound.pieces.size()) {
            m_ok = false;
            return;
        }
        const Piece& p = sound.pieces[piece];
        std::int32_t length = p.end - p.start;
        std::int32_t fadeOut = 0;
        if (maxBeats > 0.0) {
            // The house bass at 124 BPM is cut to 0.45 beat, which is 4801 of its 11025 samples,
            // with a fade-out of min(400, 1200) = 400 samples.
            const auto limit = static_cast<std::int32_t>(maxBeats * m_samplesPerBeat);
            if (limit < length) {
                length = limit;
                fadeOut = std::min<std::int32_t>(400, length / 4);
            }
        }
        SampleInfo* sourceTrack = GetTrack(source, 0);
        SampleInfo* target = GetTrack(m_project.get(), track);
        // Beats are rounded to the nearest sample: beat 0.5 at 120 BPM is 5512.5, which rounds to
        // 5513.
        const auto start = static_cast<std::int32_t>(std::lround(beat * m_samplesPerBeat));
        PlayListEntry* entry = sourceTrack && target
                                   ? PlaceObject(target, {source, sourceTrack, p.start, p.start + length, start})
                                   : nullptr;
        if (!entry) {
            m_ok = false;
            return;
        }
        entry->fadeOut = fadeOut;
        entry->volume = volume;
        entry->colour = colour;
        SetEntryName(entry, name);
        // The project grows to the end of its farthest object.
        m_project->length = std::max(m_project->length, entry->end);
    }

private:
    ProjectPtr m_project;
    double m_samplesPerBeat;
    bool m_ok = true;
};

// Object colours (0x00BBGGRR).
constexpr ColourRef kRed = 0x003030D0;
constexpr ColourRef kOrange = 0x002080E0;
constexpr ColourRef kYellow = 0x0030C0D0;
constexpr ColourRef kGreen = 0x0040A040;
constexpr ColourRef kBlue = 0x00C06030;
constexpr ColourRef kViolet = 0x00A04080;
constexpr ColourRef kTeal = 0x00909020;

// Note frequencies in Hz.
constexpr double kHzF1 = 43.65, kHzG1 = 49.00, kHzA1 = 55.00, kHzC2 = 65.41, kHzD2 = 73.42, kHzE2 = 82.41;
constexpr double kHzC3 = 130.81, kHzE3 = 164.81, kHzF3 = 174.61, kHzG3 = 196.00, kHzA3 = 220.00, kHzB3 = 246.94;
constexpr double kHzC4 = 261.63, kHzD4 = 293.66, kHzE4 = 329.63;
constexpr double kHzA4 = 440.00, kHzC5 = 523.25, kHzD5 = 587.33, kHzE5 = 659.26, kHzG5 = 783.99, kHzA5 = 880.00;

// Bass pieces: 0 kHzA1, 1 kHzC2, 2 kHzD2, 3 kHzE2, 4 kHzG1, 5 kHzF1.
enum BassNote : std::size_t { BassA1, BassC2, BassD2, BassE2, BassG1, BassF1 };
// Pad pieces: 0 Am, 1 F, 2 C, 3 G.
constexpr const char* kChordNames[] = {"Am", "F", "C", "G"};
// The bass piece holding each pad chord's root, in the order of kChordNames.
constexpr std::size_t kChordRoots[] = {BassA1, BassF1, BassC2, BassG1};
// Lead pieces: kHzA4 kHzC5 kHzD5 kHzE5 kHzG5 kHzA5.
constexpr const char* kLeadNames[] = {"A4", "C5", "D5", "E5", "G5", "A5"};

struct Sounds {
    // Members are built in declaration order when Sounds is constructed, and the fixed noise seeds
    // make every run identical.
    Sound kick = SingleHit("kick.rap", Kick());
    Sound snare = SingleHit("snare.rap", Snare());
    Sound hihat = SingleHit("hihat.rap", HiHat());
    Sound clap = SingleHit("clap.rap", Clap());
    Sound bass = Voices("bass.rap", {{kHzA1}, {kHzC2}, {kHzD2}, {kHzE2}, {kHzG1}, {kHzF1}},
                        {0.5, 0.003, 0.03, 1800.0, 220.0, {-7.0, 7.0}});
    Sound pad =
        Voices("pad.rap", {{kHzA3, kHzC4, kHzE4}, {kHzF3, kHzA3, kHzC4}, {kHzC3, kHzE3, kHzG3}, {kHzG3, kHzB3, kHzD4}},
               {2.0, 0.35, 0.4, 900.0, 1400.0, {-12.0, 0.0, 11.0}});
    Sound lead = Voices("lead.rap", {{kHzA4}, {kHzC5}, {kHzD5}, {kHzE5}, {kHzG5}, {kHzA5}},
                        {0.25, 0.005, 0.05, 5000.0, 1600.0, {-4.0, 4.0}});
};

struct Sources {
    // Each RAM project, or null where creation failed; the arrangements place objects that refer
    // to these projects.
    ProjectPtr kick, snare, hihat, clap, bass, pad, lead;
};

void ArrangeHouse(Arrangement& a, const Sounds& s, const Sources& p)
{
    const std::size_t bassLine[] = {BassA1, BassF1, BassC2, BassG1};
    // Sixteen beats: a kick on each beat, a hat and a bass note on each off-beat, and a clap on
    // the odd beats. The bass note changes every four beats, following bassLine.
    for (int beat = 0; beat < 16; ++beat) {
        a.Place(0, p.kick.get(), s.kick, 0, beat, "Kick", kRed);
        a.Place(1, p.hihat.get(), s.hihat, 0, beat + 0.5, "Hat", kYellow, 40000);
        if (beat % 2 == 1)
            a.Place(2, p.clap.get(), s.clap, 0, beat, "Clap", kOrange, 52000);
        a.Place(3, p.bass.get(), s.bass, bassLine[beat / 4], beat + 0.5, "Bass", kBlue, kVolumeUnity, 0.45);
    }
}

void ArrangeShuffle(Arrangement& a, const Sounds& s, const Sources& p)
{
    const std::size_t bassLine[] = {BassA1, BassA1, BassD2, BassE2};
    for (int bar = 0; bar < 4; ++bar) {
        const double b = bar * 4.0;
        // Kicks fall at beats 0, 2 and 2 2/3 of each bar.
        for (double kick : {0.0, 2.0, 2.0 + 2.0 / 3.0})
            a.Place(0, p.kick.get(), s.kick, 0, b + kick, "Kick", kRed);
        for (double snare : {1.0, 3.0})
            a.Place(1, p.snare.get(), s.snare, 0, b + snare, "Snare", kOrange, 56000);
        for (int beat = 0; beat < 4; ++beat) {
            // Swung eighths: the second of each pair comes on the last triplet.
            a.Place(2, p.hihat.get(), s.hihat, 0, b + beat, "Hat", kYellow, 42000);
            a.Place(2, p.hihat.get(), s.hihat, 0, b + beat + 2.0 / 3.0, "Hat", kYellow, 30000);
        }
        a.Place(3, p.bass.get(), s.bass, bassLine[bar], b, "Bass", kBlue, kVolumeUnity, 0.9);
        // Each bar's bass plays a 0.9-beat note on the downbeat and a 0.3-beat note at beat 2 2/3.
        a.Place(3, p.bass.get(), s.bass, bassLine[bar], b + 2.0 + 2.0 / 3.0, "Bass", kBlue, kVolumeUnity, 0.3);
    }
}

void ArrangeSynth1(Arrangement& a, const Sounds& s, const Sources& p)
{
    for (std::size_t chord = 0; chord < 4; ++chord) {
        const double bar = static_cast<double>(chord) * 4.0;
        // At 120 BPM each 2-second pad chord fills one bar of four beats exactly.
        a.Place(0, p.pad.get(), s.pad, chord, bar, kChordNames[chord], kViolet, 50000);
        for (int beat = 0; beat < 4; ++beat)
            a.Place(1, p.bass.get(), s.bass, kChordRoots[chord], bar + beat, "Bass", kBlue, kVolumeUnity, 0.9);
    }
}

void ArrangeSynth2(Arrangement& a, const Sounds& s, const Sources& p)
{
    // Eighth notes of the lead; -1 is a rest.
    const int melody[] = {0, 2, 3, 5, 3, 2, 0, -1, 0, 1, 2, 1, 0, -1, 3,  -1,
                          4, 3, 2, 0, 2, 3, 4, -1, 5, 4, 3, 2, 1, 0,  -1, -1};
    // Thirty-two eighths cover sixteen beats, and each 0.25 s lead note is exactly an eighth at
    // 120 BPM. Melody values index both the lead pieces and kLeadNames.
    for (std::size_t i = 0; i < std::size(melody); ++i) {
        if (melody[i] >= 0) {
            const auto note = static_cast<std::size_t>(melody[i]);
            a.Place(0, p.lead.get(), s.lead, note, static_cast<double>(i) * 0.5, kLeadNames[note], kGreen);
        }
    }
    for (std::size_t chord = 0; chord < 4; ++chord)
        a.Place(1, p.pad.get(), s.pad, chord, static_cast<double>(chord) * 4.0, kChordNames[chord], kViolet, 36000);
    for (int beat = 0; beat < 16; ++beat) {
        a.Place(2, p.kick.get(), s.kick, 0, beat, "Kick", kRed, 56000);
        a.Place(3, p.hihat.get(), s.hihat, 0, beat + 0.5, "Hat", kTeal, 36000);
    }
}

bool Save(Project* project, const std::string& directory, const char* file)
{
    const std::string path = directory + "/" + file;
    // A project that failed to be created arrives here as null and is reported like a failed
    // write.
    if (!project || !SaveProjectFile(project, path.c_str())) {
        std::fprintf(stderr, "twr_make_examples: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int MakeExamples(const std::string& directory)
{
    const Sounds sounds;
    Sources p{MakeRamProject(sounds.kick, directory),  MakeRamProject(sounds.snare, directory),
              MakeRamProject(sounds.hihat, directory), MakeRamProject(sounds.clap, directory),
              MakeRamProject(sounds.bass, directory),  MakeRamProject(sounds.pad, directory),
              MakeRamProject(sounds.lead, directory)};
    bool ok = true;
    // Save is evaluated before && ok, so each source is still written after an earlier failure.
    for (auto [project, sound] : {std::pair{p.kick.get(), &sounds.kick}, std::pair{p.snare.get(), &sounds.snare},
                                  std::pair{p.hihat.get(), &sounds.hihat}, std::pair{p.clap.get(), &sounds.clap},
                                  std::pair{p.bass.get(), &sounds.bass}, std::pair{p.pad.get(), &sounds.pad},
                                  std::pair{p.lead.get(), &sounds.lead}})
        ok = Save(project, directory, sound->file) && ok;

    struct Example {
        const char* file;
        int tracks;
        double bpm;
        void (*arrange)(Arrangement&, const Sounds&, const Sources&);
    };
    const Example examples[] = {
        {"house.vip", 4, 124.0, ArrangeHouse},
        {"shuffle.vip", 4, 100.0, ArrangeShuffle},
        {"synth1.vip", 2, 120.0, ArrangeSynth1},
        {"synth2.vip", 4, 120.0, ArrangeSynth2},
    };
    for (const Example& e : examples) {
        // The arrangement is freed before its sources: its objects hold uses of their tracks.
        Arrangement arrangement(e.file, e.tracks, e.bpm, directory);
        e.arrange(arrangement, sounds, p);
        // An arrangement with a failed placement is not saved, and it marks the run failed.
        ok = arrangement.Valid() && Save(arrangement.Get(), directory, e.file) && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: twr_make_examples OUTDIR\n");
        // A wrong argument count exits with 2; a failed run exits with 1.
        return 2;
    }
    // The system lists must exist before any project is made. They are destroyed only after
    // MakeExamples has returned, when its project pointers have gone out of scope.
    if (!CreateSystemLists())
        return 1;
    const int result = MakeExamples(argv[1]);
    DestroySystemLists();
    return result;
}
