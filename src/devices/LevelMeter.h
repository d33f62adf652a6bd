#pragma once

#include <array>
#include <cstdint>

namespace twr {

// One level meter of the Record Parameter dialog: a needle position 0..127
// that jumps up to a new peak and falls back by a decay, and an overload
// lamp held for 20 updates once the needle passes 110. The dialog draws the
// needle from the pivot to NeedleTip(position) and the lamp in LampRect.
class LevelMeter {
public:
    static constexpr std::int32_t kPivotX = 50;
    static constexpr std::int32_t kPivotY = 90;
    static constexpr std::int32_t kLampLimit = 110;
    static constexpr std::int32_t kLampHold = 20;
    struct Point {
        std::int32_t x;
        std::int32_t y;
    };

    // A new peak (0..127) with a decay; returns true when the needle moved.
    bool Update(std::int32_t peak, std::int32_t decay);
    void Reset();

    std::int32_t Position() const { return m_position; }
    bool LampLit() const { return m_lamp; }
    std::int32_t HoldCounter() const { return m_hold; }
    // Tip of the needle at a position: a half ellipse from left to right.
    static Point NeedleTip(std::int32_t position);

private:
    std::int32_t m_position = 0;
    std::int32_t m_hold = 0;
    bool m_lamp = false;
};

} // namespace twr
