/*
 * Checks how the project window's content divides its height among menu bar, arrangement,
 * splitter, lower zone and transport bar, and how the inspector, key editor and mixer cope with
 * little room. The fixture's helpers build on each other: heightForMiddle turns a wanted middle
 * height into a content height, layOut applies it, and askForZoneHeight then moves the splitter
 * through its callbacks. The layout writes a clamped zone height back, so one layout's result is
 * where the next drag starts. The last two tests size the whole window as on a laptop and save
 * snapshots.
 */
#include "WindowFixture.h"

#include "nq/test/Snapshots.h"
#include "nq/ui/mixer/MixConsole.h"

#include "KeyEditorProbe.h"
#include "MapsTestSupport.h"

namespace
{
using nq::ui::ProjectComponent;

class ProjectComponentLayoutTest : public nq::test::WindowTest
{
protected:
    /** The height between the tool bar and the transport bar at the content's present size. */
    int middleHeight()
    {
        auto& c = content();
        int height = c.getArrangeView().getHeight();
        // A hidden zone takes its splitter with it, and the arrangement alone is the middle then.
        if (c.isLowerZoneShown())
            height += c.getLowerZone().getHeight() + c.getZoneSplitter().getHeight();
        return height;
    }

    /** The content height that leaves `middle` pixels between tool bar and transport bar. */
    int heightForMiddle (int middle)
    {
        // Lays the content out once at 1000 to measure what the bars take. If the middle comes to
        // 860 there, the bars need 140, and a middle of 600 asks for a height of 740. The content
        // is left at 1000, so the caller has to lay it out again with the result.
        layOut (1280, 1000);
        return 1000 - middleHeight() + middle;
    }

