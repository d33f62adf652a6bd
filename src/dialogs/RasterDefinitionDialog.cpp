/*
 * Raster Definition dialog: four radio choices in one exclusive QButtonGroup, where each button's
 * id is its Choice value, plus a tempo field, a beats field and two Get Range buttons. Clicking a
 * choice, typing a tempo or pressing Get Range changes the project's raster at once through the
 * raster helpers. Closing only hands the switch, the kind (choice + 1) and the tempo to
 * CloseRasterDefinition. Bar Options runs the Bar Definitions dialog modally and then shows the
 * tempo it may have set.
 */
#include "dialogs/RasterDefinitionDialog.h"

#include "core/ShowMessage.h"
#include "dialogs/BarDefinitionsDialog.h"
#include "dialogs/DialogFields.h"
#include "dialogs/RangeDialogHelpers.h"
#include "project/Project.h"
#include "project/Raster.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace twr;

namespace {

constexpr int kGetRangeId = 173;
constexpr int kGetFreeBarId = 170;
constexpr int kBeatsId = 174;
constexpr int kTempoId = 160;
// Shown in the beats field at first; GetRangeForFreeBar accepts 1 to kMaxBeats when a range is
// marked.
constexpr int kDefaultBeats = 4;
constexpr int kMaxBeats = 32;

// Keeps up to seven significant digits with no trailing zeros, so 120 shows as "120" and
// 133.3333333 shows as "133.3333".
QString TempoText(double tempo)
{
    return QString::number(tempo, 'g', 7);
}

} // namespace

