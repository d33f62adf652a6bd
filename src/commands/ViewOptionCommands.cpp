/*
 * Implements the Setup menu's view options: the per-project grid toggle, the grid pen style, the
 * three view colours and the program font. Commands are bound to a view by
 * InstallViewOptionCommands, and most of them take the current project. Colour and font changes
 * write the global settings first and then mark the affected projects changed in appearance inside
 * a ProjectChangeScope. The style table maps grid commands to pen styles in both directions: a
 * command stores its style, and CurrentGridStyleCommand finds the command for the stored style.
 */
#include "commands/ViewOptionCommands.h"

#include "commands/ViewCommandWiring.h"
#include "core/AppSettings.h"
#include "core/CommandIds.h"
#include "core/FontSettings.h"
#include "core/SystemLists.h"
#include "core/Text.h"
#include "edit/SamplePrimitives.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "view/CTwr4View.h"
#include "view/ViewSettings.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace twr;

namespace {

using namespace CommandId;

// Cap applied by SetProgramFont: a 14-point choice is stored as 11 points, while smaller sizes
// pass unchanged.
constexpr double kMaxFontPoints = 11.0;

// The grid menu lists the styles in this order; the last two entries are
// dash-dot-dot before dash-dot.
constexpr std::pair<int, PenStyle> kGridStyles[] = {
    {kGridLine, PenStyle::Solid},      {kGridDashes, PenStyle::Dash},           {kGridDots, PenStyle::Dot},
    {kGridDashDot, PenStyle::DashDot}, {kGridDashDotDot, PenStyle::DashDotDot},
};

// Every enumerator gets a reference; Grid, and any out-of-range value, falls through to
// gridColour.
std::int32_t& SettingOf(ViewColour which)
{
    switch (which) {
    case ViewColour::Foreground:
        return gSettings.foregroundColour;
    case ViewColour::Background:
        return gSettings.backgroundColour;
    case ViewColour::Grid:
        break;
    }
    return gSettings.gridColour;
}

void RedrawList(MinList& list)
{
    for (Project* project : Nodes<Project>(list))
        MarkProjectChanged(project, ProjectChangeFlags::Appearance);
}

void RedrawAllProjects()
{
    // With no system lists there are no projects to mark.
    if (!gSystemLists)
        return;
    RedrawList(gSystemLists->virtualProjects);
    RedrawList(gSystemLists->physicalProjects);
}

void ToggleGrid(Project* project)
{
    if (!project)
        return;
    // Any nonzero value counts as shown, so toggling also normalizes the field to 0 or 1.
    project->gridShown = project->gridShown ? 0 : 1;
    MarkProjectChanged(project, ProjectChangeFlags::Appearance);
}

void ChooseColour(QWidget* parent, ViewColour which)
{
    // Only the low 24 bits (0x00BBGGRR) are a colour, so the top byte is masked off before the
    // dialog sees it.
    const auto current = static_cast<ColourRef>(SettingOf(which)) & 0x00FFFFFF;
    QColorDialog dialog(QColor::fromRgb(ToQRgb(current)), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancel leaves the setting as it was; SetViewColour's result is ignored because an unchanged
    // colour needs nothing more.
    if (dialog.exec() != QDialog::Accepted)
        return;
    (void)SetViewColour(which, FromQRgb(dialog.selectedColor().rgb()));
}

void ChooseFont(QWidget* parent)
{
    QFontDialog dialog(ProgramFont(), parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetProgramFont(dialog.selectedFont());
}

void GraphicRefresh(Project* project)
{
    if (!project)
        return;
    // Rebuilds the graphic over the whole range 0..length before the redraw mark.
    BuildProjectGraphic(project, 0, project->length);
    MarkProjectChanged(project, ProjectChangeFlags::Appearance);
}

} // namespace

bool GridShown(const Project* project)
{
    return project && project->gridShown != 0;
}

PenStyle CurrentGridStyle()
{
    return CurrentViewColours().gridStyle;
}

int CurrentGridStyleCommand()
{
    const PenStyle style = CurrentGridStyle();
    // A stored style missing from the table falls back to the plain-line command.
    for (const auto& [command, candidate] : kGridStyles) {
        if (candidate == style)
            return command;
    }
    return kGridLine;
}

bool SetViewColour(ViewColour which, ColourRef colour)
{
    std::int32_t& setting = SettingOf(which);
    // Masked before comparing, so 0xFF0000FF equals a stored 0x000000FF and returns false without
    // redrawing.
    const auto value = static_cast<std::int32_t>(colour & 0x00FFFFFF);
    if (setting == value)
        return false;
    setting = value;
    const ProjectChangeScope scope;
    // The header's rule: only physical projects draw with the waveform colour.
    if (which == ViewColour::Foreground) {
        if (gSystemLists)
            RedrawList(gSystemLists->physicalProjects);
    }
    else {
        RedrawAllProjects();
    }
    return true;
}

void SetProgramFont(const QFont& chosen)
{
    QFont font = chosen;
    if (font.pointSizeF() > kMaxFontPoints)
        font.setPointSizeF(kMaxFontPoints);
    const QFontInfo info(font);
    FontSettings description{};
    // Stored negative: a 16-pixel font gives -16; clamping to 1..32767 keeps the int16 cast in
    // range.
    description.height = static_cast<std::int16_t>(-std::clamp(info.pixelSize(), 1, 0x7FFF));
    description.weight = static_cast<std::int16_t>(std::clamp(info.weight(), 1, 1000));
    description.italic = info.italic() ? 1 : 0;
    description.underline = font.underline() ? 1 : 0;
    description.strikeOut = font.strikeOut() ? 1 : 0;
    constexpr std::uint8_t kFixedPitch = 1;
    constexpr std::uint8_t kVariablePitch = 2;
    description.pitchAndFamily = info.fixedPitch() ? kFixedPitch : kVariablePitch;
    // The family is narrowed to Latin-1 before being copied into the fixed-size face field.
    CopyToField(description.faceName, info.family().toLatin1().toStdString());
    // gFont is replaced before the redraw so every project labels with the new font.
    gFont = description;
    const ProjectChangeScope scope;
    RedrawAllProjects();
}

void InstallViewOptionCommands(CTwr4View* view)
{
    if (!view)
        return;
    CommandInstaller in(view);
    in.Add(kGrid, ToggleGrid);
    // The style shows at the next redraw.
    for (const auto& [command, style] : kGridStyles)
        in.Add(command, [style = style](Project*) { gSettings.gridStyle = static_cast<std::int32_t>(style); });
    // Each colour command opens the dialog for its own setting.
    const std::pair<int, ViewColour> colours[] = {
        {kForegroundColour, ViewColour::Foreground},
        {kBackgroundColour, ViewColour::Background},
        {kGridColour, ViewColour::Grid},
    };
    for (const auto& [command, which] : colours)
        in.Add(command, [view, which = which](Project* project) {
            // Dialogs open only for a command given a project, with the view as parent.
            if (project)
                ChooseColour(view, which);
        });
    in.Add(kFontSelection, [view](Project* project) {
        if (project)
            ChooseFont(view);
    });
    in.Add(kGraphicRefresh, GraphicRefresh);
}
