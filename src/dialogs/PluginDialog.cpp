/*
 * Builds the effect chooser. Fill lists the installed plug-ins in a two-level tree, and choosing a
 * leaf calls ShowPlugin, which rebuilds one Editor per control port in the form and then layers
 * the defaults, the "(none)" preset and the remembered settings. Each Editor pairs a symbol with
 * get and set closures over its widgets, so Apply, Reset, SetControl and Params work on symbols
 * and values without knowing the widget types. m_uri names the plug-in on show, and OK stays
 * disabled until one is set. The preview callbacks are optional; reject and the destructor use
 * them to stop a running preview.
 */
#include "dialogs/PluginDialog.h"

#include "dsp/Lv2Host.h"
#include "dsp/PluginSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace twr;

namespace {

// Slider resolution: every continuous control's slider runs from 0 to this many steps, whatever
// the control's range.
constexpr int kSliderSteps = 1000;
// Tree items keep the plug-in URI under this role. Class items leave it empty, which is how the
// handlers tell the two apart.
constexpr int kUriRole = Qt::UserRole;

// Slider position and value, linear or logarithmic between min and max.
struct SliderScale {
    double min;
    double max;
    bool logarithmic;

    // Maps a value to a step by its fraction t of the range, clamped to 0..1. Example for
    // 20..20000: linear 5015 gives t 0.25 and step 250, and logarithmic 632.5 gives
    // ln(31.62)/ln(1000) = 0.5 and step 500. An empty or reversed range gives step 0.
    int ToSlider(double value) const
    {
        if (max <= min)
            return 0;
        const double t = logarithmic ? std::log(value / min) / std::log(max / min) : (value - min) / (max - min);
        return static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * kSliderSteps));
    }
    // Inverse of ToSlider, without clamping: in the log example, step 500 gives 20 * 1000^0.5,
    // about 632.5. Logarithmic mode needs min above 0, which AddEditor ensures before choosing it.
    double FromSlider(int position) const
    {
        const double t = static_cast<double>(position) / kSliderSteps;
        return logarithmic ? min * std::pow(max / min, t) : min + (max - min) * t;
    }
};

} // namespace

PluginDialog::PluginDialog(std::int32_t sampleRate, Preview preview, QWidget* parent)
    : QDialog(parent), m_rate(sampleRate), m_preview(std::move(preview))
{
    setWindowTitle(tr("Plug-in Effects"));
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(tr("Filter"));
    m_filter->setClearButtonEnabled(true);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(260);
    m_presets = new QComboBox(this);
    m_reset = new QPushButton(tr("Reset"), this);
    m_controls = new QWidget(this);
    m_form = new QFormLayout(m_controls);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_controls);
    scroll->setMinimumWidth(380);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_previewButton = buttons->addButton(tr("Preview"), QDialogButtonBox::ActionRole);
    // Preview can only be used when a start callback was given; the click handler checks this
    // again and also needs a chosen plug-in.
    m_previewButton->setEnabled(static_cast<bool>(m_preview.start));

    auto* left = new QVBoxLayout;
    left->addWidget(m_filter);
    left->addWidget(m_tree);
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(new QLabel(tr("Preset:"), this));
    presetRow->addWidget(m_presets, 1);
    presetRow->addWidget(m_reset);
    auto* right = new QVBoxLayout;
    right->addLayout(presetRow);
    right->addWidget(scroll, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);

    connect(m_filter, &QLineEdit::textChanged, this, &PluginDialog::Fill);
    // Class items carry no URI, and clearing the tree reports a null item, so only plug-in leaves
    // reach ShowPlugin.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && !item->data(0, kUriRole).toString().isEmpty())
            ShowPlugin(item->data(0, kUriRole).toString());
    });
    // Entry 0, "(none)", carries an empty URI and changes nothing; any other entry applies the
    // preset's values over the current ones.
    connect(m_presets, &QComboBox::activated, this, [this](int index) {
        const QString uri = m_presets->itemData(index).toString();
        if (!uri.isEmpty())
            Apply(PresetValues(uri.toStdString()));
    });
    connect(m_reset, &QPushButton::clicked, this, &PluginDialog::Reset);
    connect(m_previewButton, &QPushButton::clicked, this, [this] {
        if (!m_uri.isEmpty() && m_preview.start)
            m_preview.start(Params());
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The empty filter lists everything. m_uri is still empty here, so OK starts disabled.
    Fill({});
    resize(760, 480);
}

PluginDialog::~PluginDialog()
{
    if (m_preview.stop)
        m_preview.stop();
}

void PluginDialog::reject()
{
    // The first Escape or Cancel during a running preview only stops it; the dialog closes on the
    // next one. Without a playing callback the dialog always closes.
    if (m_preview.playing && m_preview.playing()) {
        m_preview.stop();
        return;
    }
    QDialog::reject();
}

void PluginDialog::Fill(const QString& filter)
{
    // Rebuilding the tree drops the current item, so the chosen URI is kept in order to select its
    // item again if the filter still shows it.
    const QString current = m_uri;
    m_tree->clear();
    QTreeWidgetItem* classItem = nullptr;
    QTreeWidgetItem* chosen = nullptr;
    for (const PluginDescription& plugin : InstalledPlugins()) {
        const QString name = QString::fromStdString(plugin.name);
        const QString className = QString::fromStdString(plugin.className);
        // The filter matches the name or the class name, ignoring case; an empty filter keeps
        // every plug-in.
        if (!filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive) &&
            !className.contains(filter, Qt::CaseInsensitive))
            continue;
        // A new class node starts whenever the class name differs from the previous plug-in's, so
        // the grouping follows the order of InstalledPlugins. Class nodes are only enabled, not
        // selectable.
        if (!classItem || classItem->text(0) != className) {
            classItem = new QTreeWidgetItem(m_tree, {className});
            classItem->setFlags(Qt::ItemIsEnabled);
        }
        auto* item = new QTreeWidgetItem(classItem, {name});
        const QString uri = QString::fromStdString(plugin.uri);
        item->setData(0, kUriRole, uri);
        item->setToolTip(0, uri);
        if (uri == current)
            chosen = item;
    }
    // Filtered results are expanded so that every match is visible; the full list stays collapsed.
    if (!filter.isEmpty())
        m_tree->expandAll();
    if (chosen)
        m_tree->setCurrentItem(chosen);
    // m_uri outlives filtering, so OK stays enabled while the chosen plug-in is hidden by the
    // filter.
    m_ok->setEnabled(!m_uri.isEmpty());
}

