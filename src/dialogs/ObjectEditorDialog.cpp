/*
 * Implements the object editor. The constructor gathers every selected object into m_objects and
 * fills the fields from the first one. On OK, accept turns the fields whose text or check state
 * differs from the opening state into one Request. It tests that request against every selected
 * object, producing an Edited per object, and only when all pass does Apply write them. Afterwards
 * the project is grown and its arrangement and objects are marked changed. Colour picks wait in
 * m_foreground and m_background until OK, and times are shown and read in the project's unit
 * through Format and Parse.
 */
#include "dialogs/ObjectEditorDialog.h"

#include "core/AppSettings.h"
#include "core/MinList.h"
#include "core/PlayListEntry.h"
#include "core/SampleInfo.h"
#include "core/ShowMessage.h"
#include "dialogs/DialogFields.h"
#include "dialogs/RangeDialogHelpers.h"
#include "edit/ObjectArrangement.h"
#include "edit/PlayListEntryOps.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"
#include "project/TimeUnits.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

using namespace twr;

namespace {

// Control numbers turned into object names through ControlName; they name the fields, check boxes
// and colour buttons built below.
constexpr int kVolumeId = 193;
constexpr int kVolumeMaxId = 194;
constexpr int kFadeInId = 198;
constexpr int kNoFadeInId = 199;
constexpr int kFadeOutId = 196;
constexpr int kNoFadeOutId = 197;
constexpr int kStartId = 106;
constexpr int kEndId = 107;
constexpr int kForegroundId = 202;
constexpr int kBackgroundId = 203;

// Properties holding what a control showed when the dialog opened.
constexpr const char* kInitialText = "initialText";
constexpr const char* kInitialChecked = "initialChecked";

// ColourRef keeps red in bits 0..7, green in 8..15 and blue in 16..23, so 0x0000FF becomes pure
// red; FromQColor packs the same way and drops alpha.
QColor ToQColor(ColourRef colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

ColourRef FromQColor(const QColor& colour)
{
    return static_cast<ColourRef>(colour.red()) | (static_cast<ColourRef>(colour.green()) << 8) |
           (static_cast<ColourRef>(colour.blue()) << 16);
}

// Any unit other than the three named ones, known or not, is described as samples.
QString UnitName(std::int32_t unit)
{
    switch (unit) {
    case kUnitMilliseconds:
        return QObject::tr("milliseconds");
    case kUnitSmpte:
        return QObject::tr("SMPTE (minutes:seconds:frames)");
    case kUnitBars:
        return QObject::tr("bars (bar:beat:tick)");
    default:
        return QObject::tr("samples");
    }
}

// The opening text is stored on the edit so Changed can later tell a typed value from an untouched
// one.
QLineEdit* MakeEdit(QWidget* parent, int id, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(ControlName(id));
    edit->setProperty(kInitialText, text);
    return edit;
}

// While checked, the box disables its edit field, both at once and on every later toggle; for
// example, a zero fade-in checks "No Fade In" and greys the fade-in time. The connection uses the
// edit as context, so it ends with the edit.
QCheckBox* MakeCheck(QWidget* parent, int id, const QString& text, bool checked, QLineEdit* disables)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(ControlName(id));
    box->setChecked(checked);
    box->setProperty(kInitialChecked, checked);
    disables->setEnabled(!checked);
    QObject::connect(box, &QCheckBox::toggled, disables, [disables](bool on) { disables->setEnabled(!on); });
    return box;
}

} // namespace

// CollectSelected must run before BuildFields, because the fields show the first collected object.
ObjectEditorDialog::ObjectEditorDialog(Project* project, QWidget* parent) : QDialog(parent), m_project(project)
{
    setWindowTitle(tr("Object Editor"));
    setObjectName(QStringLiteral("dialog136"));
    CollectSelected();
    BuildFields();
}

// Walks tracks in list order and each track's objects in list order, so front() is the first
// selected object in that order. The track is kept because Apply relinks a moved object into it.
void ObjectEditorDialog::CollectSelected()
{
    for (SampleInfo* track : Nodes<SampleInfo>(m_project->tracks)) {
        for (PlayListEntry* object : Nodes<PlayListEntry>(track->objects)) {
            if (object->flags & kObjectSelected)
                m_objects.push_back({track, object});
        }
    }
}

