#pragma once

#include "core/MarkedRange.h"
#include "dsp/PluginEffect.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace twr {

struct Project;

// The operations of the project window that change a project: the clip
// commands, the sample operations and the effects. Each is one row of the
// operation table, which the project window's command wiring, the menus and
// twrtool apply all read, so that a command, its menu item and its apply
// step cannot drift apart.

// The menu a row's item stands in; the rows of one menu follow each other
// in the table in menu order.
enum class OperationMenu { Cut, Edit, Range, Special };

// Which projects an operation takes: every kind, or physical ones only
// ("Only for physical projects" for a virtual one before anything else).
enum class OperationProjects { Any, Physical };

// What the project window adds to the marks of the operation. Every
// operation marks what it changed itself (project/ProjectChanges.h): the
// tracks and the span of samples, the title, and the length, range, stored
// positions or objects only when those changed.
enum class OperationMarks {
    Project,  // nothing; a new project the operation made gets a window
    Range,    // the marked range, always
    UndoStep, // nothing: the exchange marks the project and the undo copy
};

// The values a step carries beyond the settings: the bits of a resolution
// change, the effect and controls of a plug-in.
struct OperationArgs {
    std::int32_t bits = 0;
    PluginParams plugin;
    double loudnessTarget = 0;  // LUFS
    double truePeakCeiling = 0; // dBTP
};

struct OperationResult {
    bool changed = false;
    // The project the user looks at afterwards: the exchanged undo copy of
    // a physical Undo or Redo, the new project of a resolution change between
    // 8 and 16 bits, otherwise the project itself.
    Project* project = nullptr;
    MarkedRange rangeBefore; // the marked range before the operation
};

using OperationRun = OperationResult (*)(Project* project, const OperationArgs& args);

struct Operation {
    std::string_view name; // the step of twrtool apply
    int command = 0;       // CommandId of the menu item
    OperationMenu menu = OperationMenu::Edit;
    bool separatorBefore = false; // a separator above the item within its menu
    OperationProjects projects = OperationProjects::Any;
    bool needsRange = false; // the window checks the range before the dialog
    std::string_view value;  // the step's value ("BITS": "resolution=BITS"), or empty
    OperationMarks marks = OperationMarks::Project;
    std::vector<std::string_view> settings; // the TWR4.INI keys the operation reads
    OperationRun run = nullptr;             // runs on the project with the settings as they stand
    // A mode of the row before it: the same command and menu item, chosen in
    // that row's dialog (Normalize's Loudness mode); only twrtool apply names
    // it as a step of its own.
    bool modeOfPrevious = false;
};

// Every operation, grouped by menu in menu order.
std::span<const Operation> Operations();

// The row of an apply step name or of a command; null when there is none.
const Operation* FindOperation(std::string_view name);
const Operation* FindOperationByCommand(int command);

} // namespace twr
