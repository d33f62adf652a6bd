#pragma once

#include <cstdint>

namespace twr {

// Identities of projects and playlist entries. Records come from pools and
// the allocator, so a new record may take the address of one freed a moment
// ago; code that keeps a reference from one event to the next keeps the
// serial instead and looks the record up again. Serials are never reused in a
// run and are not stored in files.

inline constexpr std::uint64_t kNoSerial = 0;

// The next serial: counts up from 1, safe from any thread.
std::uint64_t NextRecordSerial();

} // namespace twr
