/*
 * Checks at the X server that a plug-in window is tied to the main window and stacked above it,
 * and that asking for the same insert editor again raises the existing window. The test inserts an
 * effect on a new track, opens its editor through the mix console and hands both native window
 * handles to the X probe.
 */
#include "WindowFixture.h"

#include "nq/test/XWindowProbe.h"
#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/plugins/PluginWindow.h"

namespace
{
namespace xwindow = nq::test::xwindow;

class PluginWindowStackingTest : public nq::test::WindowTest
{
protected:
    // Gives 0 for a component without a peer, which is why the test asserts both handles before it
    // asks about them.
    static std::uintptr_t xWindowOf (juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr ? (std::uintptr_t)peer->getNativeHandle() : 0;
    }
};

TEST_F (PluginWindowStackingTest, APluginWindowStaysAboveTheMainWindowAndComesUpWhenOpenedAgain)
{
    context->registerInternalPlugins();
    juce::String compressor;
    for (const auto& type : all().plugins.getAvailableEffects())
        if (type.name == "NQ Compressor")
            compressor = *all().plugins.insertPlugin (addTrack ("Bass"), type.identifier);
    ASSERT_TRUE (compressor.isNotEmpty());
    auto& console = content().getMixConsole();
    console.openInsertEditor (compressor);
    auto* pluginWindow = console.findPluginWindow (compressor);
    ASSERT_NE (pluginWindow, nullptr);
    const auto plugin = xWindowOf (*pluginWindow), main = xWindowOf (*window);
    ASSERT_NE (plugin, 0u);
    ASSERT_NE (main, 0u);

    EXPECT_EQ (xwindow::transientFor (plugin), main) << "the window manager keeps it above the main window";
    EXPECT_TRUE (xwindow::isAbove (plugin, main));

    // a display without a window manager raises the main window at a click; opening the
    // plug-in from the inspector again brings its window up
    xwindow::raise (main);
    // Makes sure the order really was reversed; otherwise the last check would pass even if
    // opening the editor again raised nothing.
    ASSERT_TRUE (xwindow::isAbove (main, plugin));
    console.openInsertEditor (compressor);
    EXPECT_EQ (console.findPluginWindow (compressor), pluginWindow) << "the same window";
    EXPECT_TRUE (xwindow::isAbove (plugin, main));
}
} // namespace
