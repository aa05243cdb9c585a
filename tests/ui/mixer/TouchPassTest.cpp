/*
 * Plays an edit block by block while a mixer strip's fader is pressed, dragged and released in
 * Touch mode, and compares the volume parameter with the curve it had before. Time is the
 * transport's position, moved on by processing audio blocks in a loop, so each mouse event falls
 * at a chosen place in the pass. The live value is checked during playback and the written curve
 * after the stop, once over a slope and once on a lane without points.
 */
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/AutomationRecordManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/VolumeAndPanPlugin.h"
#include "nq/te/model/VolumeLaw.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/ui/mixer/ChannelStrip.h"

#include "ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
using TouchPassTest = nq::test::MixerViewsTest<nq::test::ServicesTest>;

// The press point is passed apart from the current one, since a slider works out its drag from the
// distance between the two.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> at, juce::Point<float> down, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, down, now, 1, dragged);
}

/** A Touch pass with the mixer strip's fader: pressed at 1 s, dragged up at 1.5 s, let go at
    2 s, stopped at 4 s. Checked against the curve the fader had before, while held and after
    it was let go, during the pass and in what the pass wrote. */
TEST_F (TouchPassTest, AFaderLetGoInTouchReturnsToTheCurveItHad)
{
    struct Row
    {
        const char* name;
        bool curve; // a slope from -20 dB at 0 s to 0 dB at 10 s, else an empty lane at -6 dB
    };
    const Row rows[] = { { "over a curve", true }, { "on an empty lane", false } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& track = addTrack (row.name);
        auto& param = *track.getVolumePlugin()->volParam;
        // The parameter and its curve hold fader positions, not decibels, so every expected value
        // is converted first.
        const auto low = nq::te::decibelsToVolumeFaderPosition (-20.0f);
        const auto high = nq::te::decibelsToVolumeFaderPosition (0.0f);
        const auto flat = nq::te::decibelsToVolumeFaderPosition (-6.0f);
        mixer->setVolumeDb (track, -6.0f);
        if (row.curve)
        {
            param.getCurve().addPoint (0.0, low, 0.0f, nullptr);
            param.getCurve().addPoint (10.0, high, 0.0f, nullptr);
        }
        // The slope is straight in fader position, not in decibels: at 2.5 s it is a quarter of
        // the way from low to high. Without points the value is the -6 dB set above at any time.
        const auto old = [&] (double t) { return row.curve ? low + (high - low) * (float)(t / 10.0) : flat; };
        track.setAutomationMode (nq::te::AutomationMode::touch);
        // Writing is switched on only after the curve and the starting volume are in place, so the
        // set-up is not part of the pass.
        edit().getAutomationRecordManager().setWritingAutomation (true);

        auto strip =
            std::make_unique<nq::ui::ChannelStrip> (*tracks, *mixer, *plugins, *sends, track, juce::Colours::orange);
        strip->setSize (90, 500);
        auto& fader = strip->getFader();

        auto& engineTransport = edit().getTransport();
        engineTransport.ensureContextAllocated();
        engineTransport.setPosition (0.0);
        engineTransport.play (false);
        auto* playback = engineTransport.getCurrentPlaybackContext();
        ASSERT_NE (playback, nullptr);
        playback->rebuildNow(); // the curve as the plan plays it
        juce::AudioBuffer<float> block (2, 256);
        // Playback moves in whole blocks of 256 samples and may end slightly past the time asked
        // for. The live checks therefore take the expected value at the actual position. The loop
        // ends only if processing moves the transport on.
        const auto playUntil = [&] (double seconds)
        {
            while (engineTransport.getPosition() < seconds)
                playback->process (block, 0, block.getNumSamples());
        };

        playUntil (1.0);
        EXPECT_NEAR (param.getCurrentValue(), old (engineTransport.getPosition()), 2.0e-3f) << "before the touch";

        // y grows downwards, so pressing at 0.6 of the height and dragging to 0.2 moves the fader
        // up. In a fader 400 high that is from 240 to 80.
        const auto down = fader.getLocalBounds().getCentre().toFloat().withY ((float)fader.getHeight() * 0.6f);
        fader.mouseDown (mouseAt (fader, down, down, false));
        playUntil (1.5);
        const auto up = down.withY ((float)fader.getHeight() * 0.2f);
        fader.mouseDrag (mouseAt (fader, up, down, true));
        // The fader shows decibels, so its value is converted before it is compared with the
        // parameter.
        const auto held = nq::te::decibelsToVolumeFaderPosition ((float)fader.getValue());
        // The margin keeps the held value well away from the old curve; if they were close, the
        // checks below could not tell holding from returning.
        ASSERT_GT (held, old (1.5) + 0.05f) << "the drag moved the fader up";
        playUntil (2.0);
        EXPECT_FLOAT_EQ (param.getCurrentValue(), held) << "while held the fader wins";

        fader.mouseUp (mouseAt (fader, up, down, true));
        // A whole second after the release leaves time for the glide back to end before the value
        // is compared.
        playUntil (3.0);
        EXPECT_NEAR (param.getCurrentValue(), old (engineTransport.getPosition()), 2.0e-3f) << "after the release";
        playUntil (4.0);
        engineTransport.stop (false, false);

        const auto& curve = param.getCurve();
        // One time for each stretch: before the touch, while held, after the return and beyond the
        // stop at 4 s. On the slope the value at 8 s must still be low plus 0.8 of the way to
        // high, so the part not played has to keep its shape.
        const std::pair<double, float> written[] = {
            { 0.5, old (0.5) }, { 1.75, held }, { 2.5, old (2.5) }, { 8.0, old (8.0) }
        };
        for (auto [t, expected] : written)
            EXPECT_NEAR (curve.getValueAt (t, -1.0f), expected, 1.0e-4f) << "written curve at " << t << " s";
        // the return is a ramp no longer than the glide the recorder allows
        const auto release = 2.0;
        // Looks a hundredth of a second after the longest glide allowed, when the curve must have
        // met the old one again. The tolerance is wider than above because the release falls on a
        // block edge near 2 s, not exactly on it.
        EXPECT_NEAR (curve.getValueAt (release + nq::te::AutomationRecordManager::touchReturnSeconds + 0.01, -1.0f),
                     old (release + nq::te::AutomationRecordManager::touchReturnSeconds + 0.01), 2.0e-3f);
        // Both rows share one edit, so writing is switched off before the next row sets its own
        // starting volume.
        edit().getAutomationRecordManager().setWritingAutomation (false);
    }
}
} // namespace
