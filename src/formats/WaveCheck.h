#pragma once

#include "formats/FileKind.h"

namespace twr {

class FileAccess;

// The RIFF WAVE check of the detector: walks the RIFF chunks, reads the
// format chunk into the header (bits, channels, rate; the data size in bytes
// in length) and leaves the file at the first data byte. False when the file
// is no usable WAV; a RIFF WAVE file with a defect reports it (shown or held
// in headers.waveProblem).
bool CheckWave(FileAccess& file, const char* path, DetectedHeaders& headers, WaveMessages messages);

} // namespace twr