    /** Asks for a zone height through the splitter's drag, as a user's drag would. */
    void askForZoneHeight (int wanted)
    {
        auto& splitter = content().getZoneSplitter();
        splitter.onDragStart();
        // The drag distance counts downwards while the zone grows upwards: from 360, a wish for
        // 700 is a drag of -340.
        splitter.onDrag (content().getLowerZoneHeight() - wanted);
    }
};

TEST_F (ProjectComponentLayoutTest, AWindowThirtyPixelsHighGivesTheMenuBarItsShareAndNothingBecomesNegative)
{
    layOut (1280, 30);
    auto& c = content();
    EXPECT_EQ (c.getMenuBar().getBounds(), juce::Rectangle<int> (0, 0, 1280, 24));
    // The tool bar's own rows keep their height; the rows below get what is left.
    for (juce::Component* child : { (juce::Component*)&c.getMenuBar(), (juce::Component*)&c.getInspectorViewport(),
                                    (juce::Component*)&c.getArrangeView(), (juce::Component*)&c.getLowerZone(),
                                    (juce::Component*)&c.getZoneSplitter(), (juce::Component*)&c.getTransportBar() })
    {
        EXPECT_GE (child->getHeight(), 0);
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_LE (child->getBottom(), 30);
    }
    EXPECT_EQ (c.getLowerZone().getHeight(), 0);
    EXPECT_EQ (c.getArrangeView().getHeight(), 0);
    // The laid-out height and the remembered one differ here: the zone gets 0 pixels while
    // getLowerZoneHeight stays at the minimum.
    EXPECT_EQ (c.getLowerZoneHeight(), ProjectComponent::minLowerZoneHeight);
}

TEST_F (ProjectComponentLayoutTest, TheLowerZoneIsClampedBetween160AndTheRoomLessTheArrangementsShare)
{
    struct Case
    {
        int middle, wanted, zone;
    };
    // The upper limits equal six tenths of the middle less 6: 600 gives 354 and 1000 gives 594. At
    // 200 that would be 114, so the minimum of 160 wins. A wish for 300 in a middle of 800 is
    // below the limit of 474 and stays as it is.
    for (const auto& c : { Case { 600, 700, 354 }, Case { 200, 700, 160 }, Case { 800, 100, 160 },
                           Case { 800, 300, 300 }, Case { 1000, 700, 594 } })
    {
        SCOPED_TRACE (juce::String (c.middle) + " " + juce::String (c.wanted));
        // The drag comes after the layout so that the wish is clamped against this case's height
        // and not the previous one's.
        layOut (1280, heightForMiddle (c.middle));
        askForZoneHeight (c.wanted);
        EXPECT_EQ (content().getLowerZone().getHeight(), c.zone);
        EXPECT_EQ (content().getLowerZoneHeight(), c.zone) << "the clamped height is stored back";
        EXPECT_EQ (content().getZoneSplitter().getHeight(), ProjectComponent::splitterHeight);
        EXPECT_EQ (content().getZoneSplitter().getBottom(), content().getLowerZone().getY());
        EXPECT_EQ (middleHeight(), c.middle);
    }
}

TEST_F (ProjectComponentLayoutTest, TheSplitterSizesFromWhereTheDragBeganAndADoubleClickRestoresTheDefault)
{
    // A middle of 900 has room for the default 360 and for the 460 the drag asks for, so no clamp
    // can hide a wrong distance.
    layOut (1280, heightForMiddle (900));
    auto& c = content();
    ASSERT_EQ (c.getLowerZone().getHeight(), 360) << "the window opens with the default height";
    auto& splitter = c.getZoneSplitter();
    const auto grip = c.getLocalArea (&splitter, splitter.getLocalBounds()).getCentre();

    nq::test::PeerMouse mouse (c);
    mouse.press (grip);
    mouse.dragTo (grip.translated (0, -50));
    mouse.dragTo (grip.translated (0, -100)); // the distance from the start, not from the last event
    mouse.release (grip.translated (0, -100));
    EXPECT_EQ (c.getLowerZone().getHeight(), 460);

    // The splitter has moved up with the zone's edge, so its centre is looked up again for the
    // double click.
    const auto newGrip = c.getLocalArea (&splitter, splitter.getLocalBounds()).getCentre();
    mouse.doubleClick (newGrip);
    EXPECT_EQ (c.getLowerZone().getHeight(), 360);

    // Restored also where 360 does not fit; the layout clamps it then.
    layOut (1280, heightForMiddle (300));
    splitter.onDoubleClick();
    EXPECT_EQ (c.getLowerZone().getHeight(), 174);
}

TEST_F (ProjectComponentLayoutTest, TheInspectorIsAtLeast660HighAndMakesRoomForTheScrollBarWhenLower)
{
    // With the zone hidden the inspector's viewport is as high as the middle, so heightForMiddle
    // sets it exactly.
    content().toggleLowerZone();
    nq::test::deliverPendingMessages();
    ASSERT_FALSE (content().isLowerZoneShown());
    EXPECT_FALSE (content().getZoneSplitter().isVisible());
    struct Case
    {
        int viewport, width, height;
    };
    const int bar = content().getInspectorViewport().getScrollBarThickness();
    // At 500 the inspector keeps its 660 and scrolls, which costs it the bar's thickness in width;
    // at 800 it fills the viewport and has the full 240.
    for (const auto& c : { Case { 500, 240 - bar, 660 }, Case { 800, 240, 800 } })
    {
        SCOPED_TRACE (c.viewport);
        layOut (1280, heightForMiddle (c.viewport));
        EXPECT_EQ (content().getInspectorViewport().getBounds().getHeight(), c.viewport);
        EXPECT_EQ (content().getInspectorViewport().getWidth(), 240);
        EXPECT_EQ (content().getInspector().getWidth(), c.width);
        EXPECT_EQ (content().getInspector().getHeight(), c.height);
        EXPECT_EQ (content().getArrangeView().getX(), 240);
    }
}

TEST_F (ProjectComponentLayoutTest, ALowerZoneTabIsChosenAtOnceAndAHiddenZoneComesBack)
{
    auto& c = content();
    c.toggleLowerZone();
    nq::test::deliverPendingMessages();
    ASSERT_FALSE (c.isLowerZoneShown());
    // The tab is checked before messages are delivered and the zone's return after that: the
    // choice must be immediate, while showing the zone may wait.
    c.showLowerZoneTab (2);
    EXPECT_EQ (c.getLowerZone().getCurrentTab(), nq::ui::LowerZone::keyEditorTab);
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (c.isLowerZoneShown());

    // An index past the tabs is accepted and ends at the sample editor tab.
    c.showLowerZoneTab (42);
    EXPECT_EQ (c.getLowerZone().getCurrentTab(), nq::ui::LowerZone::sampleEditorTab);
}
} // namespace

