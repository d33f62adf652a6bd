#pragma once

#include "formats/FileKind.h"

#include <cstdint>

namespace twr {

class AtomicFile;
struct Project;
struct ProjectParams;

// The sample header of native RAM and HD project files.

// Checks a header read from a file: 1..16 bits, 1..8 channels, a length of
// at least 0. Shows "Wroong file format !" and returns false otherwise.
bool CheckNativeHeader(const SampleHeader& header);
// Creation parameters of a physical project of the header's length, bits,
// channels and rate with the given storage (name and directory left empty).
ProjectParams ParamsFromHeader(const SampleHeader& header, std::int32_t storage);
// The header of a physical project, with the kind code in its format field.
SampleHeader HeaderOf(Project* project, FileKind kind);
// Writes tag "VORN", the second tag and the header.
void WriteNativeHeader(AtomicFile& out, const char (&secondTag)[5], const SampleHeader& header);

} // namespace twr
