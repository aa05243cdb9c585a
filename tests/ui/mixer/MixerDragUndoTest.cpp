/*
 * Checks that a mouse drag on a volume or pan control, in the mix console or the inspector, adds
 * one undo step and leaves the step before it alone. A table pairs each control with the function
 * that reads its value and the name its step must carry. For each row the test inserts a plug-in
 * on one track, drags the control for another by calling the slider's mouse handlers, then undoes
 * once and compares the value, the insert and the step names with those from before.
 */
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/ui/mixer/MixConsole.h"

#include "InspectorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using nq::test::InspectorTest;

/** A press at one point of a slider, a drag in steps to another and the release, delivered to
    its mouse handlers. */
void dragSlider (juce::Slider& slider, juce::Point<float> from, juce::Point<float> to)
{
    const auto now = juce::Time::getCurrentTime();
    auto eventAt = [&] (juce::Point<float> at, bool dragged)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &slider, &slider, now, from, now, 1, dragged);
    };
    slider.mouseDown (eventAt (from, false));
    // The moves land at a quarter, half, three quarters and the whole of the way, so the last one
    // is already where the button is released. Several moves are needed to show that they share
    // one undo step.
    for (int step = 1; step <= 4; ++step)
        slider.mouseDrag (eventAt (from + (to - from) * ((float)step / 4.0f), true));
    slider.mouseUp (eventAt (to, true));
}

/** From the middle of the slider to a point a third of its size further up and to the right. */
void dragAcross (juce::Slider& slider)
{
    // Moving along both axes lets the same gesture work for upright, level and rotary sliders. In
    // a slider of 90 by 300 it runs from (45, 150) to (75, 50), as y grows downwards.
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    dragSlider (slider, centre,
                centre + juce::Point<float> ((float)slider.getWidth() / 3.0f, -(float)slider.getHeight() / 3.0f));
}

TEST_F (InspectorTest, AFaderOrPanDragIsOneUndoStepOfItsOwn)
{
    auto console = std::make_unique<nq::ui::MixConsole> (*projectService, *tracks, *mixer, *plugins, *sends);
    auto& inspectorView = makeInspector();
    nq::ui::InspectorProbe probe (inspectorView);

    struct Row
    {
        const char* name;
        std::function<juce::Slider&(nq::te::AudioTrack&)> control;
        std::function<float (nq::te::AudioTrack&)> read;
        const char* step;
    };
    // The tracks are added after the console was made, so the strips are rebuilt before the
    // search. A strip is matched by the address of its track, not by its name.
    auto strip = [&] (nq::te::AudioTrack& track) -> nq::ui::ChannelStrip&
    {
        console->rebuildStrips();
        console->setSize (800, 500);
        for (int i = 0; i < console->getNumStrips(); ++i)
            if (&console->getStrip (i).getTrack() == &track)
                return console->getStrip (i);
        // ADD_FAILURE records the failure but does not return, and the lambda still owes its
        // caller a reference.
        ADD_FAILURE() << "no strip";
        return console->getStrip (0);
    };
    auto inspected = [&] (nq::te::AudioTrack& track) -> nq::ui::InspectorProbe&
    {
        inspectorView.setTrack (&track);
        return probe;
    };
    const Row rows[] = {
        { "mixer fader", [&] (auto& t) -> juce::Slider& { return strip (t).getFader(); },
          [&] (auto& t) { return mixer->getVolumeDb (t); }, "Volume" },
        { "mixer pan", [&] (auto& t) -> juce::Slider& { return strip (t).getPanKnob(); },
          [&] (auto& t) { return mixer->getPan (t); }, "Pan" },
        { "inspector fader", [&] (auto& t) -> juce::Slider& { return inspected (t).getVolumeFader(); },
          [&] (auto& t) { return mixer->getVolumeDb (t); }, "Volume" },
        { "inspector pan", [&] (auto& t) -> juce::Slider& { return inspected (t).getPanSlider(); },
          [&] (auto& t) { return mixer->getPan (t); }, "Pan" },
        { "master fader",
          [&] (auto&) -> juce::Slider&
          {
              // The master fader belongs to no track, so this row ignores the one it is given.
              console->setSize (800, 500);
              return console->getMasterFader();
          },
          [&] (auto&) { return mixer->getMasterVolumeDb(); }, "Volume" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& moved = addTrack (juce::String (row.name) + " moved");
        auto& other = addTrack (juce::String (row.name) + " other");
        // a step left open by the last edit, which the drag must not join
        insert (other, builtIn ("NQ Gain"));
        // The baseline is taken after the insert, so that the insert is its last entry.
        const auto steps = undoNames();
        ASSERT_EQ (steps.strings.getLast(), "Insert plugin");
        const auto before = row.read (moved);

        dragAcross (row.control (moved));
        // Without this guard a drag that missed the control would show up only as a wrong step
        // count.
        ASSERT_NE (row.read (moved), before) << "the drag moved nothing";
        const auto after = undoNames();
        // A drag that joined the insert would leave the count as it was, and one step for each
        // move would raise it by more than one.
        ASSERT_EQ (after.size(), steps.size() + 1);
        EXPECT_EQ (after.strings.getLast(), row.step);

        edit().getUndoManager().undo();
        EXPECT_FLOAT_EQ (row.read (moved), before);
        EXPECT_EQ (plugins->getInserts (other).size(), 1) << "the insert was undone with the drag";
        EXPECT_EQ (undoNames(), steps);
    }
}
} // namespace
