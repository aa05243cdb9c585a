/*
 * Lets tests of the editor's lanes run without a window, with mouse events made by hand and a real
 * clip to edit. LaneMouse calls a component's handlers directly, remembering the press so that
 * later drags and releases fit it. LanesTest provides the clip and controller services and the
 * clip's id; a test acts on a lane and reads the result with snapshot().
 */
#pragma once

#include "ServicesFixture.h"

#include "nq/services/midi/MidiClipService.h"
#include "nq/services/midi/MidiControllerService.h"
#include "nq/services/timeline/TimelineService.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** Presses, drags and releases delivered straight to a component's handlers at any point, with
    the left or right button: a lane's gesture needs no window. */
class LaneMouse
{
public:
    explicit LaneMouse (juce::Component& target) : component (target) {}

    // Records the start point and button that dragTo() and release() rely on, so a gesture begins
    // here.
    void press (juce::Point<int> at, bool right = false)
    {
        down = at;
        button = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        component.mouseDown (eventAt (at, button, false));
    }
    void dragTo (juce::Point<int> at) { component.mouseDrag (eventAt (at, button, true)); }
    // Carries no button flag, and counts as dragged only if it ends away from the press: pressed
    // at (10, 10), a release at (30, 10) is a drag, one at (10, 10) a click.
    void release (juce::Point<int> at) { component.mouseUp (eventAt (at, 0, at != down)); }
    void click (juce::Point<int> at, bool right = false)
    {
        press (at, right);
        release (at);
    }

private:
    // Points are in the component's own coordinates. The click count is fixed at 1, so two quick
    // clicks do not make a double-click.
    juce::MouseEvent eventAt (juce::Point<int> at, int mods, bool dragged) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                                 juce::ModifierKeys (mods), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                                 down.toFloat(), now, 1, dragged);
    }

    juce::Component& component;
    juce::Point<int> down;
    int button = juce::ModifierKeys::leftButtonModifier;
};

/** Real clip and controller services over a four-beat MIDI clip (two seconds at 120 BPM). */
class LanesTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        clips = std::make_unique<services::MidiClipService> (*projectService);
        controllers = std::make_unique<services::MidiControllerService> (*projectService);
        timeline = std::make_unique<services::TimelineService> (*projectService);
        // Set before the clip is created, so that its two seconds span four beats.
        timeline->setTempoBpm (120.0);
        auto id = clips->createEmptyClip (addTrack ("Keys"), 0.0, 2.0);
        // Checked before the id is read, as a failed result holds none.
        ASSERT_TRUE (id) << messageOf (id);
        clipId = *id;
    }

    void TearDown() override
    {
        timeline.reset();
        controllers.reset();
        clips.reset();
        ServicesTest::TearDown();
    }

    services::MidiClipInfo snapshot() const { return *clips->getClip (clipId); }

    std::unique_ptr<services::MidiClipService> clips;
    std::unique_ptr<services::MidiControllerService> controllers;
    std::unique_ptr<services::TimelineService> timeline;
    juce::String clipId;
};
} // namespace nq::test