// m_tempo starts from the project's tempo, and the tempo field shows this value.
RasterDefinitionDialog::RasterDefinitionDialog(Project* project, QWidget* parent)
    : QDialog(parent),
      m_project(project),
      m_tempo(static_cast<double>(project->tempo)),
      m_choices(new QButtonGroup(this))
{
    setWindowTitle(tr("Raster Definition"));
    setObjectName(QStringLiteral("dialog132"));

    auto* objectGroup = new QGroupBox(tr("Object"), this);
    auto* objectLayout = new QHBoxLayout(objectGroup);
    m_choiceObject = MakeChoice(Object, "choiceObject", objectGroup);
    objectLayout->addWidget(m_choiceObject);
    objectLayout->addStretch();

    auto* rangeGroup = new QGroupBox(tr("Range"), this);
    auto* rangeLayout = new QHBoxLayout(rangeGroup);
    m_choiceRange = MakeChoice(Range, "choiceRange", rangeGroup);
    m_getRange = new QPushButton(tr("Get Range"), rangeGroup);
    m_getRange->setObjectName(ControlName(kGetRangeId));
    m_getRange->setAutoDefault(false);
    rangeLayout->addWidget(m_choiceRange);
    rangeLayout->addStretch();
    rangeLayout->addWidget(m_getRange);

    auto* fixedGroup = new QGroupBox(tr("Fixed Bar Raster"), this);
    auto* fixedLayout = new QHBoxLayout(fixedGroup);
    m_choiceFixedBar = MakeChoice(FixedBar, "choiceFixedBar", fixedGroup);
    m_tempoEdit = new QLineEdit(TempoText(m_tempo), fixedGroup);
    m_tempoEdit->setObjectName(ControlName(kTempoId));
    auto* tempoLabel = new QLabel(tr("BPM"), fixedGroup);
    tempoLabel->setBuddy(m_tempoEdit);
    fixedLayout->addWidget(m_choiceFixedBar);
    fixedLayout->addStretch();
    fixedLayout->addWidget(m_tempoEdit);
    fixedLayout->addWidget(tempoLabel);

    auto* freeGroup = new QGroupBox(tr("Free Bar Raster"), this);
    auto* freeLayout = new QGridLayout(freeGroup);
    m_choiceFreeBar = MakeChoice(FreeBar, "choiceFreeBar", freeGroup);
    m_beatsEdit = new QLineEdit(QString::number(kDefaultBeats), freeGroup);
    m_beatsEdit->setObjectName(ControlName(kBeatsId));
    auto* beatsLabel = new QLabel(tr("The selected range\n contains Beats:"), freeGroup);
    beatsLabel->setBuddy(m_beatsEdit);
    m_getFreeBar = new QPushButton(tr("Get Range"), freeGroup);
    m_getFreeBar->setObjectName(ControlName(kGetFreeBarId));
    m_getFreeBar->setAutoDefault(false);
    freeLayout->addWidget(m_choiceFreeBar, 0, 0);
    freeLayout->addWidget(beatsLabel, 0, 1);
    freeLayout->addWidget(m_beatsEdit, 0, 2);
    freeLayout->addWidget(m_getFreeBar, 1, 2);

    auto* buttons = new QDialogButtonBox(this);
    auto* rasterOn = buttons->addButton(tr("Raster on"), QDialogButtonBox::AcceptRole);
    auto* rasterOff = buttons->addButton(tr("Raster off"), QDialogButtonBox::RejectRole);
    auto* barOptions = buttons->addButton(tr("Bar Options..."), QDialogButtonBox::ActionRole);
    rasterOn->setObjectName(ControlName(1));
    rasterOff->setObjectName(ControlName(2));
    barOptions->setObjectName(QStringLiteral("barOptions"));
    barOptions->setAutoDefault(false);
    rasterOn->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(barOptions, &QPushButton::clicked, this, &RasterDefinitionDialog::OpenBarOptions);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(objectGroup);
    layout->addWidget(rangeGroup);
    layout->addWidget(fixedGroup);
    layout->addWidget(freeGroup);
    layout->addWidget(buttons);

    // Opening state: the project's kind, the buttons that a marked range and
    // a defined step allow.
    SetChoice(project->rasterKind - 1);
    // The Get Range buttons need a marked range of non-zero length. The Range and Free Bar choices
    // need a step other than 0, and Object needs a virtual project. A successful Get Range enables
    // the two step choices later.
    const MarkedRange& range = project->currentRange;
    const bool haveRange = range.Exists() && range.start != range.end;
    m_getRange->setEnabled(haveRange);
    m_getFreeBar->setEnabled(haveRange);
    m_choiceRange->setEnabled(project->rasterStep != 0);
    m_choiceFreeBar->setEnabled(project->rasterStep != 0);
    m_choiceObject->setEnabled(project->IsVirtual());

    connect(m_choiceObject, &QRadioButton::clicked, this, [this] { SetChoice(Object); });
    connect(m_choiceRange, &QRadioButton::clicked, this, &RasterDefinitionDialog::ChooseRange);
    connect(m_choiceFixedBar, &QRadioButton::clicked, this, &RasterDefinitionDialog::ChooseFixedBar);
    connect(m_choiceFreeBar, &QRadioButton::clicked, this, [this] { SetChoice(FreeBar); });
    connect(m_getRange, &QPushButton::clicked, this, &RasterDefinitionDialog::GetRangeForRange);
    connect(m_getFreeBar, &QPushButton::clicked, this, &RasterDefinitionDialog::GetRangeForFreeBar);
    connect(m_tempoEdit, &QLineEdit::textEdited, this, &RasterDefinitionDialog::OnTempoEdited);
}

// Registers the button under the choice as its id, so checkedId and button(choice) map directly to
// the Choice values.
QRadioButton* RasterDefinitionDialog::MakeChoice(int choice, const char* name, QWidget* parent)
{
    auto* button = new QRadioButton(tr("on"), parent);
    button->setObjectName(QString::fromLatin1(name));
    m_choices->addButton(button, choice);
    return button;
}

// QButtonGroup::checkedId gives -1 when no button is checked, which equals None.
int RasterDefinitionDialog::CurrentChoice() const
{
    return m_choices->checkedId();
}

// None (-1), or any value without a button, falls through and clears the check.
void RasterDefinitionDialog::SetChoice(int choice)
{
    if (QAbstractButton* button = m_choices->button(choice)) {
        button->setChecked(true);
        return;
    }
    // No raster kind yet: nothing is chosen.
    m_choices->setExclusive(false);
    // An exclusive group keeps its checked button checked, so exclusivity is switched off around
    // the uncheck and then restored.
    if (QAbstractButton* checked = m_choices->checkedButton())
        checked->setChecked(false);
    m_choices->setExclusive(true);
}

