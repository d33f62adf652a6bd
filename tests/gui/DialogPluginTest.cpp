/*
 * Opens the LV2 plug-in dialog on the test bundle named by TWR_TEST_LV2. It checks how the dialog
 * builds controls from a plug-in's ports, applies presets, resets, reads remembered settings and
 * handles a preview. Before each test the fixture points LV2_PATH at the bundle and
 * XDG_CONFIG_HOME at a scratch folder, restoring the latter afterwards. It calls
 * ReleasePluginWorld on both sides of that change.
 */
#include "DialogTestSupport.h"

#include "dialogs/PluginDialog.h"
#include "dsp/Lv2Host.h"
#include "dsp/PluginSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <cstdlib>
#include <string>

using namespace twr;

namespace twrtest {
namespace {

using Values = std::vector<std::pair<std::string, float>>;

// The plug-in dialog on the tests' LV2 bundle, with the settings file in a
// scratch folder.
class DialogPluginTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        const char* bundle = std::getenv("TWR_TEST_LV2");
        ASSERT_NE(bundle, nullptr) << "TWR_TEST_LV2 names the test bundle's folder";
        // After this, only the test bundle's plug-ins are found.
        setenv("LV2_PATH", bundle, 1);
        const char* config = std::getenv("XDG_CONFIG_HOME");
        m_config = config ? std::optional<std::string>(config) : std::nullopt;
        // The old value, or its absence, is kept so TearDown can restore or unset it, and the
        // settings file lands in the scratch folder.
        setenv("XDG_CONFIG_HOME", TempPath().c_str(), 1);
        ReleasePluginWorld();
    }
    void TearDown() override
    {
        ReleasePluginWorld();
        if (m_config)
            setenv("XDG_CONFIG_HOME", m_config->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        DialogTest::TearDown();
    }

private:
    std::optional<std::string> m_config;
};

TEST_F(DialogPluginTest, ControlsFollowThePortsAndPresetsResetAndMemoryFillThem)
{
    PluginDialog dialog(44100, {});
    auto* tree = dialog.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    // The bundle alone carries no class labels: one class, four plug-ins.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 4);
    EXPECT_TRUE(dialog.Params().uri.empty());

    // Selecting by URI loads the port defaults: gain 1, delay 0, polarity 0.
    dialog.SelectPlugin("urn:tonewright:test:gain");
    EXPECT_EQ(dialog.Params().uri, "urn:tonewright:test:gain");
    EXPECT_EQ(dialog.Params().values, (Values{{"gain", 1.0F}, {"delay", 0.0F}, {"polarity", 0.0F}}));
    // A number field with its slider, a whole-number field, a labelled list.
    EXPECT_NE(dialog.findChild<QDoubleSpinBox*>(), nullptr);
    EXPECT_NE(dialog.findChild<QSpinBox*>(), nullptr);
    QComboBox* polarity = nullptr;
    for (auto* box : dialog.findChildren<QComboBox*>()) {
        if (box->findText("Inverted") >= 0)
            polarity = box;
    }
    ASSERT_NE(polarity, nullptr);
    // Choosing "Inverted" stores 1 for polarity, and SetControl sets a port by its symbol.
    polarity->setCurrentIndex(polarity->findText("Inverted"));
    dialog.SetControl("delay", 12.0F);
    EXPECT_EQ(dialog.Params().values, (Values{{"gain", 1.0F}, {"delay", 12.0F}, {"polarity", 1.0F}}));

    QComboBox* presets = nullptr;
    for (auto* box : dialog.findChildren<QComboBox*>()) {
        if (box->findText("Half") >= 0)
            presets = box;
    }
    ASSERT_NE(presets, nullptr);
    presets->setCurrentIndex(presets->findText("Half"));
    // setCurrentIndex does not emit activated, the signal that applies a preset, so it is sent by
    // hand.
    emit presets->activated(presets->currentIndex());
    EXPECT_EQ(dialog.Params().values[0], (std::pair<std::string, float>("gain", 0.5F)));

    for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == "Reset")
            button->click();
    }
    EXPECT_EQ(dialog.Params().values, (Values{{"gain", 1.0F}, {"delay", 0.0F}, {"polarity", 0.0F}}));

    // Remembered settings fill the controls the next time.
    ASSERT_TRUE(RememberPluginSettings({"urn:tonewright:test:gain", {{"gain", 0.25F}, {"delay", 7.0F}}}));
    PluginDialog again(44100, {});
    again.SelectPlugin("urn:tonewright:test:gain");
    EXPECT_EQ(again.Params().values, (Values{{"gain", 0.25F}, {"delay", 7.0F}, {"polarity", 0.0F}}));
}

TEST_F(DialogPluginTest, EscapeStopsAPlayingPreviewBeforeItClosesTheDialog)
{
    bool playing = false;
    int started = 0;
    // The three callbacks start a preview, stop it, and tell whether it is playing.
    PluginDialog dialog(44100, {[&](const PluginParams&) { ++started, playing = true; }, [&] { playing = false; },
                                [&] { return playing; }});
    dialog.SelectPlugin("urn:tonewright:test:gain");
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == "Preview")
            button->click();
    }
    EXPECT_EQ(started, 1);
    dialog.show();
    // The first reject only stops the playing preview and leaves the dialog shown. The second,
    // with nothing playing, closes it.
    dialog.reject();
    EXPECT_FALSE(playing);
    EXPECT_TRUE(dialog.isVisible());
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace twrtest
