#include "HdSaveStepHook.h"

bool (*gHdSaveStepHook)(twr::HdSaveStep step) = nullptr;

namespace twr {

// Takes the place of the library's definition, which allows every step.
bool HdSaveStepAllowed(HdSaveStep step)
{
    return !gHdSaveStepHook || gHdSaveStepHook(step);
}

} // namespace twr