TEST_F (ProjectComponentLayoutTest, OnALaptopTheDefaultKeyEditorShowsAnOctaveOfNotesBesideItsLanes)
{
    context->registerInternalPlugins();
    auto clip = all().midiClips.createEmptyClip (addTrack ("Keys"), 0.0, 2.0);
    ASSERT_TRUE (clip);
    window->setBounds (0, 27, 1366, 741); // 1366 x 768 below a panel
    auto& editor = content().getKeyEditor();
    content().getLowerZone().showKeyEditor();
    editor.setClip (*clip);
    nq::ui::KeyEditorProbe probe (editor);
    for (const int lanes : { 0, 1 })
    {
        SCOPED_TRACE (juce::String (lanes) + " controller lanes");
        // The editor is kept between the passes, so lanes are only added up to the wanted count.
        // The loop relies on a new lane showing in the probe at once.
        while ((int)probe.getControllerLanes().size() < lanes)
            editor.addControllerLane (probe.getControllerLanes().empty() ? 64 : 1);
        nq::test::deliverPendingMessages();
        ASSERT_TRUE (editor.isShowing());
        EXPECT_GE (probe.getViewport().getHeight(), nq::ui::KeyEditor::minNotesHeight);
        EXPECT_GT (probe.getVelocityLane().getHeight(), 0) << "the velocity lane stays";
        for (const auto& lane : probe.getControllerLanes())
            EXPECT_GT (lane->getHeight(), 0) << "a controller lane stays";
        EXPECT_LE (probe.getVelocityLane().getBottom(), editor.getHeight());
        EXPECT_TRUE (nq::test::saveSnapshot (window->createComponentSnapshot (window->getLocalBounds()),
                                             "key-editor-1366x768-" + juce::String (lanes)));
    }
}

TEST_F (ProjectComponentLayoutTest, OnALaptopTheMixerScrollsToFullFadersAndMuteAndSoloUnderTheWheel)
{
    addTrack ("Bass");
    addTrack ("Drums");
    window->setBounds (0, 27, 1366, 741); // 1366 x 768 below a panel
    content().getLowerZone().showMixer();
    nq::test::deliverPendingMessages();
    auto& mixer = content().getMixConsole();
    auto& viewport = mixer.getViewport();
    ASSERT_EQ (mixer.getNumStrips(), 2);
    ASSERT_TRUE (mixer.isShowing());
    // If a whole strip fitted, nothing would have to scroll and the wheel would prove nothing.
    ASSERT_LT (viewport.getHeight(), mixer.getStrip (0).getMinimumHeight()) << "the zone is lower than a strip";

    auto& strip = mixer.getStrip (0);
    EXPECT_GE (strip.getFader().getHeight(), nq::ui::ChannelStrip::minFaderHeight);
    const auto visible = [&viewport] (juce::Component& part)
    {
        // The area the scroll bars leave free, with its origin at the viewport's corner.
        // getLocalArea already takes the scroll position into account, so a button counts as
        // visible only when all of it is in view.
        const juce::Rectangle<int> shown (viewport.getMaximumVisibleWidth(), viewport.getMaximumVisibleHeight());
        return shown.contains (viewport.getLocalArea (&part, part.getLocalBounds()));
    };
    EXPECT_FALSE (visible (strip.getMuteButton())) << "below the view before the wheel turns";

    // the wheel over the top of a strip, as the window system delivers it
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    // The point is 2 pixels below the strip's top, in the window's coordinates as the peer
    // expects. It is worked out once, so the pointer stays put while the strips scroll beneath it.
    const auto over =
        window->getLocalPoint (&strip, juce::Point<int> (nq::ui::MixConsole::stripWidth / 2, 2)).toFloat();
    const juce::MouseWheelDetails down { 0.0f, -1.0f, false, false, false };
    for (int turn = 0; turn < 4; ++turn)
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, over, juce::Time::currentTimeMillis(),
                                down);
    EXPECT_GT (viewport.getViewPositionY(), 0);
    EXPECT_TRUE (
        nq::test::saveSnapshot (window->createComponentSnapshot (window->getLocalBounds()), "mixer-scrolled-1366x768"));
    for (int i = 0; i < mixer.getNumStrips(); ++i)
    {
        EXPECT_TRUE (visible (mixer.getStrip (i).getMuteButton())) << i;
        EXPECT_TRUE (visible (mixer.getStrip (i).getSoloButton())) << i;
    }
}
