/*
 * Supplies the EffectTest fixture and the signal helpers used by the effect tests. SetUp snapshots
 * the whole gSettings, disables undo and points the HD directory at the temporary path. TearDown
 * frees leftover undo copies before restoring the snapshot, so settings changed by one test never
 * reach the next. Impulse, Tone, Rms, MeasuredFrequency and Decibels build test signals and turn
 * outputs into numbers that can be compared.
 */
#pragma once

// Fixture of the effect tests: the engine lists, the effect settings
// restored after each test, and tone generation and measurement.

#include "TestSupport.h"

#include "core/AppSettings.h"
#include "core/Text.h"
#include "core/Types.h"
#include "edit/Undo.h"

#include <cmath>
#include <numbers>

using namespace twr;

namespace twrtest {

class EffectTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_saved = gSettings;
        gSettings.undoFlags = 0;
        CopyToField(gSettings.hdDirectory, TempPath());
    }
    void TearDown() override
    {
        while (Project* copy = FindUndoCopy())
            FreeProject(copy);
        gSettings = m_saved;
        EngineTest::TearDown();
    }

    // Only start and end are set; the other two range fields are zeroed.
    static void Mark(Project* project, SampleIndex s, SampleIndex e) { project->currentRange = {s, e, 0, 0}; }
    static Samples Track(Project* project, std::int32_t k = 0) { return ReadTrack(GetTrack(project, k)); }

private:
    AppSettings m_saved{};
};

inline Samples Impulse(std::int32_t length, std::int32_t value, std::int32_t at = 0)
{
    Samples out(static_cast<std::size_t>(length), 0);
    // at must lie inside length; for example, Impulse(10000, 32767, 100) puts full scale at sample
    // 100.
    out[static_cast<std::size_t>(at)] = value;
    return out;
}

inline Samples Tone(std::int32_t length, double frequency, std::int32_t rate, double amplitude)
{
    Samples out(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int32_t>(
            std::lround(amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate)));
    return out;
}

// Root mean square of samples [from, to).
inline double Rms(const Samples& samples, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    // Needs from < to, since an empty span divides zero by zero.
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Frequency from the rising zero crossings of samples [from, to), with
// linear interpolation between samples.
inline double MeasuredFrequency(const Samples& samples, std::size_t from, std::size_t to, std::int32_t rate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double a = samples[i - 1];
            const double b = samples[i];
            // Linear interpolation: going from -100 to 300, zero lies a quarter of the way, so at
            // = (i - 1) + 0.25.
            const double at = static_cast<double>(i - 1) + (-a / (b - a));
            if (first < 0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    // The first crossing only starts the count. Two crossings 100 samples apart at 44100 Hz give 1
    // * 44100 / 100 = 441 Hz. Fewer than two crossings return 0.
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

inline double Decibels(double ratio)
{
    // A ratio of 1/√2 gives -3.01 dB, the cutoff level the filter tests check against.
    return 20.0 * std::log10(ratio);
}

} // namespace twrtest