void ObjectEditorDialog::BuildFields()
{
    // Without a selection the fields show a neutral object and OK changes nothing.
    PlayListEntry shown{};
    // Neutral values shown only with an empty selection: full volume and a background with all
    // three channels at 255.
    shown.volume = kVolumeUnity;
    shown.backgroundColour = 0xFFFFFF;
    if (!m_objects.empty())
        shown = *m_objects.front().object;

    auto* info = new QLabel(this);
    info->setObjectName(QStringLiteral("selectionInfo"));
    // With no selection the else branch applies, reporting 0 selected objects and the neutral
    // object's empty-selection name.
    if (m_objects.size() == 1)
        info->setText(tr("Object \"%1\"").arg(FromEntryName(shown.name)));
    else
        info->setText(tr("%1 selected objects; the fields show \"%2\", changes apply to all.")
                          .arg(m_objects.size())
                          .arg(FromEntryName(shown.name)));
    info->setWordWrap(true);

    m_volume = MakeEdit(this, kVolumeId, QString::number(shown.volume));
    // Starts checked when the shown volume equals kVolumeUnity, which disables the volume field;
    // fades of 0 likewise check their "No Fade" box.
    m_volumeMax = MakeCheck(this, kVolumeMaxId, tr("Volume maximum"), shown.volume == kVolumeUnity, m_volume);
    m_fadeIn = MakeEdit(this, kFadeInId, Format(shown.fadeIn));
    m_noFadeIn = MakeCheck(this, kNoFadeInId, tr("No Fade In"), shown.fadeIn == 0, m_fadeIn);
    m_fadeOut = MakeEdit(this, kFadeOutId, Format(shown.fadeOut));
    m_noFadeOut = MakeCheck(this, kNoFadeOutId, tr("No Fade Out"), shown.fadeOut == 0, m_fadeOut);
    m_start = MakeEdit(this, kStartId, Format(shown.start));
    m_end = MakeEdit(this, kEndId, Format(shown.end));

    auto* levels = new QGroupBox(tr("Level"), this);
    auto* levelForm = new QFormLayout(levels);
    // Puts a field and its check box side by side; addRow takes over the returned layout.
    const auto row = [](QWidget* edit, QWidget* box) {
        auto* line = new QHBoxLayout;
        line->addWidget(edit);
        line->addWidget(box);
        return line;
    };
    levelForm->addRow(tr("Volume"), row(m_volume, m_volumeMax));
    levelForm->addRow(tr("Fade In"), row(m_fadeIn, m_noFadeIn));
    levelForm->addRow(tr("Fade Out"), row(m_fadeOut, m_noFadeOut));

    // The group title names the unit so times are typed the way Parse reads them.
    auto* times = new QGroupBox(tr("Position in %1").arg(UnitName(m_project->timeUnit)), this);
    auto* timeForm = new QFormLayout(times);
    timeForm->addRow(tr("Start Time"), m_start);
    timeForm->addRow(tr("End Time"), m_end);

    m_foregroundButton = new QPushButton(tr("Foregroundcolour..."), this);
    m_backgroundButton = new QPushButton(tr("Backgroundcolour..."), this);
    m_foregroundButton->setObjectName(ControlName(kForegroundId));
    m_backgroundButton->setObjectName(ControlName(kBackgroundId));
    // Neither colour button may become the default button, so Enter in a field reaches OK instead
    // of opening a colour chooser.
    m_foregroundButton->setAutoDefault(false);
    m_backgroundButton->setAutoDefault(false);
    ShowColour(m_foregroundButton, shown.colour);
    ShowColour(m_backgroundButton, shown.backgroundColour);
    connect(m_foregroundButton, &QPushButton::clicked, this, [this] { ChooseColour(Layer::Foreground); });
    connect(m_backgroundButton, &QPushButton::clicked, this, [this] { ChooseColour(Layer::Background); });
    auto* colours = new QHBoxLayout;
    colours->addWidget(m_foregroundButton);
    colours->addWidget(m_backgroundButton);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(levels);
    layout->addWidget(times);
    layout->addLayout(colours);
    layout->addWidget(buttons);

    // Chains focus from the volume down through the times to the two colour buttons.
    setTabOrder(m_volume, m_volumeMax);
    setTabOrder(m_volumeMax, m_fadeIn);
    setTabOrder(m_fadeIn, m_noFadeIn);
    setTabOrder(m_noFadeIn, m_fadeOut);
    setTabOrder(m_fadeOut, m_noFadeOut);
    setTabOrder(m_noFadeOut, m_start);
    setTabOrder(m_start, m_end);
    setTabOrder(m_end, m_foregroundButton);
    setTabOrder(m_foregroundButton, m_backgroundButton);
}

// Writes a sample position in the project's unit, using the configured SMPTE frame rate.
QString ObjectEditorDialog::Format(std::int32_t value) const
{
    return QString::fromStdString(FormatPosition(m_project, value, gSettings.smpteFrameRate));
}

