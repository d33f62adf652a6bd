#pragma once

namespace twr {

struct Project;

// The elementary operations on a physical project's samples (8- and 16-bit
// tracks alike, integer arithmetic). Each checks its region, takes the undo
// copy, processes every track and its graphic data, and counts the change;
// it returns true when it changed the project. A track whose pointer cannot
// be opened is left unchanged (after the pointer's message) and the others
// are still processed. The caller has checked that the project is physical
// and redraws it. User-interface thread only.

// "Set Zero": the current range becomes silence (graphic data included).
// "No range marked !" for an empty range.
bool SetZero(Project* project);

enum class AmplitudeChange { Half, Double };
// "Amplitude / 2" (arithmetic shift right: -3 becomes -2, -1 stays -1) and
// "Amplitude * 2" (shift left, clamped to the track's range) over the whole
// project, graphic data included. Nothing for a project of length 0.
bool ChangeAmplitude(Project* project, AmplitudeChange change);

// "Invert": every sample x of the current range becomes -x clamped to the
// track's range (-32768 becomes 32767). The graphic data stays as it is.
bool InvertRange(Project* project);

// "Backward": reverses the current range (the middle sample of an odd count
// stays), then the same on the graphic data with positions divided by 128.
bool BackwardRange(Project* project);

// "Sampledata / 2": every pair of samples becomes its average (truncated
// toward zero), the project keeps half its length, the sample rate is halved
// and the current range and every stored position are halved.
bool HalveSampleData(Project* project);

// "Sampledata * 2": every sample is preceded by the
// average of it and its predecessor (10, 20 gives 10, 10, 15, 20); length and
// sample rate double, and so do the current range and every stored
// position. When a track cannot grow every track keeps its old length and
// nothing else changes.
bool DoubleSampleData(Project* project);

} // namespace twr