void PluginDialog::SelectPlugin(const QString& uri)
{
    // Searches the tree as it is currently filtered; a URI not shown there leaves the choice
    // unchanged.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* classItem = m_tree->topLevelItem(i);
        for (int k = 0; k < classItem->childCount(); ++k) {
            if (classItem->child(k)->data(0, kUriRole).toString() == uri) {
                classItem->setExpanded(true);
                m_tree->setCurrentItem(classItem->child(k));
                return;
            }
        }
    }
}

void PluginDialog::ShowPlugin(const QString& uri)
{
    const PluginDescription* plugin = FindPlugin(uri.toStdString());
    // An unknown URI leaves the previous plug-in, its controls and m_uri untouched.
    if (!plugin)
        return;
    m_uri = uri;
    // The editors' closures point at the form's widgets, so the editors go before removeRow
    // deletes those widgets.
    m_editors.clear();
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    for (const PluginControl& control : plugin->controls)
        AddEditor(control);
    if (plugin->controls.empty())
        m_form->addRow(new QLabel(tr("This plug-in has no settings."), m_controls));
    m_presets->clear();
    m_presets->addItem(tr("(none)"), QString());
    for (const PluginPreset& preset : PluginPresets(plugin->uri))
        m_presets->addItem(QString::fromStdString(preset.label), QString::fromStdString(preset.uri));
    // When "(none)" is the only entry the plug-in has no presets, so the list is disabled.
    m_presets->setEnabled(m_presets->count() > 1);
    // Order matters here: Reset puts the defaults in place and selects "(none)", then the
    // remembered settings override the controls they name. Controls they leave out keep their
    // defaults.
    Reset();
    Apply(RememberedPluginSettings(plugin->uri).values);
    m_ok->setEnabled(true);
}

