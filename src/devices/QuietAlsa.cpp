#include "devices/QuietAlsa.h"

#include <alsa/asoundlib.h>

namespace twr {

namespace {

void QuietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/, ...)
{}

} // namespace

void SilenceAlsaMessages()
{
    snd_lib_error_set_handler(QuietAlsa);
}

} // namespace twr
