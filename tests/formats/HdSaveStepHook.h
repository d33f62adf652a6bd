#pragma once

#include "formats/HdSaveSteps.h"

// The test program's answer to HdSaveStepAllowed: the hook, when set, is
// asked before each step of an HD save; null allows every step. Tests set it
// around one save and clear it afterwards.
extern bool (*gHdSaveStepHook)(twr::HdSaveStep step);