// Reads a field back in the project's unit and time format; the result is in samples.
SampleIndex ObjectEditorDialog::Parse(const QLineEdit* edit) const
{
    return ParsePosition(edit->text().toStdString(), m_project->timeUnit,
                         TimeFormatOf(m_project, gSettings.smpteFrameRate));
}

// A field counts as changed when its text differs from what it showed: the
// times are rounded when written in milliseconds, SMPTE or bars, so an
// untouched field must not be read back.
bool ObjectEditorDialog::Changed(const QLineEdit* edit) const
{
    return edit->text() != edit->property(kInitialText).toString();
}

// Same test for check boxes, against the state stored by MakeCheck.
bool ObjectEditorDialog::Changed(const QCheckBox* box) const
{
    return box->isChecked() != box->property(kInitialChecked).toBool();
}

// Unchanged fields leave their Request members unset and shifts at 0, so each object keeps its own
// values. A bad volume focuses the field and returns nullopt, which keeps the dialog open.
std::optional<ObjectEditorDialog::Request> ObjectEditorDialog::ReadRequest()
{
    Request request;
    if (Changed(m_volumeMax) || Changed(m_volume)) {
        // The value stays 64-bit until the range test passes and is narrowed only afterwards.
        const std::int64_t volume = m_volumeMax->isChecked() ? kVolumeUnity : ReadDialogInteger(m_volume->text());
        if (volume < 0 || volume > kVolumeUnity) {
            ShowMessage("The volume must be a number from 0 to 65535.");
            m_volume->setFocus();
            return std::nullopt;
        }
        request.volume = static_cast<std::int32_t>(volume);
    }
    if (Changed(m_noFadeIn) || Changed(m_fadeIn))
        request.fadeIn = m_noFadeIn->isChecked() ? 0 : Parse(m_fadeIn);
    if (Changed(m_noFadeOut) || Changed(m_fadeOut))
        request.fadeOut = m_noFadeOut->isChecked() ? 0 : Parse(m_fadeOut);

    // m_objects is not empty here, because accept returns before this call on an empty selection.
    // Shifts are measured from the lead object and then applied to all.
    const PlayListEntry* lead = m_objects.front().object;
    // Example: the lead runs from 1000 to 3000 and start 1500 is typed, giving startShift 500.
    // With the end untouched, endShift is also 500, so the lead becomes 1500..3500 with its length
    // kept.
    if (Changed(m_start))
        request.startShift = std::int64_t{Parse(m_start)} - lead->start;
    // An end left alone moves with the start.
    request.endShift = Changed(m_end) ? std::int64_t{Parse(m_end)} - lead->end : request.startShift;
    return request;
}

// Works in 64 bits so shifted times cannot wrap. The first failing test gives the message, and
// edited is filled only when every test passes.
QString ObjectEditorDialog::Check(const Target& target, const Request& request, Edited& edited) const
{
    const PlayListEntry* object = target.object;
    const std::int64_t start = object->start + request.startShift;
    const std::int64_t end = object->end + request.endShift;
    const std::int64_t fadeIn = request.fadeIn.value_or(object->fadeIn);
    const std::int64_t fadeOut = request.fadeOut.value_or(object->fadeOut);
    const bool moves = request.startShift != 0 || request.endShift != 0;

    // A locked object refuses only a change of start or end; volume, fades and colours still apply
    // to it.
    if (moves && (object->flags & kObjectLocked))
        return tr("Locked objects cannot be moved or resized.");
    if (start < 0)
        return tr("The start time lies before the beginning of the project.");
    if (end <= start)
        return tr("The end time must lie after the start time.");
    // Refused because the values are narrowed to SampleIndex below.
    if (end > std::numeric_limits<std::int32_t>::max())
        return tr("The end time is too large.");
    const std::int64_t length = end - start;
    // The source window starts at sourceStart and is as long as the object; it is tested only for
    // objects with a source track.
    const std::int64_t sourceEnd = object->sourceStart + length;
    if (object->sourceTrack && sourceEnd > object->sourceTrack->length)
        return tr("The object would end behind the end of its source track (at most %1 long).")
            .arg(Format(object->sourceTrack->length - object->sourceStart));
    if (fadeIn < 0 || fadeIn > length)
        return tr("The fade in is longer than the object.");
    // The fade-out is limited to what the fade-in leaves. Example: length 2000 and fade-in 1500
    // allow a fade-out of at most 500, so 600 is refused.
    if (fadeOut < 0 || fadeOut > length - fadeIn)
        return tr("Fade in and fade out together are longer than the object.");

    edited.start = static_cast<SampleIndex>(start);
    edited.end = static_cast<SampleIndex>(end);
    edited.fadeIn = static_cast<SampleCount>(fadeIn);
    edited.fadeOut = static_cast<SampleCount>(fadeOut);
    edited.volume = request.volume.value_or(object->volume);
    return {};
}

