/*
 * Changes the project window's size, maximised state and lower zone, destroys the window, builds a
 * new one over the same services and checks what came back. The state travels through the engine's
 * property storage, which outlives the window, so two tests also edit the stored items between
 * closing and opening. A smaller display is played by a ScopedWorkArea, which has to exist before
 * the new window is built. Pending messages are delivered after a change of bounds, before the
 * result is read or the window closed.
 */
#include "nq/test/Snapshots.h"
#include "WindowFixture.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/plugins/PluginWindow.h"
#include "nq/ui/window/TransportBar.h"
#include "nq/ui/window/WorkArea.h"

namespace
{
/** The window with the frame a window manager puts around it: this display has none, so the
    frame goes where the window was asked to be and the client area inside it. */
juce::Rectangle<int> withFrameWhereAsked (const juce::Rectangle<int>& bounds, const juce::BorderSize<int>& frame)
{
    // The position stays and only the size grows: 1000 x 700 at (0, 27) with a frame of 30 above
    // and 2 on the other sides becomes 1004 x 732, still at (0, 27).
    return bounds.withSize (bounds.getWidth() + frame.getLeftAndRight(), bounds.getHeight() + frame.getTopAndBottom());
}

class MainWindowStateTest : public nq::test::WindowTest
{
protected:
    /** The window closed and made again, as at the next start. */
    void reopen()
    {
        // The old window has to be gone before the new one is built; assigning the new one
        // directly would construct it while the old one still existed. Pointers into the old
        // window are dead from here on, so callers fetch content() again.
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

    // Leaves the maximised state first, so that the bounds below are those of a normal window. The
    // second reopening also shows that the maximised state stored by the first one is replaced.
    window->setFullScreen (false);
    window->setBounds (120, 80, 1100, 650);
    nq::test::deliverPendingMessages();
    reopen();
    EXPECT_FALSE (window->isFullScreen());
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (120, 80, 1100, 650));
}

TEST_F (MainWindowStateTest, TheLowerZoneComesBackAsHighAsItWasDragged)
{
    window->setBounds (40, 40, 1400, 1000);
    nq::test::deliverPendingMessages();
    ASSERT_TRUE (content().isLowerZoneShown());
    const auto before = content().getLowerZoneHeight();

    // a drag of the splitter 100 pixels up, as the window system delivers it
    auto& splitter = content().getZoneSplitter();
    // The peer takes mouse positions relative to the window, so the splitter's centre is converted
    // from the splitter's own coordinates.
    const auto from = window->getLocalPoint (&splitter, splitter.getLocalBounds().getCentre()).toFloat();
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    auto time = juce::Time::currentTimeMillis();
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    // The first event has no button down and only brings the pointer onto the splitter; the second
    // presses the button there. Each event is 10 ms later than the one before.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, from, {}, pressure, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, from, left, pressure, 0.0f, time += 10);
    // The steps are measured from the starting point, not from each other: 25, 50, 75 and 100
    // pixels up.
    for (int step = 1; step <= 4; ++step)
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                from.translated (0.0f, -25.0f * (float)step), left, pressure, 0.0f, time += 10);
    // No modifiers at the last position means that the button was let go, which ends the drag.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, from.translated (0.0f, -100.0f), {},
                            pressure, 0.0f, time += 10);
    const auto dragged = content().getLowerZoneHeight();
    // Pulling the splitter up makes the zone below it taller by the same 100 pixels. The test
    // stops here if the drag did not work, as the comparison after reopening would then prove
    // nothing.
    ASSERT_EQ (dragged, before + 100);

    reopen();
    EXPECT_EQ (content().getLowerZoneHeight(), dragged);

    // a damaged setting leaves the default
    auto& storage = context->getEngine().getPropertyStorage();
    // A negative height, a word, and a number beyond the 2147483647 that a 32-bit int can hold.
    for (const char* damaged : { "-5", "lots", "99999999999" })
    {
        // Closed before the items are written, so that nothing the window stores while closing can
        // replace the damaged text.
        window.reset();
        storage.setPropertyItem (nq::te::SettingID::invalid, nq::ui::ProjectWindow::lowerZoneHeightItem,
                                 juce::String (damaged));
        // The share is damaged along with the height, so neither item can make up for the other.
        storage.setPropertyItem (nq::te::SettingID::invalid, nq::ui::ProjectWindow::lowerZoneShareItem,
                                 juce::String (damaged));
        window = std::make_unique<nq::ui::ProjectWindow> ("Tolvane", windowServices->ui());
        window->getStartCard().close();
        EXPECT_EQ (content().getLowerZoneHeight(), nq::ui::ProjectComponent::defaultLowerZoneHeight) << damaged;
    }
}

