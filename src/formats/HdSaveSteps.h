#pragma once

namespace twr {

// The steps of an HD save (WriteHdProjectFile, HdProjectWriter::Commit).
// Before each one the save asks HdSaveStepAllowed and fails the step, as a
// failed system call would, when it answers false. The library's own
// definition allows every step; a test program that defines the function
// itself can fail or stop a save at any step and check what it leaves behind.
enum class HdSaveStep { WriteFile, KeepOld, Replace };

bool HdSaveStepAllowed(HdSaveStep step);

} // namespace twr
