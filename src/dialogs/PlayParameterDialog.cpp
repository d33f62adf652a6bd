/*
 * Builds a non-modal play-parameter dialog that deletes itself on close. Its sample-rate radio
 * buttons and inverted scroll bar all act by writing the rate text, and RateTextChanged handles
 * every such change. It marks matching buttons, moves the bar, and for rates from 5000 to 48000
 * sets the playback speed and the project's rate. The project is fetched through the callback each
 * time it is needed and may be absent. The device choice and autoscroll options write gSettings at
 * once.
 */
#include "dialogs/PlayParameterDialog.h"

#include "core/AppSettings.h"
#include "devices/PlaybackEngine.h"
#include "devices/WaveDevice.h"
#include "dialogs/DialogFields.h"
#include "dialogs/RangeDialogHelpers.h"
#include "project/Project.h"
#include "project/ProjectChanges.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace twr;

namespace {

// Shown when there is no project.
constexpr std::int32_t kDefaultRate = 22050;
// The bar's value v maps to the rate 2 v + 6000, so 0..21000 covers 6000..48000.
constexpr std::int32_t kBarLowestRate = 6000;
constexpr std::int32_t kBarMaximum = 21000;
constexpr std::int32_t kBarPage = 10;
// The rates a project may take from the dialog; what is typed outside them
// stays in the field until it is a rate.
constexpr std::int32_t kLowestRate = 5000;
constexpr std::int32_t kHighestRate = 48000;

struct RateButton {
    int id;
    std::int32_t rate;
};
// Radio buttons from top to bottom, each with its control number and rate.
constexpr std::array<RateButton, 5> kRateButtons = {{
    {149, 48000},
    {150, 44100},
    {151, 32000},
    {152, 22050},
    {153, 11025},
}};

// Without autoDefault, Enter cannot press a play button.
QPushButton* PlainButton(const char* text, int id, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(ControlName(id));
    button->setAutoDefault(false);
    return button;
}

} // namespace

PlayParameterDialog::PlayParameterDialog(PlaybackEngine& engine, std::function<Project*()> project, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_project(std::move(project))
{
    setWindowTitle("Play-Parameter");
    setObjectName("dialog114");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreatePlayButtons());
    auto* middle = new QHBoxLayout;
    middle->addWidget(CreateRateGroup());
    middle->addWidget(CreateDeviceAndScroll());
    layout->addLayout(middle);

    // An empty callback counts as no project.
    const Project* current = m_project ? m_project() : nullptr;
    m_rateEdit->setText(QString::number(current ? current->sampleRate : kDefaultRate));
    // Ends in ApplyRate, which returns early when the rate equals the project's own.
    RateTextChanged();
}

QWidget* PlayParameterDialog::CreatePlayButtons()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton* play = PlainButton("Play ", 102, box);
    QPushButton* loop = PlainButton("Play Loop", 32772, box);
    QPushButton* stop = PlainButton("Stop", 32773, box);
    row->addWidget(play);
    row->addWidget(loop);
    row->addWidget(stop);
    // Each click asks the callback for the current project.
    connect(play, &QPushButton::clicked, this, [this] { m_engine.PlayButton(m_project ? m_project() : nullptr); });
    connect(loop, &QPushButton::clicked, this, [this] { m_engine.PlayLoopButton(m_project ? m_project() : nullptr); });
    connect(stop, &QPushButton::clicked, this, [this] { m_engine.Stop(); });
    return box;
}

QWidget* PlayParameterDialog::CreateRateGroup()
{
    auto* group = new QGroupBox("Samplerate", this);
    auto* grid = new QGridLayout(group);
    for (std::size_t i = 0; i < kRateButtons.size(); ++i) {
        auto* button = new QRadioButton(QString::number(kRateButtons[i].rate), group);
        button->setObjectName(ControlName(kRateButtons[i].id));
        // The marks follow the rate; a rate of no button marks none.
        button->setAutoExclusive(false);
        m_rateButtons[i] = button;
        grid->addWidget(button, static_cast<int>(i), 0);
        const std::int32_t rate = kRateButtons[i].rate;
        // The button only writes the text; RateTextChanged does the rest.
        connect(button, &QRadioButton::clicked, this, [this, rate] { m_rateEdit->setText(QString::number(rate)); });
    }
    m_rateEdit = new QLineEdit(group);
    m_rateEdit->setObjectName(ControlName(158));
    m_rateEdit->setMaxLength(6);
    m_rateEdit->setFixedWidth(m_rateEdit->fontMetrics().averageCharWidth() * 9);
    grid->addWidget(m_rateEdit, static_cast<int>(kRateButtons.size()), 0);
    connect(m_rateEdit, &QLineEdit::textChanged, this, &PlayParameterDialog::RateTextChanged);

    m_rateBar = new QScrollBar(Qt::Vertical, group);
    m_rateBar->setObjectName(ControlName(140));
    m_rateBar->setRange(0, kBarMaximum);
    m_rateBar->setSingleStep(1);
    m_rateBar->setPageStep(kBarPage);
    // The bar spans every rate row and the edit row.
    grid->addWidget(m_rateBar, 0, 1, static_cast<int>(kRateButtons.size()) + 1, 1);
    connect(m_rateBar, &QScrollBar::actionTriggered, this, &PlayParameterDialog::BarAction);
    return group;
}

