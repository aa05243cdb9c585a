/*
 * Runs a MixConsole on the fixture's services: the tests change tracks, inserts, levels or the
 * project through those services and then look at strips, master section and plug-in windows.
 * Changes to tracks and inserts reach an existing console through queued messages, so
 * deliverPendingMessages stands between such a change and its check. Closing or replacing the
 * project has to take effect at once and is checked without it. Whatever the console reports
 * through onError gathers in one list, which the window tests expect to stay empty unless a
 * failure is the point.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/test/LogCapture.h"
#include "nq/test/ScreenCapture.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XWindowProbe.h"
#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/window/WorkArea.h"

#include "ConsoleTestSupport.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::ui::MixConsole;

// Adds a console and a record of its error messages to the shared fixture, so a test can require
// that nothing failed and print the messages if something did.
class MixConsoleTest : public nq::test::MixerViewsTest<nq::test::ServicesTest>
{
protected:
    // The callback is set after construction, so only later errors are recorded. It captures the
    // fixture, so the console must not outlive the test that made it.
    std::unique_ptr<MixConsole> makeConsole (int width = 600, int height = 400)
    {
        auto console = std::make_unique<MixConsole> (*projectService, *tracks, *mixer, *plugins, *sends);
        console->setSize (width, height);
        console->onError = [this] (const juce::String& message) { shown.add (message); };
        return console;
    }

    // Messages from onError in order of arrival.
    juce::StringArray shown;
};

TEST_F (MixConsoleTest, StripsStandSideBySideLeftOfTheMasterSection)
{
    // The tracks exist before the console, so their strips are there straight after construction
    // and no messages need delivering.
    for (auto name : { "Kick", "Bass", "Keys" })
        addTrack (name);
    auto console = makeConsole();
    ASSERT_EQ (console->getNumStrips(), 3);

    using R = juce::Rectangle<int>;
    // The master section takes the right 120 of 600 pixels, which leaves 480 for the viewport, and
    // the top row is kept free, hence 399 of 400. Strips are 104 wide, so three make 312. Inside
    // the master section the margin is 8 pixels: the label starts at 480 + 8 = 488, and the meter
    // ends at 578 + 14 = 592.
    const std::pair<juce::Component*, R> expected[] = {
        { &console->getViewport(), R (0, 1, 480, 399) },      { &console->getStripContainer(), R (0, 0, 312, 399) },
        { &console->getStrip (0), R (0, 0, 104, 399) },       { &console->getStrip (2), R (208, 0, 104, 399) },
        { &console->getMasterLabel(), R (488, 9, 104, 20) },  { &console->getMasterMeter(), R (578, 33, 14, 337) },
        { &console->getMasterFader(), R (488, 33, 86, 359) },
    };
    for (auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getBounds().toString();
    EXPECT_EQ (console->getStrip (1).getNameLabel().getText(), "Bass");

    // a fuller picture: inserts, a send, a bus strip and levels on the meters
    insert (*tracks->getAudioTracks()[0], builtIn ("NQ Compressor"));
    insert (*tracks->getAudioTracks()[1], builtIn ("NQ Delay"));
    ASSERT_TRUE (sends->createFxTrack ("Reverb"));
    // The new bus strip arrives by message. This also has to come before the levels are set,
    // because a strip built later would start with a silent meter.
    nq::test::deliverPendingMessages();
    ASSERT_EQ (console->getNumStrips(), 4);
    console->setSize (700, 520);
    console->getStrip (0).getLevelMeter().setLevels (-8.0f, -12.0f);
    console->getStrip (1).getLevelMeter().setLevels (-20.0f, -3.0f);
    console->getMasterMeter().setLevels (-6.0f, -5.0f);
    auto shot = nq::test::paintComponent (*console);
    EXPECT_TRUE (nq::test::saveSnapshot (shot, "mix-console"));
    // The picture is in console coordinates, while a meter's own bounds start at 0, 0, so the area
    // is converted through all the parents in between.
    auto meterArea = [&] (juce::Component& meter) { return console->getLocalArea (&meter, meter.getLocalBounds()); };
    EXPECT_TRUE (nq::test::hasColourNear (shot, meterArea (console->getStrip (0).getLevelMeter()), theme::meterLow, 2))
        << "a strip's meter lights at its level";
    EXPECT_TRUE (nq::test::hasColourNear (shot, meterArea (console->getMasterMeter()), theme::meterLow, 2))
        << "and the master's";
    EXPECT_FALSE (nq::test::hasColourNear (shot, meterArea (console->getStrip (2).getLevelMeter()), theme::meterLow, 2))
        << "a silent strip's stays dark";

    // many strips scroll sideways, and up and down only where they are lower than their parts
    console->setSize (250, 520);
    // 250 - 120 = 130 pixels remain for four strips that need 416, so only sideways scrolling is
    // called for at this height.
    EXPECT_EQ (console->getViewport().getWidth(), 130);
    EXPECT_TRUE (console->getViewport().getHorizontalScrollBar().isVisible());
    EXPECT_FALSE (console->getViewport().getVerticalScrollBar().isVisible());
    // The strips end above the horizontal bar. If they kept the full height, the bar would cover
    // their lower edge and force a vertical one as well.
    EXPECT_EQ (console->getStrip (0).getHeight(), console->getViewport().getMaximumVisibleHeight());
    console->setSize (250, 300);
    EXPECT_TRUE (console->getViewport().getVerticalScrollBar().isVisible());
    // Once the viewport is lower than a strip's minimum height, the strips stop shrinking and the
    // view scrolls instead.
    EXPECT_EQ (console->getStrip (0).getHeight(), console->getStrip (0).getMinimumHeight());

    // narrower than the master section: all of it is master; tiny: nothing negative
    for (auto [width, height] : { std::pair { 100, 300 }, std::pair { 5, 3 }, std::pair { 0, 0 } })
    {
        console->setSize (width, height);
        // Each of these widths is below the master section's 120, so nothing is left for the
        // strips.
        EXPECT_EQ (console->getViewport().getWidth(), 0) << width;
        for (auto* child : std::initializer_list<juce::Component*> {
                 &console->getMasterLabel(), &console->getMasterFader(), &console->getMasterMeter(),
                 &console->getViewport(), &console->getStrip (0) })
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
        // Even in a console of no height a strip keeps a height of at least one pixel.
        EXPECT_GE (console->getStrip (0).getHeight(), 1);
    }
}

TEST_F (MixConsoleTest, StripsAddedBeyondTheWidthLeaveRoomForTheScrollBar)
{
    addTrack ("One");
    // 300 - 120 = 180 pixels hold one strip of 104 but not three, which need 312. The scroll bar
    // therefore appears only when the later tracks arrive.
    auto console = makeConsole (300, 400);
    ASSERT_FALSE (console->getViewport().getHorizontalScrollBar().isVisible());
    EXPECT_EQ (console->getStrip (0).getHeight(), 399);

    addTrack ("Two");
    addTrack ("Three");
    nq::test::deliverPendingMessages();
    ASSERT_EQ (console->getNumStrips(), 3);
    ASSERT_TRUE (console->getViewport().getHorizontalScrollBar().isVisible());
    // The bar that has just appeared takes height from the viewport, and the strips have to be
    // laid out for what is left. Strips still 399 high, as before, would reach under it.
    EXPECT_LT (console->getViewport().getMaximumVisibleHeight(), 399);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (console->getStrip (i).getHeight(), console->getViewport().getMaximumVisibleHeight()) << i;
}

TEST_F (MixConsoleTest, TheMasterSectionWorksWithoutTracks)
{
    auto console = makeConsole();
    EXPECT_EQ (console->getNumStrips(), 0);
    EXPECT_EQ (console->getStripContainer().getWidth(), 0);

    // The synchronous notification runs the fader's callback inside setValue, so the mixer can be
    // read on the next line.
    console->getMasterFader().setValue (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR (mixer->getMasterVolumeDb(), -6.0f, 0.05f);
    // The lowest fader position stands for silence, not for a literal -60 dB, so the service has
    // to end up near -100.
    console->getMasterFader().setValue (-60.0, juce::sendNotificationSync);
    EXPECT_LE (mixer->getMasterVolumeDb(), -99.0f) << "the bottom is silence";

    // the fader shows the service's level, held to its range, without sending it back
    mixer->setMasterVolumeDb (-80.0f);
    console->refreshStrips();
    EXPECT_DOUBLE_EQ (console->getMasterFader().getValue(), -60.0);
    EXPECT_LE (mixer->getMasterVolumeDb(), -79.0f);

    // Calls one meter poll by hand instead of waiting for the timer. With nothing playing, the
    // master meter has to stay at its resting level.
    console->timerCallback();
    EXPECT_EQ (console->getMasterMeter().getChannel (0).level, -100.0f);
}

TEST_F (MixConsoleTest, FollowsTracksAndMixerChanges)
{
    // The console starts without tracks, so every strip below comes from following changes.
    auto console = makeConsole();
    auto added = tracks->createAudioTrack ("Vox", 2);
    ASSERT_TRUE (added);
    auto& hidden = addTrack ("Hidden");
    nq::test::deliverPendingMessages();
    ASSERT_EQ (console->getNumStrips(), 2);

    tracks->setHidden (hidden, true);
    nq::test::deliverPendingMessages();
    ASSERT_EQ (console->getNumStrips(), 1) << "hidden tracks get no strip";
    // Compares addresses, which proves that the strip left over belongs to the visible track
    // itself.
    EXPECT_EQ (&console->getStrip (0).getTrack(), *added);

    // Both changes go to the services and past the console, so the strip can only learn of them
    // through notifications.
    mixer->setVolumeDb (**added, -9.0f);
    tracks->setMuted (**added, true);
    nq::test::deliverPendingMessages();
    EXPECT_NEAR (console->getStrip (0).getFader().getValue(), -9.0, 0.05);
    EXPECT_TRUE (console->getStrip (0).getMuteButton().getToggleState());

    // No messages are delivered here on purpose. A strip refers to its track, and the tracks go
    // with the project, so a strip that waited for a message could touch a track that no longer
    // exists.
    closeProject();
    EXPECT_EQ (console->getNumStrips(), 0) << "closing the project takes the strips at once";
}

TEST_F (MixConsoleTest, PluginWindowsAreOnePerInsertAndCloseWithTheirInsert)
{
    auto& track = addTrack ("Guitar");
    const auto compressor = insert (track, builtIn ("NQ Compressor"));
    const auto brasko = insert (track, privateVst3 ("Brasko"));
    // An empty id means that the insert was not made; going on would test windows for nothing.
    ASSERT_TRUE (compressor.isNotEmpty() && brasko.isNotEmpty());
    auto console = makeConsole();

    console->openInsertEditor (compressor);
    auto* builtInWindow = console->findPluginWindow (compressor);
    ASSERT_NE (builtInWindow, nullptr) << shown.joinIntoString ("|");
    EXPECT_TRUE (builtInWindow->isOnDesktop());
    EXPECT_TRUE (builtInWindow->isVisible());
    EXPECT_EQ (builtInWindow->getName(), "NQ Compressor");
    EXPECT_EQ (builtInWindow->getContentComponent(), builtInWindow->getEditor());

    console->openInsertEditor (compressor);
    // The same address and an unchanged count show that the second call reused the window and did
    // not build another.
    EXPECT_EQ (console->findPluginWindow (compressor), builtInWindow) << "the open window is brought to the front";
    EXPECT_EQ (console->getNumPluginWindows(), 1);

    console->openInsertEditor (brasko);
    auto* vstWindow = console->findPluginWindow (brasko);
    ASSERT_NE (vstWindow, nullptr) << shown.joinIntoString ("|");
    EXPECT_EQ (vstWindow->getName(), "Brasko");
    // Fetched while the window is open, because neither the window nor its editor may be used
    // after closing. The processor belongs to the insert and stays, so it can still be asked for
    // its editor.
    auto* processor = vstWindow->getEditor()->getAudioProcessor();
    ASSERT_NE (vstWindow->getPeer(), nullptr);

    // the window's own close button, as the window manager delivers it
    vstWindow->getPeer()->handleUserClosingWindow();
    // The window has to be gone as soon as the close call returns, with no message in between.
    EXPECT_EQ (console->findPluginWindow (brasko), nullptr);
    EXPECT_EQ (processor->getActiveEditor(), nullptr) << "the editor went with its window";
    console->openInsertEditor (brasko);
    EXPECT_NE (console->findPluginWindow (brasko), nullptr) << "it opens again";

    // removing an insert closes its window, the other stays
    ASSERT_TRUE (plugins->removeInsert (compressor));
    // Unlike the close button, a removed insert reaches the console as a message, so its window
    // closes only after this.
    nq::test::deliverPendingMessages();
    EXPECT_EQ (console->findPluginWindow (compressor), nullptr);
    EXPECT_NE (console->findPluginWindow (brasko), nullptr);
    EXPECT_TRUE (shown.isEmpty()) << shown.joinIntoString ("|");
}

TEST_F (MixConsoleTest, APluginWindowOpensInsideTheUserAreaWithItsTitleBarAndFrame)
{
    auto& track = addTrack ("Guitar");
    const auto brasko = insert (track, privateVst3 ("Brasko"));
    ASSERT_TRUE (brasko.isNotEmpty());
    auto console = makeConsole();

    // Brasko sizes itself to the display; with its recorder open it asks for all it may have.
    console->openInsertEditor (brasko);
    auto* window = console->findPluginWindow (brasko);
    ASSERT_NE (window, nullptr) << shown.joinIntoString ("|");
    // Lets the editor finish any resizing it has queued before its bounds are read.
    nq::test::deliverPendingMessages();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    ASSERT_NE (display, nullptr);

    const auto frame = window->getFrameSize();
    EXPECT_GT (frame.getTop(), 0) << "room for a title bar, reported or not";
    // no window manager frames it here: a frame would go where the window was asked to be
    const auto asked = window->getScreenBounds();
    // The frame widens the window without moving its asked position. For example, 800 x 600 with a
    // frame of 4 left, 4 right, 30 above and 4 below counts as 808 x 634 from the same corner.
    const auto outer =
        asked.withSize (asked.getWidth() + frame.getLeftAndRight(), asked.getHeight() + frame.getTopAndBottom());
    EXPECT_TRUE (display->userArea.contains (outer)) << outer.toString() << " in " << display->userArea.toString();
    EXPECT_EQ (window->getContentComponent()->getHeight(), window->getEditor()->getHeight())
        << "nothing of the editor cut off";
    // Guards against passing with a tiny window, which would fit into any area.
    EXPECT_GT (window->getHeight(), display->userArea.getHeight() / 2) << "it did size itself to the display";

    const auto screen = nq::test::captureScreen();
    // A width of 0 means that there is no screen to capture. Only the picture is left out then;
    // the checks above do not depend on it.
    if (screen.width > 0)
    {
        juce::Image image (juce::Image::RGB, screen.width, screen.height, false);
        // The capture is one array, row after row: in a screen 1920 wide, pixel (5, 2) is at 2 *
        // 1920 + 5 = 3845.
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x)
                image.setPixelAt (x, y, juce::Colour (screen.argb[static_cast<size_t> (y * screen.width + x)]));
        nq::test::saveSnapshot (image,
                                "plugin-window-" + juce::String (screen.width) + "x" + juce::String (screen.height));
    }
    EXPECT_TRUE (shown.isEmpty()) << shown.joinIntoString ("|");
}

TEST_F (MixConsoleTest, EachProductsWindowFitsALaptopsWorkAreaWithAllOfItsEditorShown)
{
    const juce::Rectangle<int> laptop (0, 27, 1366, 741); // 1366 x 768 below a panel
    // Puts the laptop's area in place of the real one, whatever rectangle is asked about, for as
    // long as this object lives. It has to stand before the first window opens, since the windows
    // are fitted to it.
    nq::ui::ScopedWorkArea smaller ([laptop] (juce::Rectangle<int>) { return laptop; });
    auto console = makeConsole();
    for (const auto* product : { "Brasko", "Ondrel", "Kettavo", "Sostavo" })
    {
        SCOPED_TRACE (product);
        auto& track = addTrack (product);
        const auto id = insert (track, privateVst3 (product));
        ASSERT_TRUE (id.isNotEmpty());
        console->openInsertEditor (id);
        auto* window = console->findPluginWindow (id);
        ASSERT_NE (window, nullptr) << shown.joinIntoString ("|");
        // The native handle is the X window whose descendants are listed below; the plug-in's own
        // windows do not appear among the JUCE child components.
        const auto xWindow = (std::uintptr_t)window->getPeer()->getNativeHandle();

        // The plug-in shows its editor in windows of its own inside the host's and answers the
        // room it is given through the host's run loop: all of them inside the client area, the
        // lowest reaching its bottom, is all of the editor shown.
        juce::String outside;
        // Judges the current state afresh on each poll. The text lives outside the lambda, so that
        // after a timeout the assertion can print what the last poll found.
        const auto fitted = [&]
        {
            // Read again each time, because the window itself may change size while the plug-in
            // answers.
            const auto client = window->getLocalBounds();
            bool reachesBottom = false;
            outside.clear();
            for (const auto& view : nq::test::xwindow::descendantsOf (xWindow))
            {
                if (view.width <= 1 || view.height <= 1)
                    continue; // a helper of the embedding, a pixel large, shows nothing
                const juce::Rectangle<int> area (view.x, view.y, view.width, view.height);
                // One view at the bottom is enough, but every view has to lie inside. Together
                // this means that the lowest one ends exactly at the client's bottom: neither cut
                // off nor short of it.
                reachesBottom = reachesBottom || area.getBottom() >= client.getBottom();
                if (!client.contains (area))
                    outside << area.toString() << " outside " << client.toString() << "; ";
            }
            return reachesBottom && outside.isEmpty();
        };
        ASSERT_TRUE (nq::test::waitUntil (fitted)) << outside;
        nq::test::deliverPendingMessages();
        // Asked a second time after the pending messages, so that a fit reached only in passing,
        // and undone by a late resize, does not count.
        EXPECT_TRUE (fitted()) << outside;

        // no window manager frames it here: a frame would go where the window was asked to be
        const auto frame = window->getFrameSize();
        const auto asked = window->getScreenBounds();
        const auto outer =
            asked.withSize (asked.getWidth() + frame.getLeftAndRight(), asked.getHeight() + frame.getTopAndBottom());
        EXPECT_TRUE (laptop.contains (outer)) << outer.toString();
        EXPECT_EQ (window->getContentComponent()->getBounds(), window->getLocalBounds());
        // The editor has to fill the window exactly; smaller would leave an empty border, larger
        // would be cut off.
        EXPECT_EQ (window->getEditor()->getBounds(), window->getLocalBounds()) << "the editor as large as its room";

        const auto screen = nq::test::captureScreen();
        // The picture is taken only from a screen that covers the whole laptop area, up to 1366 x
        // 768, so the loops below stay inside the capture.
        if (screen.width >= laptop.getRight() && screen.height >= laptop.getBottom())
        {
            juce::Image image (juce::Image::RGB, laptop.getRight(), laptop.getBottom(), false);
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    image.setPixelAt (x, y, juce::Colour (screen.argb[static_cast<size_t> (y * screen.width + x)]));
            nq::test::saveSnapshot (image, juce::String ("plugin-window-on-a-laptop-") + product);
        }
        // Closes each window before the next product opens, so neither the next check nor its
        // picture meets an older window. The pointer must not be used after this.
        window->closeButtonPressed();
        ASSERT_EQ (console->findPluginWindow (id), nullptr);
    }
    EXPECT_TRUE (shown.isEmpty()) << shown.joinIntoString ("|");
}

TEST_F (MixConsoleTest, OpeningAndClosingAPluginWindowOfAReopenedProjectChangesNothing)
{
    auto& track = addTrack ("Guitar");
    ASSERT_TRUE (insert (track, privateVst3 ("Brasko")).isNotEmpty());
    ASSERT_TRUE (projectService->saveProject());
    // The saved text is the yardstick for the end of the test: after the window has come and gone,
    // saving again has to give the same file.
    const auto file = projectService->getEditFile();
    const auto saved = file.loadFileAsString();
    projectService->closeProject();
    ASSERT_TRUE (projectService->openProject (file));
    // Whatever opening the project sets off has to settle first; otherwise a change reported late
    // would be blamed on the plug-in window.
    nq::test::deliverPendingMessages();
    ASSERT_FALSE (projectService->isModified());

    auto console = makeConsole();
    juce::String brasko;
    // The track reference and insert id from above belong to the closed project, so both are
    // looked up again by the track's name.
    for (auto* reopened : tracks->getAudioTracks())
        if (reopened->getName() == "Guitar")
            brasko = plugins->getInserts (*reopened).getLast().id;
    ASSERT_TRUE (brasko.isNotEmpty());
    console->openInsertEditor (brasko);
    ASSERT_NE (console->findPluginWindow (brasko), nullptr) << shown.joinIntoString ("|");
    nq::test::deliverPendingMessages();
    console->findPluginWindow (brasko)->getPeer()->handleUserClosingWindow();
    // A plug-in may report its state only after its window has closed. Delivering the messages
    // here makes such a report count in the next check.
    nq::test::deliverPendingMessages();
    EXPECT_FALSE (projectService->isModified()) << "a view and a plug-in reporting its state are no change";

    ASSERT_TRUE (projectService->saveProject());
    EXPECT_EQ (file.loadFileAsString(), saved);
}

TEST_F (MixConsoleTest, ClickingAStripsNameSelectsItsTrackAndASlotsMenuOpensAtTheSlot)
{
    addTrack ("Kick");
    auto& bass = addTrack ("Bass");
    auto console = makeConsole (800, 600);
    nq::te::AudioTrack* selected = nullptr;
    console->onTrackSelected = [&selected] (nq::te::AudioTrack& track) { selected = &track; };
    // Only a component on the desktop has a peer, and the click below is sent through the peer.
    console->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    console->setVisible (true);
    nq::test::deliverPendingMessages();

    // a click as the window system delivers it: the peer finds what lies under the pointer
    auto& strip = console->getStrip (1);
    ASSERT_EQ (strip.getNameLabel().getText(), "Bass");
    // The label's centre is given in the strip's coordinates. The peer expects those of its own
    // component, the console.
    const auto at = console->getLocalPoint (&strip, strip.getNameLabel().getBounds().getCentre()).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    console->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                          juce::ModifierKeys::leftButtonModifier,
                                          juce::MouseInputSource::defaultPressure, 0.0f, time);
    // Empty modifiers mean that no button is held any more. The same position 10 ms later makes
    // press and release a click rather than a drag.
    console->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                          juce::MouseInputSource::defaultPressure, 0.0f, time + 10);
    EXPECT_EQ (selected, &bass);

    const juce::Component* target = nullptr;
    // Takes the menu in place of showing it, so the test does not wait for a person. The reply 0
    // is what JUCE gives when a menu is dismissed without a choice.
    nq::ui::ScopedMenuHandler menus (
        [&target] (juce::PopupMenu, const juce::PopupMenu::Options& options, nq::ui::MenuReply reply)
        {
            target = options.getTargetComponent();
            reply (0);
        });
    auto& slot = strip.getInsertSlot (2);
    // Press and release at the same point, so the slot sees a click and no drag.
    nq::test::MouseGesture (slot, 10.0f).releaseAt (10.0f);
    EXPECT_EQ (target, &slot) << "the menu hangs from the clicked slot, not from the strip";
    console->removeFromDesktop();
}

TEST_F (MixConsoleTest, ATracksWindowsCloseWithItAndAProjectChangeClosesAll)
{
    auto synth = tracks->createInstrumentTrack ("Synth", plugins->getAvailableInstruments().getFirst().identifier);
    ASSERT_TRUE (synth) << nq::test::messageOf (synth);
    auto& other = addTrack ("Other");
    const auto onSynth = insert (**synth, builtIn ("NQ Delay"));
    const auto onOther = insert (other, builtIn ("NQ Delay"));
    const auto instrument = plugins->getInstrument (**synth);
    ASSERT_TRUE (instrument.has_value());
    auto console = makeConsole();

    // The instrument opens by id through the same call as ordinary inserts, so its window is
    // expected to follow the same rules.
    for (const auto& id : { instrument->id, onSynth, onOther })
        console->openInsertEditor (id);
    ASSERT_EQ (console->getNumPluginWindows(), 3) << shown.joinIntoString ("|");

    tracks->deleteTrack (**synth);
    nq::test::deliverPendingMessages();
    // Deleting the synth track takes two of the three windows, its instrument's and its delay's,
    // and leaves the one on the other track.
    EXPECT_EQ (console->getNumPluginWindows(), 1);
    EXPECT_NE (console->findPluginWindow (onOther), nullptr);

    // a hidden track keeps its windows
    tracks->setHidden (other, true);
    nq::test::deliverPendingMessages();
    // Hiding removes the strip but not the track, so the life of a window must not hang on the
    // strip.
    EXPECT_NE (console->findPluginWindow (onOther), nullptr);

    ASSERT_TRUE (projectService->createProject (folder.get(), "Second"));
    // Checked without delivering messages: the plug-ins go with the old project, so their windows
    // may not wait for a later notification.
    EXPECT_EQ (console->getNumPluginWindows(), 0);
}

TEST_F (MixConsoleTest, AnEditorThatCannotOpenIsLoggedAndHandedOn)
{
    auto console = makeConsole();
    // Listens only from here, so lines logged while the console was built stay out of the check.
    nq::test::LogCapture log;
    console->openInsertEditor ("424242");
    EXPECT_EQ (console->getNumPluginWindows(), 0);
    // Compares the whole list, so the failure has to be reported exactly once. The message is
    // handed on bare, while the log line below carries a prefix.
    EXPECT_EQ (shown, juce::StringArray ({ "Insert not found." }));
    EXPECT_TRUE (log.take().contains ("Plugin-Fenster: Insert not found."));

    // a strip's failures reach the same owner
    addTrack ("Pad");
    nq::test::deliverPendingMessages();
    ASSERT_EQ (console->getNumStrips(), 1);
    // Raises the error directly on the strip, which shows that the console joined the strip's
    // error path to its own onError, even for a strip added later.
    console->getStrip (0).reportError ({ nq::core::ErrorCode::invalidRequest, "Nope." });
    EXPECT_EQ (shown.strings.getLast(), "Nope.");
}
} // namespace
