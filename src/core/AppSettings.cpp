#include "core/AppSettings.h"

#include <array>

AppSettings gSettings{};
AppSettings gSettingsSnapshot{};

std::uint16_t RecordRateForIndex(std::int32_t index)
{
    static constexpr std::array<std::uint16_t, 6> kRates{48000, 44100, 32000, 22050, 16000, 11025};
    if (index < 0 || index >= static_cast<std::int32_t>(kRates.size()))
        return 0;
    return kRates[static_cast<std::size_t>(index)];
}
