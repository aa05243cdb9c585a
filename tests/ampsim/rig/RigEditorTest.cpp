#include "RigProcessorSupport.h"

#include "nq/ampsim/editor/AmpSimEditor.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;

TEST (RigEditor, ShowsTheDeviceRowAndThePanelOfTheSelectedDevice)
{
    AmpSimProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditor());
    auto* editor = dynamic_cast<AmpSimEditor*> (window.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->getGenericEditor().isVisible());

    // The default chain: input, the stomps, amp, cab, output.
    auto& row = editor->getChainRow();
    juce::StringArray shown;
    for (int i = 0; i < row.getNumTiles(); ++i)
        shown.add (row.getTile (i)->getComponentID());
    EXPECT_TRUE (shown.contains ("amp"));
    EXPECT_TRUE (shown.contains ("cab"));
    EXPECT_TRUE (shown.contains ("gate"));
    EXPECT_GT (row.getWidth(), 0);

    ASSERT_NE (editor->getModulePanel(), nullptr);
    EXPECT_NE (editor->getModulePanel()->findControl ("amp.gain"), nullptr);

    // A click on a tile selects that device and its panel replaces the amp's.
    row.getTile (shown.indexOf ("gate"))->onClick();
    EXPECT_EQ (processor.getChain()->getSelectedModuleId(), "gate");
    EXPECT_TRUE (row.getTile (shown.indexOf ("gate"))->getToggleState());
    EXPECT_FALSE (row.getTile (shown.indexOf ("amp"))->getToggleState());
    ASSERT_NE (editor->getModulePanel(), nullptr);
    EXPECT_NE (editor->getModulePanel()->findControl ("gate.threshold"), nullptr);
    EXPECT_EQ (editor->getModulePanel()->findControl ("amp.gain"), nullptr);

    // A routing change shows in the row.
    processor.getChain()->setStomps ({ "wah" });
    shown.clear();
    for (int i = 0; i < row.getNumTiles(); ++i)
        shown.add (row.getTile (i)->getComponentID());
    EXPECT_TRUE (shown.contains ("wah"));
    EXPECT_FALSE (shown.contains ("gate"));

    // Closing leaves no callback into the window behind.
    window.reset();
    EXPECT_EQ (processor.getChain()->onSelectionChanged, nullptr);
    EXPECT_EQ (processor.getChain()->onRoutingChanged, nullptr);
    processor.getChain()->selectChainItem ("amp");
}
} // namespace