void PluginDialog::AddEditor(const PluginControl& control)
{
    // Ports marked by sample rate are given as fractions of the rate and are shown in absolute
    // units: at 48000, a range of 0..0.5 becomes 0..24000. A rate of 0 or less leaves them
    // unscaled.
    const double factor = control.bySampleRate && m_rate > 0 ? m_rate : 1.0;
    const double min = control.min * factor;
    const double max = control.max * factor;
    const QString label = QString::fromStdString(control.name);
    const QString unit = control.unit.empty() ? QString() : QStringLiteral(" ") + QString::fromStdString(control.unit);
    Editor editor{control.symbol, {}, {}};
    if (control.toggled) {
        auto* box = new QCheckBox(m_controls);
        editor.get = [box] { return box->isChecked() ? 1.0F : 0.0F; };
        editor.set = [box](float v) { box->setChecked(v >= 0.5F); };
        m_form->addRow(label, box);
    }
    else if (!control.labels.empty() && (control.enumeration || control.integer)) {
        auto* list = new QComboBox(m_controls);
        for (const PluginLabel& entry : control.labels)
            list->addItem(QString::fromStdString(entry.label), static_cast<double>(entry.value));
        editor.get = [list] { return static_cast<float>(list->currentData().toDouble()); };
        // Picks the entry whose value is nearest to v, and the earlier one on a tie: with values
        // 0, 1 and 2, v = 1.4 selects 1.
        editor.set = [list](float v) {
            int best = 0;
            for (int i = 1; i < list->count(); ++i) {
                if (std::fabs(list->itemData(i).toDouble() - v) < std::fabs(list->itemData(best).toDouble() - v))
                    best = i;
            }
            list->setCurrentIndex(best);
        };
        m_form->addRow(label, list);
    }
    else if (control.integer) {
        auto* spin = new QSpinBox(m_controls);
        // The range shrinks to the whole numbers inside min..max, so 0.5..9.7 becomes 1..9.
        spin->setRange(static_cast<int>(std::ceil(min)), static_cast<int>(std::floor(max)));
        spin->setSuffix(unit);
        editor.get = [spin] { return static_cast<float>(spin->value()); };
        editor.set = [spin](float v) { spin->setValue(static_cast<int>(std::lround(v))); };
        m_form->addRow(label, spin);
    }
    else {
        auto* row = new QWidget(m_controls);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* slider = new QSlider(Qt::Horizontal, row);
        slider->setRange(0, kSliderSteps);
        auto* spin = new QDoubleSpinBox(row);
        // Wide ranges show one decimal and narrow ones three: 0..24000 gives 1, 0..1 gives 3.
        spin->setDecimals(max - min > 100.0 ? 1 : 3);
        spin->setRange(min, max);
        spin->setSuffix(unit);
        rowLayout->addWidget(slider, 1);
        rowLayout->addWidget(spin);
        // Logarithmic only when the port asks for it and min is above 0, since the log scale
        // divides by min and takes log(max/min).
        const SliderScale scale{min, max, control.logarithmic && min > 0.0};
        connect(slider, &QSlider::valueChanged, spin, [spin, slider, scale](int position) {
            // Only changes made while the user drags the slider or while it has focus reach the
            // number field.
            if (slider->isSliderDown() || slider->hasFocus())
                spin->setValue(scale.FromSlider(position));
        });
        connect(spin, &QDoubleSpinBox::valueChanged, slider, [slider, scale](double value) {
            // Blocking the slider's signals keeps its move from feeding back into the number
            // field.
            const QSignalBlocker block(slider);
            slider->setValue(scale.ToSlider(value));
        });
        editor.get = [spin] { return static_cast<float>(spin->value()); };
        editor.set = [spin, slider, scale](float v) {
            // The field clamps v into its range and emits nothing when its value doesn't change,
            // so the slider is also set here from the field's resulting value.
            spin->setValue(v);
            const QSignalBlocker block(slider);
            slider->setValue(scale.ToSlider(spin->value()));
        };
        m_form->addRow(label, row);
    }
    // Each editor starts at its port's default, scaled like min and max.
    editor.set(static_cast<float>(control.defaultValue * factor));
    m_editors.push_back(std::move(editor));
}

void PluginDialog::Apply(const std::vector<std::pair<std::string, float>>& values)
{
    // Every pair goes to every editor with the same symbol. Unknown symbols are ignored, and a
    // later pair for the same symbol wins.
    for (const auto& [symbol, value] : values) {
        for (Editor& editor : m_editors) {
            if (editor.symbol == symbol)
                editor.set(value);
        }
    }
}

void PluginDialog::Reset()
{
    const PluginDescription* plugin = FindPlugin(m_uri.toStdString());
    if (!plugin)
        return;
    std::vector<std::pair<std::string, float>> defaults;
    for (const PluginControl& control : plugin->controls) {
        // Uses the same scaling as AddEditor, so the defaults match the editors' ranges.
        const float factor = control.bySampleRate && m_rate > 0 ? static_cast<float>(m_rate) : 1.0F;
        defaults.emplace_back(control.symbol, control.defaultValue * factor);
    }
    Apply(defaults);
    // Index 0 is "(none)", showing that no preset is in force any more.
    m_presets->setCurrentIndex(0);
}

void PluginDialog::SetControl(const QString& symbol, float value)
{
    // Goes through the editors' set, so the value is clamped or snapped exactly as the controls do
    // it.
    Apply({{symbol.toStdString(), value}});
}

PluginParams PluginDialog::Params() const
{
    PluginParams params;
    params.uri = m_uri.toStdString();
    // The values follow the port order of the shown plug-in; with no plug-in chosen, both the URI
    // and the list are empty.
    for (const Editor& editor : m_editors)
        params.values.emplace_back(editor.symbol, editor.get());
    return params;
}
