/*
 * Opens panel editors on test processors and checks their size, the preset box, the links between
 * controls and parameters, and the painted header. The tests get an editor through editorOf and
 * look controls up by parameter id. The expected sizes and pixels rest on a header of 32 pixels
 * with the view directly below it. Where an update may still be queued, a test runs the message
 * loop for 50 ms before it checks the result.
 */
#include "TestPlugin.h"

#include "nq/plugins/ui/Choice.h"
#include "nq/plugins/ui/Knob.h"
#include "nq/plugins/ui/PanelEditor.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/plugins/ui/Switch.h"
#include "nq/test/XDisplayAvailable.h"

#include <gtest/gtest.h>

using namespace nq::plugins::ui;
using nq::test::TestPlugin;

namespace
{

/** A processor whose panel is empty. */
class Bare : public TestPlugin
{
public:
    using TestPlugin::TestPlugin;
    PanelDescription describePanel() override { return { "Bare", {} }; }
};

// The caller of createEditor owns the raw pointer, so it goes straight into a unique_ptr. An
// editor of another type makes the cast return null, which the first test asserts against. The
// plugin must outlive the editor.
std::unique_ptr<PanelEditor> editorOf (TestPlugin& plugin)
{
    std::unique_ptr<PanelEditor> editor (dynamic_cast<PanelEditor*> (plugin.createEditor()));
    return editor;
}

} // namespace

TEST (PanelEditor, SizesItselfFromTheView)
{
    Bare bare;
    auto empty = editorOf (bare);
    ASSERT_NE (empty, nullptr);
    // An empty view asks for 256 x 16, and the header adds 32 to the height: 16 + 32 = 48.
    EXPECT_EQ (empty->getWidth(), 256);
    EXPECT_EQ (empty->getHeight(), 48);

    TestPlugin plugin; // four parameters: one section of four controls
    auto editor = editorOf (plugin);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getNumControls(), 4);
    EXPECT_EQ (editor->getWidth(), editor->getView().getPreferredWidth());
    EXPECT_EQ (editor->getHeight(), editor->getView().getPreferredHeight() + 32);
    EXPECT_EQ (editor->getView().getBounds(), editor->getLocalBounds().withTrimmedTop (32));
    EXPECT_NE (dynamic_cast<Knob*> (editor->findControl ("gain")), nullptr);
    EXPECT_NE (dynamic_cast<Switch*> (editor->findControl ("enabled")), nullptr);
    EXPECT_NE (dynamic_cast<Choice*> (editor->findControl ("mode")), nullptr);
    // Comparing addresses shows that the view uses the editor's own look and feel instance, not a
    // second one of the same type.
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->getView().getLookAndFeel());
}

TEST (PanelEditor, PresetBoxOnlyWithSeveralPrograms)
{
    TestPlugin single (TestPlugin::testInfo(), TestPlugin::Programs::single);
    EXPECT_FALSE (editorOf (single)->getPresetBox().isVisible());

    auto noPresets = TestPlugin::testInfo();
    noPresets.name = "Nothing stored";
    TestPlugin plain (noPresets);
    EXPECT_FALSE (editorOf (plain)->getPresetBox().isVisible());

    TestPlugin plugin;
    // The order matters: gain is edited after the program is chosen, so an editor that sent the
    // program again on opening would overwrite 1.5.
    plugin.setCurrentProgram (2);
    plugin.setPlain ("gain", 1.5f);
    auto editor = editorOf (plugin);
    auto& box = editor->getPresetBox();
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (box.getNumItems(), 4);
    EXPECT_EQ (box.getItemText (0), "Default");
    EXPECT_EQ (box.getItemText (1), "Bright");
    // Item ids are the program index plus one, because a ComboBox reserves id 0 for "nothing
    // selected": program 2 has id 3.
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Presets");
    EXPECT_EQ (box.getTooltip(), "Factory presets: sets all controls of the plugin");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), 1.5f); // opening sent no program change

    // The narrowest limit wins. An editor 616 wide gives min (220, 308, 600) = 220, so the box
    // starts at 616 - 8 - 220 = 388. Its rows 5 to 26 stay inside the header.
    const auto width = juce::jmin (220, editor->getWidth() / 2, editor->getWidth() - 16);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (editor->getWidth() - 8 - width, 5, width, 22));

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (plugin.getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), 6.0f);

    // With no program chosen and nothing edited, no item is selected, so the box shows its
    // "Presets" text.
    TestPlugin atDefault;
    EXPECT_EQ (editorOf (atDefault)->getPresetBox().getSelectedId(), 0);
}

TEST (PanelEditor, ControlsAndParametersFollowEachOtherOnScreen)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());

    TestPlugin plugin;
    auto editor = editorOf (plugin);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (editor->isOnDesktop());
    ASSERT_TRUE (editor->isShowing());

    auto& slider = dynamic_cast<Knob&> (*editor->findControl ("gain")).getSlider();
    auto& button = dynamic_cast<Switch&> (*editor->findControl ("enabled")).getButton();
    auto& combo = dynamic_cast<Choice&> (*editor->findControl ("mode")).getComboBox();

    // Controls move their parameters.
    slider.setValue (12.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), 12.0f);
    button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plugin.plain ("enabled"), 1.0f);
    combo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plugin.plain ("mode"), 2.0f);

    // Host changes move the controls.
    plugin.setPlain ("gain", -6.0f);
    plugin.setPlain ("enabled", 0.0f);
    plugin.setPlain ("mode", 1.0f);
    // Lets updates posted to the message thread arrive before the controls are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_DOUBLE_EQ (slider.getValue(), -6.0);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (combo.getSelectedId(), 2);

    // A program change reaches the controls too.
    plugin.setCurrentProgram (1);
    // Program 1 sets mode as well as gain: the combo box goes from id 2 to id 3, which is choice
    // index 2.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_DOUBLE_EQ (slider.getValue(), 6.0);
    EXPECT_EQ (combo.getSelectedId(), 3);

    // Double-click value: the parameter's default.
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 0.0);

    editor->removeFromDesktop();
}

TEST (PanelEditor, HeaderIsPaintedAboveTheView)
{
    TestPlugin plugin;
    auto editor = editorOf (plugin);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        // The Graphics object lives in its own scope so that drawing has finished before pixels
        // are read.
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    // Row 31 is the last of the header and holds its border line.
    EXPECT_EQ (image.getPixelAt (editor->getWidth() / 2 + 40, 31), theme::borderSubtle);
    EXPECT_EQ (image.getPixelAt (editor->getWidth() / 2 + 40, 2), theme::backgroundPanel);
    // Four pixels below the header and two from the left lies the view's 8-pixel margin, where no
    // section panel covers the background.
    EXPECT_EQ (image.getPixelAt (2, 36), theme::backgroundBase);
}
