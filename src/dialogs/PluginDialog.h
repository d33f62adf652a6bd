#pragma once

#include "dsp/Lv2Host.h"
#include "dsp/PluginEffect.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

// "Plug-in Effects": the installed LV2 effects by class and name with a
// filter field; for the chosen one, controls made from its control ports
// (check box for a toggle, list for labelled values, whole-number field for
// integers, number field and slider, logarithmic where the port says so,
// with the unit), its presets and "Reset" (the defaults). The chosen
// plug-in starts with its remembered settings. "Preview" hands the current
// settings to the preview function; Escape while the preview plays stops it
// instead of closing the dialog. OK accepts the settings in Params(). GUI
// thread only.
class PluginDialog : public QDialog {
    Q_OBJECT

public:
    struct Preview {
        std::function<void(const twr::PluginParams&)> start;
        std::function<void()> stop;
        std::function<bool()> playing;
    };

    PluginDialog(std::int32_t sampleRate, Preview preview, QWidget* parent = nullptr);
    ~PluginDialog() override;

    // The chosen plug-in and the value of every control.
    twr::PluginParams Params() const;
    // Chooses the plug-in with that URI (tests, and the last one used).
    void SelectPlugin(const QString& uri);
    // Sets one control by symbol, as the user would.
    void SetControl(const QString& symbol, float value);

    void reject() override;

private:
    struct Editor {
        std::string symbol;
        std::function<float()> get;
        std::function<void(float)> set;
    };

    void Fill(const QString& filter);
    void ShowPlugin(const QString& uri);
    void AddEditor(const twr::PluginControl& control);
    void Apply(const std::vector<std::pair<std::string, float>>& values);
    void Reset();

    std::int32_t m_rate;
    Preview m_preview;
    QLineEdit* m_filter;
    QTreeWidget* m_tree;
    QComboBox* m_presets;
    QPushButton* m_reset;
    QPushButton* m_previewButton;
    QPushButton* m_ok;
    QWidget* m_controls;
    QFormLayout* m_form;
    QString m_uri;
    std::vector<Editor> m_editors;
};