TEST_F (MainWindowStateTest, ALowerZoneLeftTallOnALargeDisplayLeavesTheArrangementItsRoomOnALaptop)
{
    const juce::Rectangle<int> laptop { 0, 27, 1366, 741 }; // 1366 x 768 below a panel
    auto& storage = context->getEngine().getPropertyStorage();
    // The first pass restores from the stored share. The second blanks that item, so that only the
    // height in pixels is left to go by.
    for (const bool earlierVersion : { false, true })
    {
        SCOPED_TRACE (earlierVersion ? "pixels only, as earlier versions kept it" : "as a share");
        window->setBounds (0, 19, 1920, 1061); // as it was left at 1920 x 1080
        nq::test::deliverPendingMessages();
        content().setLowerZoneHeight (510);
        // Checks the laid-out component and not just the value that was set, so the share read
        // next belongs to a zone that really is 510 pixels high.
        ASSERT_EQ (content().getLowerZone().getHeight(), 510);
        const auto share = content().getLowerZoneShare();
        window.reset();
        if (earlierVersion)
            storage.setPropertyItem (nq::te::SettingID::invalid, nq::ui::ProjectWindow::lowerZoneShareItem,
                                     juce::var());

        // Lives until the end of this pass, so the next pass sets its large bounds without the
        // laptop's limit.
        nq::ui::ScopedWorkArea smaller ([laptop] (juce::Rectangle<int>) { return laptop; });
        // The window is already closed here, so the reset inside reopen() does nothing and the
        // edited items stay as they are.
        reopen();
        ASSERT_LE (window->getHeight(), laptop.getHeight());
        auto& c = content();
        // The height that the arrangement and the lower zone divide between them, splitter
        // included; both shares below are taken of it.
        const int middle =
            c.getArrangeView().getHeight() + c.getZoneSplitter().getHeight() + c.getLowerZone().getHeight();
        EXPECT_GE (c.getArrangeView().getHeight(),
                   juce::roundToInt (middle * nq::ui::ProjectComponent::minArrangeShare))
            << "the arrangement keeps its share";
        EXPECT_GE (c.getLowerZone().getHeight(), nq::ui::ProjectComponent::minLowerZoneHeight);
        if (!earlierVersion)
        {
            // One pixel is left for rounding: a share of 0.5 of 600 pixels may give 299 to 301.
            // The pass with pixels only has no stored share to be held to.
            EXPECT_NEAR (c.getLowerZone().getHeight(), share * middle, 1.0) << "the same share of the smaller window";
        }
    }
}

TEST_F (MainWindowStateTest, AWindowLeftOnALargerDisplayComesBackInsideASmallerOne)
{
    window->setBounds (0, 19, 1920, 1061); // as it was left at 1920 x 1080
    nq::test::deliverPendingMessages();
    const juce::Rectangle<int> laptop { 0, 27, 1366, 741 }; // 1366 x 768 below a panel
    nq::ui::ScopedWorkArea smaller ([laptop] (juce::Rectangle<int>) { return laptop; });
    reopen();

    const auto outer = withFrameWhereAsked (window->getBounds(), nq::ui::frameOf (*window));
    EXPECT_TRUE (laptop.contains (outer)) << outer.toString();
    // Fitting inside the display is not enough, as a tiny window would do that too; of the 1366
    // pixels more than 1300 have to be used.
    EXPECT_GT (window->getWidth(), 1300) << "as large as the display leaves room for";
    auto& transportBar = content().getTransportBar();
    EXPECT_TRUE (laptop.contains (transportBar.getScreenBounds())) << "the transport bar is on the screen";
    const auto restored = window->createComponentSnapshot (window->getLocalBounds());
    EXPECT_TRUE (nq::test::saveSnapshot (restored, "main-window-restored-1366x768"));
    EXPECT_GT (nq::test::inkShare (restored, window->getLocalArea (&transportBar, transportBar.getLocalBounds())), 0.05)
        << "the transport bar is drawn inside the window";

    // a plug-in window opens inside the smaller display too
    context->registerInternalPlugins();
    // Stays empty if no effect has the name, which the assertion after the loop catches before any
    // window is opened.
    juce::String compressor;
    for (const auto& type : all().plugins.getAvailableEffects())
        if (type.name == "NQ Compressor")
            compressor = *all().plugins.insertPlugin (addTrack ("Bass"), type.identifier);
    ASSERT_TRUE (compressor.isNotEmpty());
    const juce::Rectangle<int> tiny { 100, 50, 420, 300 };
    // Takes over from the laptop's area while both exist, and is destroyed first. The window with
    // its frame has to end by x = 520 and y = 350.
    nq::ui::ScopedWorkArea tinier ([tiny] (juce::Rectangle<int>) { return tiny; });
    content().getMixConsole().openInsertEditor (compressor);
    auto* pluginWindow = content().getMixConsole().findPluginWindow (compressor);
    ASSERT_NE (pluginWindow, nullptr);
    const auto pluginOuter = withFrameWhereAsked (pluginWindow->getBounds(), pluginWindow->getFrameSize());
    EXPECT_TRUE (tiny.contains (pluginOuter)) << pluginOuter.toString();
}
} // namespace