// Without a raster step the Range choice is refused. The dialog shows a message and moves the
// choice to Object.
void RasterDefinitionDialog::ChooseRange()
{
    if (m_project->rasterStep != 0) {
        SetChoice(Range);
        return;
    }
    ShowMessage("No raster defined ! ");
    SetChoice(Object);
}

// Choosing Fixed Bar applies the tempo in the field at once, if it is usable.
void RasterDefinitionDialog::ChooseFixedBar()
{
    SetChoice(FixedBar);
    ApplyFixedBarRule();
}

// textEdited fires only on typing, not on setText. The tempo shown by OpenBarOptions is therefore
// not applied again here.
void RasterDefinitionDialog::OnTempoEdited(const QString& text)
{
    m_tempo = ReadDialogReal(text);
    ApplyFixedBarRule();
}

// This runs whichever choice is checked, so typing a tempo sets a fixed bar raster even while
// another kind is chosen.
void RasterDefinitionDialog::ApplyFixedBarRule()
{
    // A tempo of 0 (an empty field while typing) or an absurd one defines no
    // beat; the raster keeps its step until the field holds a usable tempo.
    if (IsUsableTempo(m_tempo))
        SetFixedBarRaster(m_project, m_tempo);
}

// Called after a Get Range succeeds, when the project has a step that the Range and Free Bar
// choices rely on.
void RasterDefinitionDialog::EnableRasterChoices()
{
    m_choiceRange->setEnabled(true);
    m_choiceFreeBar->setEnabled(true);
}

void RasterDefinitionDialog::GetRangeForRange()
{
    if (TakeRangeRaster(m_project))
        EnableRasterChoices();
}

void RasterDefinitionDialog::GetRangeForFreeBar()
{
    // The beats count is checked only when a real range, not a cursor, is marked. For example, 40
    // with a range marked is refused and focuses the field. Without such a range the value goes to
    // TakeFreeBarRaster unchecked.
    const std::int64_t beats = ReadDialogInteger(m_beatsEdit->text());
    const MarkedRange& range = m_project->currentRange;
    if (range.Exists() && !range.IsCursor() && (beats < 1 || beats > kMaxBeats)) {
        ShowMessage("The number of beats must be from 1 to 32.");
        m_beatsEdit->setFocus();
        return;
    }
    if (TakeFreeBarRaster(m_project, static_cast<std::int32_t>(beats)))
        EnableRasterChoices();
}

void RasterDefinitionDialog::OpenBarOptions()
{
    // Only an accepted Bar Definitions dialog refreshes the tempo; a cancelled one leaves m_tempo
    // and the field as they were.
    BarDefinitionsDialog bars(m_project, this);
    if (bars.exec() != QDialog::Accepted)
        return;
    // The bar definitions may have changed the tempo; show it so that closing
    // does not put the old one back.
    m_tempo = static_cast<double>(m_project->tempo);
    m_tempoEdit->setText(TempoText(m_tempo));
}

// Choice None (-1) gives kind 0. An unusable tempo is sent as 0.0.
void RasterDefinitionDialog::Close(RasterSwitch raster)
{
    // An unusable tempo is not stored; the project keeps its own.
    CloseRasterDefinition(m_project, raster, static_cast<RasterKind>(CurrentChoice() + 1),
                          IsUsableTempo(m_tempo) ? m_tempo : 0.0);
}

// An unusable tempo keeps the dialog open with the field focused. Raster off, by contrast, closes
// whatever the field holds.
void RasterDefinitionDialog::accept()
{
    if (!IsUsableTempo(m_tempo)) {
        ShowMessage("The tempo must be greater than 0 and at most 10000 BPM.");
        m_tempoEdit->setFocus();
        return;
    }
    Close(RasterSwitch::On);
    QDialog::accept();
}

// Closing with Raster off still stores the chosen kind, and the tempo if it is usable, with the
// raster switched off.
void RasterDefinitionDialog::reject()
{
    Close(RasterSwitch::Off);
    QDialog::reject();
}
