#pragma once

namespace twr {

// The number of files the program may hold open at once (sample and graphic
// block files of HD tracks, project files). Any thread, but meant for start-up.

inline constexpr int kWantedFileHandles = 90;

// Raises the open-file limit of the process to `wanted` when it is lower (as
// far as the hard limit allows) and returns how many of the wanted handles are
// available: `wanted` when the limit is at least that high, else the limit.
int RequestFileHandles(int wanted = kWantedFileHandles);

// Shows "Only %d file handles available!" when available differs from wanted.
void ReportFileHandles(int available, int wanted = kWantedFileHandles);

// A write past the process's file-size limit (ulimit -f) fails with EFBIG
// from then on, reported and undone like a full disk, instead of ending the
// process with SIGXFSZ in the middle of a save.
void FailWritesPastFileSizeLimit();

} // namespace twr
