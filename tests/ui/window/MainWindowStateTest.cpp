#include "UiSnapshots.h"
#include "WindowFixture.h"

#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/plugins/PluginWindow.h"
#include "nq/ui/window/TransportBar.h"
#include "nq/ui/window/WorkArea.h"

namespace
{
class MainWindowStateTest : public nq::test::WindowTest
{
protected:
    /** The window closed and made again, as at the next start. */
    void reopen()
    {
        window.reset();
        window = std::make_unique<nq::ui::ProjectWindow> ("Tolvane", windowServices->ui());
        window->getStartCard().close();
        nq::test::deliverPendingMessages();
    }
};

TEST_F (MainWindowStateTest, TheWindowComesBackMaximisedOrWhereAndAsLargeAsItWas)
{
    window->setFullScreen (true);
    nq::test::deliverPendingMessages();
    ASSERT_TRUE (window->isFullScreen());
    reopen();
    EXPECT_TRUE (window->isFullScreen()) << "maximised again";

    window->setFullScreen (false);
    window->setBounds (120, 80, 1100, 650);
    nq::test::deliverPendingMessages();
    reopen();
    EXPECT_FALSE (window->isFullScreen());
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (120, 80, 1100, 650));
}

TEST_F (MainWindowStateTest, AWindowLeftOnALargerDisplayComesBackInsideASmallerOne)
{
    window->setBounds (0, 19, 1920, 1061); // as it was left at 1920 x 1080
    nq::test::deliverPendingMessages();
    const juce::Rectangle<int> laptop { 0, 27, 1366, 741 }; // 1366 x 768 below a panel
    nq::ui::ScopedWorkArea smaller ([laptop] (juce::Rectangle<int>)
                                    { return laptop; });
    reopen();

    const auto outer = nq::ui::frameOf (*window).addedTo (window->getBounds());
    EXPECT_TRUE (laptop.contains (outer)) << outer.toString();
    EXPECT_GT (window->getWidth(), 1300) << "as large as the display leaves room for";
    auto& transportBar = content().getTransportBar();
    EXPECT_TRUE (laptop.contains (transportBar.getScreenBounds())) << "the transport bar is on the screen";
    EXPECT_TRUE (nq::test::saveSnapshot (window->createComponentSnapshot (window->getLocalBounds()), "main-window-restored-1366x768"));

    // a plug-in window opens inside the smaller display too
    context->registerInternalPlugins();
    juce::String compressor;
    for (const auto& type : all().plugins.getAvailableEffects())
        if (type.name == "NQ Compressor")
            compressor = *all().plugins.insertPlugin (addTrack ("Bass"), type.identifier);
    ASSERT_TRUE (compressor.isNotEmpty());
    const juce::Rectangle<int> tiny { 100, 50, 420, 300 };
    nq::ui::ScopedWorkArea tinier ([tiny] (juce::Rectangle<int>)
                                   { return tiny; });
    content().getMixConsole().openInsertEditor (compressor);
    auto* pluginWindow = content().getMixConsole().findPluginWindow (compressor);
    ASSERT_NE (pluginWindow, nullptr);
    const auto pluginOuter = pluginWindow->getFrameSize().addedTo (pluginWindow->getBounds());
    EXPECT_TRUE (tiny.contains (pluginOuter)) << pluginOuter.toString();
}
} // namespace
