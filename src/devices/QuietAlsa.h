#pragma once

namespace twr {

// Stops ALSA from printing its probes and failures on standard error (none
// of it helps a user; failures reach the user through the device layers).
// Safe to call more than once.
void SilenceAlsaMessages();

} // namespace twr
