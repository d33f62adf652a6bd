/*
 * Moves the needle to a new peak or lets it fall by the decay, runs the overload lamp on a hold
 * countdown, and maps a needle position to the point of its tip.
 */
#include "devices/LevelMeter.h"

#include <algorithm>
#include <cmath>

namespace twr {

bool LevelMeter::Update(std::int32_t peak, std::int32_t decay)
{
    const std::int32_t old = m_position;
    const std::int32_t p = std::clamp(peak, 0, 127);
    if (m_position >= p)
        m_position = std::max(m_position - decay, 0);
    else
        m_position = p;
    if (m_position > kLampLimit && m_hold == 0) {
        m_hold = kLampHold;
        m_lamp = true;
    }
    // The lamp goes out on the update that takes the hold from 1 to 0, so a new overload can only
    // relight it on a later update.
    if (m_hold == 1)
        m_lamp = false;
    if (m_hold > 0)
        --m_hold;
    return m_position != old;
}

void LevelMeter::Reset()
{
    *this = LevelMeter{};
}

LevelMeter::Point LevelMeter::NeedleTip(std::int32_t position)
{
    const double angle = std::clamp(position, 0, 127) * 0.02454375;
    return {kPivotX - static_cast<std::int32_t>(48 * std::cos(angle)),
            27 - static_cast<std::int32_t>(25 * std::sin(angle))};
}

} // namespace twr