QWidget* PlayParameterDialog::CreateDeviceAndScroll()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);

    auto* direction = new QGroupBox("Direction", box);
    auto* forward = new QRadioButton("Forward", direction);
    forward->setObjectName(ControlName(154));
    forward->setChecked(true);
    (new QVBoxLayout(direction))->addWidget(forward);
    column->addWidget(direction);

    column->addWidget(new QLabel("Device:", box));
    m_device = new QComboBox(box);
    m_device->setObjectName(ControlName(157));
    for (const std::string& name : WaveDeviceNames(WaveDirection::Output))
        m_device->addItem(QString::fromStdString(name));
    // The stored device index is used when it is below the list count; otherwise nothing is
    // selected.
    m_device->setCurrentIndex(gSettings.playDevice < m_device->count() ? gSettings.playDevice : -1);
    // A negative index is ignored.
    connect(m_device, &QComboBox::activated, this, [](int index) {
        if (index >= 0)
            gSettings.playDevice = index;
    });
    column->addWidget(m_device);

    auto* scroll = new QGroupBox("Autoscroll", box);
    auto* scrollLayout = new QVBoxLayout(scroll);
    m_autoscroll = new QCheckBox("On", scroll);
    m_autoscroll->setObjectName(ControlName(163));
    m_autoscroll->setChecked(gSettings.optionFlags & kOptionAutoscroll);
    auto* slow = new QRadioButton("Slow", scroll);
    slow->setObjectName(ControlName(164));
    auto* quick = new QRadioButton("Quick", scroll);
    quick->setObjectName(ControlName(165));
    (gSettings.optionFlags & kOptionQuickAutoscroll ? quick : slow)->setChecked(true);
    scrollLayout->addWidget(m_autoscroll);
    scrollLayout->addWidget(slow);
    scrollLayout->addWidget(quick);
    // Written at once, with no OK step.
    connect(m_autoscroll, &QCheckBox::toggled, this, [](bool on) {
        gSettings.optionFlags =
            on ? gSettings.optionFlags | kOptionAutoscroll : gSettings.optionFlags & ~kOptionAutoscroll;
    });
    connect(slow, &QRadioButton::clicked, this, [] { gSettings.optionFlags &= ~kOptionQuickAutoscroll; });
    connect(quick, &QRadioButton::clicked, this, [] { gSettings.optionFlags |= kOptionQuickAutoscroll; });
    column->addWidget(scroll);
    column->addStretch(1);
    return box;
}

// Example: 22050 gives 21000 - 8025 = 12975, and 48000 gives 0, the top. A rate of 5000 gives
// 21500, and an empty text (rate 0) gives 24000; both are clamped to 21000, the bottom.
int PlayParameterDialog::BarPosition(std::int32_t rate)
{
    return std::clamp(kBarMaximum - (rate - kBarLowestRate) / 2, 0, kBarMaximum);
}

// Yields even rates only: value 8025 gives 22050, but 2512 gives 11024, so the bar never lands on
// 11025.
std::int32_t PlayParameterDialog::RateOfBarValue(std::int32_t value)
{
    return 2 * value + kBarLowestRate;
}

void PlayParameterDialog::ShowProjectRate(const Project* project)
{
    if (project)
        m_rateEdit->setText(QString::number(project->sampleRate));
}

// Text outside 5000..48000 stays in the field, moves the bar and marks buttons, but is not
// applied.
void PlayParameterDialog::RateTextChanged()
{
    m_rate = static_cast<std::int32_t>(ReadDialogInteger(m_rateEdit->text()));
    m_rateBar->setValue(BarPosition(m_rate));
    for (std::size_t i = 0; i < kRateButtons.size(); ++i)
        m_rateButtons[i]->setChecked(kRateButtons[i].rate == m_rate);
    if (m_rate >= kLowestRate && m_rate <= kHighestRate)
        ApplyRate(m_rate);
}

// The speed changes only during playback. The project is written and marked for title and settings
// only when its rate differs.
void PlayParameterDialog::ApplyRate(std::int32_t rate)
{
    if (m_engine.Playing())
        m_engine.SetSpeed(rate);
    Project* project = m_project ? m_project() : nullptr;
    if (!project || project->sampleRate == rate)
        return;
    project->sampleRate = rate;
    MarkChanged(project, ProjectChangeFlags::Title | ProjectChangeFlags::Settings);
}

// Qt has already moved the slider by the action; the dialog's rules decide
// instead, on the value v = (rate - 6000) / 2 shown with its top at 21000.
void PlayParameterDialog::BarAction(int action)
{
    // Starts from m_rate, not from the slider: 22050 gives 8025, and a line up gives 8026, which
    // writes 22052.
    std::int32_t value = std::clamp((m_rate - kBarLowestRate) / 2, 0, kBarMaximum);
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        if (value < kBarMaximum)
            ++value;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        if (value > 0)
            --value;
        break;
    case QAbstractSlider::SliderPageStepSub:
        if (value <= kBarMaximum - kBarPage)
            value += kBarPage;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        if (value >= kBarPage)
            value -= kBarPage;
        break;
    case QAbstractSlider::SliderMove:
        value = kBarMaximum - m_rateBar->sliderPosition();
        break;
    case QAbstractSlider::SliderToMinimum:
        value = kBarMaximum;
        break;
    case QAbstractSlider::SliderToMaximum:
        value = 0;
        break;
    default:
        return;
    }
    // setText runs RateTextChanged first, so the next line uses the rate just written.
    m_rateEdit->setText(QString::number(RateOfBarValue(value)));
    m_rateBar->setSliderPosition(BarPosition(m_rate));
}

void PlayParameterDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape stops a playback (the engine polls it); the dialog stays.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Any other key gets QDialog's usual handling; Escape would otherwise reject and close the
    // dialog.
    QDialog::keyPressEvent(event);
}