// sourceStart stays put and sourceEnd is recomputed from the new length, so the window's end
// follows the object's end. Colours are written only when one was picked.
void ObjectEditorDialog::Apply(const Target& target, const Edited& edited)
{
    PlayListEntry* object = target.object;
    if (edited.start != object->start || edited.end != object->end) {
        // The track's list stays ordered by start.
        UnlinkObject(target.track, object);
        object->sourceEnd = object->sourceStart + (edited.end - edited.start);
        object->start = edited.start;
        object->end = edited.end;
        LinkObjectByStart(target.track, object);
    }
    object->fadeIn = edited.fadeIn;
    object->fadeOut = edited.fadeOut;
    object->volume = edited.volume;
    if (m_foreground)
        object->colour = *m_foreground;
    if (m_background)
        object->backgroundColour = *m_background;
}

// With nothing selected OK just closes, and ChangedObjects stays false.
void ObjectEditorDialog::accept()
{
    if (m_objects.empty()) {
        QDialog::accept();
        return;
    }
    const std::optional<Request> request = ReadRequest();
    if (!request)
        return;

    // Every object is checked before any is changed, so a refusal leaves the
    // whole selection as it was.
    std::vector<Edited> edited(m_objects.size());
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        QString refusal = Check(m_objects[i], *request, edited[i]);
        if (refusal.isEmpty())
            continue;
        if (m_objects.size() > 1)
            refusal += tr(" (object \"%1\")").arg(FromEntryName(m_objects[i].object->name));
        ShowMessage(refusal.toStdString());
        return;
    }
    // Any set request field, nonzero shift or picked colour counts, even a volume typed equal to
    // the current one; otherwise nothing is applied or marked.
    const bool changes = request->volume || request->fadeIn || request->fadeOut || request->startShift != 0 ||
                         request->endShift != 0 || m_foreground || m_background;
    if (changes) {
        for (std::size_t i = 0; i < m_objects.size(); ++i)
            Apply(m_objects[i], edited[i]);
        // The scope is created before the growth and the marks so that both happen while it
        // exists.
        const ProjectChangeScope scope;
        // Runs after every Apply, since moved objects may now pass the project's end.
        GrowToFitObjects(m_project);
        MarkArrangementChanged(m_project);
        MarkObjectsChanged(m_project, kAllTracks);
    }
    // Read by the caller through ChangedObjects.
    m_changed = changes;
    QDialog::accept();
}

void ObjectEditorDialog::SetForegroundColour(ColourRef colour)
{
    m_foreground = colour;
    ShowColour(m_foregroundButton, colour);
}

void ObjectEditorDialog::SetBackgroundColour(ColourRef colour)
{
    m_background = colour;
    ShowColour(m_backgroundButton, colour);
}

// The chooser starts from the pending pick, else the lead object's colour, else black (foreground)
// or all channels at 255 (background). Cancel leaves the pending pick unchanged.
void ObjectEditorDialog::ChooseColour(Layer layer)
{
    const bool foreground = layer == Layer::Foreground;
    const PlayListEntry* lead = m_objects.empty() ? nullptr : m_objects.front().object;
    ColourRef current = foreground ? (lead ? lead->colour : 0) : (lead ? lead->backgroundColour : 0xFFFFFF);
    if (foreground && m_foreground)
        current = *m_foreground;
    if (!foreground && m_background)
        current = *m_background;

    QColorDialog chooser(ToQColor(current), this);
    chooser.setObjectName(QStringLiteral("colourChooser"));
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    chooser.setWindowTitle(foreground ? tr("Foregroundcolour") : tr("Backgroundcolour"));
    if (chooser.exec() != QDialog::Accepted)
        return;
    const ColourRef chosen = FromQColor(chooser.selectedColor());
    if (foreground)
        SetForegroundColour(chosen);
    else
        SetBackgroundColour(chosen);
}

// Shows the colour as a 16 by 16 icon on the button.
void ObjectEditorDialog::ShowColour(QPushButton* button, ColourRef colour)
{
    QPixmap swatch(16, 16);
    swatch.fill(ToQColor(colour));
    button->setIcon(QIcon(swatch));
}
