/*
 * Checks automation from the bare curve lookup up to whole recorded passes. The first tests
 * evaluate and edit curves directly, then render clips and compare the sound with what volume and
 * pan curves should give. The pass tests share a fixture that pushes blocks through the
 * transport's playback context from the test itself, so gestures fall at known positions, and the
 * curve is examined after the transport has stopped. The last test drives a playback context of
 * its own and counts allocations while curves are read.
 */
#include "PlaybackTestSupport.h"

#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/AutomationRecordManager.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/model/VolumeLaw.h"
#include "nq/test/AllocationCounter.h"

namespace nq::te
{
namespace
{
using AutomationTest = test::PlaybackTest;

TEST (AutomationCurveShape, SegmentsFollowTheirShape)
{
    // Each point is time, value and shape, and the shape belongs to the segment that starts at its
    // point: the 1.0 at 2 s bends the fall from 2 to 3 s.
    const AutomationCurvePoint points[] = {
        { 1.0, 0.0f, 0.0f }, { 2.0, 1.0f, 1.0f }, { 3.0, 0.0f, -1.0f }, { 4.0, 1.0f, 0.0f }
    };
    struct Row
    {
        double time;
        float expected;
    };
    // Halfway through the fall the value is 1 - 0.5^0.25, about 0.16, so most of the drop is
    // already over. Halfway through the last rise it is 0.5^4 = 0.0625, so most of the climb is
    // still to come.
    const Row rows[] = {
        { 0.0, 0.0f }, // before the first point: its value
        { 1.5, 0.5f }, // linear
        { 2.5, 1.0f - std::pow (0.5f, 0.25f) }, // shape 1 falls early
        { 3.5, std::pow (0.5f, 4.0f) }, // shape -1 rises late
        { 2.0, 1.0f },
        { 9.0, 1.0f }, // after the last point: its value
    };
    for (auto& row : rows)
        EXPECT_NEAR (getAutomationValueAt (points, std::size (points), row.time, 7.0f), row.expected, 1.0e-6f)
            << "at " << row.time;
    // With no points the fallback argument comes back unchanged; 7 is outside the curve's values,
    // so it can't be mistaken for one.
    EXPECT_EQ (getAutomationValueAt (points, 0, 1.0, 7.0f), 7.0f);
}

TEST_F (AutomationTest, PointsStayInTimeOrderThroughEdits)
{
    auto& param = *volumeOf (*getAudioTracks (*edit).getFirst()).volParam;
    auto& curve = param.getCurve();
    auto* um = edit->getUndoManagerPtr();
    EXPECT_FALSE (curve.getState().isValid());
    // addPoint returns the index where the point landed, not the count: adding 1 s after 2 s gives
    // 0 again, because the new point goes in front.
    EXPECT_EQ (curve.addPoint (2.0, 0.2f, 0.0f, um), 0);
    EXPECT_EQ (curve.addPoint (1.0, 0.1f, 0.0f, um), 0);
    EXPECT_EQ (curve.addPoint (3.0, 0.3f, 0.0f, um), 2);
    EXPECT_EQ (curve.addPoint (2.0, 0.25f, 0.0f, um), 2) << "after the point already at that time";
    // A negative time is pulled up to 0, so the point is kept and becomes the first.
    EXPECT_EQ (curve.addPoint (-4.0, 0.0f, 0.0f, um), 0);
    EXPECT_EQ (curve.getPointTime (0), 0.0);

    // 0:0.0  1:0.1  2:0.2  2:0.25  3:0.3
    EXPECT_EQ (curve.movePoint (1, 2.5, 0.15f, false, um), 3);
    // The moved point left index 1 and passed both points at 2 s, so the order is now 0, 2, 2,
    // 2.5, 3 and its index is 3. Callers must go on with the returned index, as the old one names
    // another point.
    EXPECT_EQ (curve.getPointTime (3), 2.5);
    EXPECT_EQ (curve.getPointValue (3), 0.15f);
    // With the flag set, points passed on the way are removed. Going from 2.5 back to 0.5 s drops
    // both at 2 s, leaving 0, 0.5 and 3; the earlier move with the flag off kept them.
    EXPECT_EQ (curve.movePoint (3, 0.5, 0.15f, true, um), 1) << "passing back over the points at 2 s";
    EXPECT_EQ (curve.getNumPoints(), 3);
    // An index past the end changes nothing and gives -1.
    EXPECT_EQ (curve.movePoint (7, 1.0, 0.0f, false, um), -1);

    std::vector<double> times;
    for (auto& p : curve.getPoints())
        times.push_back (p.time);
    EXPECT_EQ (times, (std::vector<double> { 0.0, 0.5, 3.0 }));

    curve.removePoint (1, um);
    EXPECT_EQ (curve.getNumPoints(), 2);
    curve.clear (um);
    EXPECT_EQ (curve.getNumPoints(), 0);
    EXPECT_EQ (curve.getValueAt (1.0, 0.42f), 0.42f);
}

TEST_F (AutomationTest, AVolumeCurvePlaysSampleBySample)
{
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, constantWav (0.5f, 48000), 0.0, 1.0);
    auto& volume = volumeOf (*track);
    volume.setVolumeDb (-6.0f); // what plays without the curve
    // The curve holds fader positions, not decibels, so the ramp is linear in position. The
    // expected level is therefore interpolated as a position first and only then converted, with
    // the clip's own 0.5 gain added in decibels.
    auto from = decibelsToVolumeFaderPosition (-30.0f), to = decibelsToVolumeFaderPosition (0.0f);
    volume.volParam->getCurve().addPoint (0.0, from, 0.0f, nullptr);
    volume.volParam->getCurve().addPoint (1.0, to, 0.0f, nullptr);

    auto out = play (48000);
    // The first block is left out of the comparison, and the step of 97 samples checks many places
    // inside blocks, where a value held for a whole block would show up as a stair.
    for (int i = blockSize; i < 48000; i += 97)
    {
        auto position = from + (to - from) * (float)i / 48000.0f;
        auto expectedDb = volumeFaderPositionToDB (position) + gainToDb (0.5f);
        ASSERT_NEAR (gainToDb (out.getSample (0, i)), expectedDb, 0.05f) << "sample " << i;
    }
    EXPECT_TRUE (volume.volParam->isAutomationActive());
    EXPECT_NEAR (volume.getVolumeDb(), 0.0f, 0.01f) << "the fader shows what plays";

    // The curve stays in place but is ignored: the output falls back to the -6 dB set before the
    // points were added, about -12 dB with the clip's gain.
    edit->getAutomationRecordManager().setReadingAutomation (false);
    out = play (48000);
    for (int i = blockSize; i < 48000; i += 997)
        ASSERT_NEAR (gainToDb (out.getSample (0, i)), -6.0f + gainToDb (0.5f), 0.01f) << "reading off, sample " << i;
    EXPECT_FALSE (volume.volParam->isAutomationActive());
    EXPECT_NEAR (volume.getVolumeDb(), -6.0f, 0.01f);

    // a cleared curve hands the fader back to its own value
    edit->getAutomationRecordManager().setReadingAutomation (true);
    // Reading is switched on again first, so that the missing points, not the switch, are what
    // returns the fader to -6 dB.
    volume.volParam->getCurve().clear (nullptr);
    out = play (4096);
    EXPECT_NEAR (gainToDb (out.getSample (0, 4000)), -6.0f + gainToDb (0.5f), 0.01f);
}

TEST_F (AutomationTest, PanCurveMovesTheSignalBetweenTheSides)
{
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, constantWav (0.5f), 0.0, 1.0);
    auto& pan = *volumeOf (*track).panParam;
    pan.getCurve().addPoint (0.0, -1.0f, 0.0f, nullptr);
    pan.getCurve().addPoint (0.5, 1.0f, 0.0f, nullptr);
    auto out = play (48000);
    EXPECT_NEAR (out.getSample (0, 2000), 0.5f, 0.01f); // hard left
    // The pan ramp takes 24000 samples, so at sample 2000 it stands at -1 + 2 * 2000 / 24000,
    // about -0.83, and a little signal already reaches the right.
    EXPECT_NEAR (out.getSample (1, 2000), 0.5f * getPanGains (-1.0f + 2.0f * 2000.0f / 24000.0f).right, 0.01f);
    EXPECT_NEAR (out.getSample (0, 40000), 0.0f, 1.0e-6f); // held right after the last point
    EXPECT_NEAR (out.getSample (1, 40000), 0.5f, 1.0e-6f);
}

//==============================================================================
/** Plays the edit through its transport, moving the fader during a pass: touches it at
    1 s, moves it at 2 s, lets go at 3 s and stops at 4 s. The curve had 0.3 from 0 to 10 s. */
class AutomationPassTest : public AutomationTest
{
protected:
    AudioTrack* track = nullptr;
    AutomatableParameter* param = nullptr;

    // Fetches the pointers anew each time, as they belong to the edit of the current set-up. The
    // undo history is cleared last so that a later undo meets only what the test did.
    void SetUp() override
    {
        AutomationTest::SetUp();
        track = getAudioTracks (*edit).getFirst();
        param = volumeOf (*track).volParam;
        param->setParameter (0.3f, juce::sendNotification);
        param->getCurve().addPoint (0.0, 0.3f, 0.0f, nullptr);
        param->getCurve().addPoint (10.0, 0.3f, 0.0f, nullptr);
        edit->getUndoManager().clearUndoHistory();
    }

    // Needs a transport that is already playing, since the context is used unchecked. It stops at
    // the first block boundary at or after the time, so gestures can land up to a block late and
    // the tests look well away from them. In a loop the time must lie inside the loop, or this
    // never returns.
    void playUntil (double seconds)
    {
        auto* context = edit->getTransport().getCurrentPlaybackContext();
        juce::AudioBuffer<float> block (2, blockSize);
        while (edit->getTransport().getPosition() < seconds)
            context->process (block, 0, blockSize);
    }

    void runPass (AutomationMode mode, bool writing)
    {
        track->setAutomationMode (mode);
        edit->getAutomationRecordManager().setWritingAutomation (writing);
        auto& transport = edit->getTransport();
        transport.setPosition (0.0);
        transport.play (false);
        playUntil (1.0);
        param->parameterChangeGestureBegin();
        param->setParameter (0.9f, juce::sendNotification);
        playUntil (2.0);
        param->setParameter (0.8f, juce::sendNotification);
        playUntil (3.0);
        param->parameterChangeGestureEnd();
        playUntil (4.0);
        transport.stop (false, false);
    }

    // The fallback of -1 is no value the tests write, so an emptied curve can't pass for a written
    // one.
    float at (double t) const { return param->getCurve().getValueAt (t, -1.0f); }
};

TEST_F (AutomationPassTest, EachModeWritesItsRangeOfGestures)
{
    struct Row
    {
        const char* name;
        AutomationMode mode;
        bool writing;
        // the curve at 0.5, 1.5, 2.5, 3.5 and 8 s after the pass
        std::array<float, 5> expected;
    };
    // Touch covers only the gesture, 1 to 3 s, while latch holds 0.8 on to the stop at 4 s. Write
    // also covers the time before the touch, but writes the 0.3 already there, so its row equals
    // latch's.
    const Row rows[] = {
        { "read", AutomationMode::read, true, { 0.3f, 0.3f, 0.3f, 0.3f, 0.3f } },
        { "touch", AutomationMode::touch, true, { 0.3f, 0.9f, 0.8f, 0.3f, 0.3f } },
        { "latch", AutomationMode::latch, true, { 0.3f, 0.9f, 0.8f, 0.8f, 0.3f } },
        { "write", AutomationMode::write, true, { 0.3f, 0.9f, 0.8f, 0.8f, 0.3f } },
        { "touch with writing off", AutomationMode::touch, false, { 0.3f, 0.3f, 0.3f, 0.3f, 0.3f } },
    };
    for (auto& row : rows)
    {
        // The framework has already run SetUp once, so each turn tears down first; the last SetUp
        // is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        SCOPED_TRACE (row.name);
        runPass (row.mode, row.writing);
        const double times[] = { 0.5, 1.5, 2.5, 3.5, 8.0 };
        for (size_t i = 0; i < std::size (times); ++i)
            EXPECT_NEAR (at (times[i]), row.expected[i], 1.0e-6f) << "at " << times[i] << " s";
        EXPECT_FALSE (param->beingWritten.load());
    }
}

TEST_F (AutomationPassTest, WriteModeReplacesTheCurveFromPlayStartAndUndoesAsOneStep)
{
    param->getCurve().addPoint (0.5, 0.1f, 0.0f, nullptr); // a dip the pass writes over
    param->getCurve().addPoint (4.5, 0.6f, 0.0f, nullptr); // after the stop: kept
    edit->getUndoManager().clearUndoHistory();
    auto before = param->getCurve().getPoints();

    runPass (AutomationMode::write, true);
    // The dip to 0.1 is gone although the fader was first touched at 1 s, which sets write mode
    // apart from latch.
    EXPECT_NEAR (at (0.5), 0.3f, 1.0e-6f);
    EXPECT_NEAR (at (4.5), 0.6f, 1.0e-6f);
    EXPECT_NEAR (at (2.5), 0.8f, 1.0e-6f);

    ASSERT_TRUE (edit->getUndoManager().canUndo());
    // One undo has to bring back every point, the dip included, with exactly equal times and
    // values.
    edit->getUndoManager().undo();
    auto after = param->getCurve().getPoints();
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ (after[i].time, before[i].time);
        EXPECT_EQ (after[i].value, before[i].value);
    }
}

TEST_F (AutomationPassTest, WhileWritingTheControlWinsOverTheCurve)
{
    track->setAutomationMode (AutomationMode::touch);
    edit->getAutomationRecordManager().setWritingAutomation (true);
    edit->getTransport().play (false);
    playUntil (0.5);
    EXPECT_NEAR (param->getCurrentValue(), 0.3f, 1.0e-6f);
    param->parameterChangeGestureBegin();
    param->setParameter (0.7f, juce::sendNotification);
    playUntil (1.0);
    // The curve still says 0.3 here, so 0.7 can only come from the held control.
    EXPECT_NEAR (param->getCurrentValue(), 0.7f, 1.0e-6f);
    param->parameterChangeGestureEnd();
    playUntil (1.5);
    EXPECT_NEAR (param->getCurrentValue(), 0.3f, 1.0e-6f) << "after letting go the curve plays again";
    edit->getTransport().stop (false, false);
}

TEST_F (AutomationPassTest, ALoopWrapWritesEachTurnAndTheLaterTurnWins)
{
    auto& transport = edit->getTransport();
    transport.setLoopRange ({ 0.0, 2.0 });
    transport.setLooping (true);
    track->setAutomationMode (AutomationMode::latch);
    edit->getAutomationRecordManager().setWritingAutomation (true);
    transport.setPosition (0.0);
    transport.play (false);

    playUntil (0.5);
    param->parameterChangeGestureBegin();
    param->setParameter (0.9f, juce::sendNotification);
    // on through the loop's end into the second turn
    auto* context = transport.getCurrentPlaybackContext();
    juce::AudioBuffer<float> block (2, blockSize);
    // Runs until a block leaves the position lower than before it, which is the wrap. Without
    // this, playUntil (1.0) would end in the first turn.
    for (auto last = transport.getPosition(); transport.getPosition() >= last;)
    {
        last = transport.getPosition();
        context->process (block, 0, blockSize);
    }
    playUntil (1.0);
    param->setParameter (0.6f, juce::sendNotification);
    playUntil (1.5);
    param->parameterChangeGestureEnd();
    transport.stop (false, false);

    // The first turn wrote 0.9 from 0.5 s to the loop's end. The second wrote 0.9 from 0 to 1 s
    // and 0.6 from there to the stop at 1.5 s, replacing the first wherever they overlap.
    EXPECT_NEAR (at (0.25), 0.9f, 1.0e-6f) << "the second turn latched the held value from the loop start";
    EXPECT_NEAR (at (1.25), 0.6f, 1.0e-6f);
    EXPECT_NEAR (at (1.75), 0.9f, 1.0e-6f) << "the first turn, up to the loop's end";
    EXPECT_NEAR (at (5.0), 0.3f, 1.0e-6f) << "past the loop the curve is as it was";
}

TEST_F (AutomationTest, ReadingCurvesAllocatesNothingOnTheAudioThread)
{
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, constantWav (0.5f), 0.0, 1.0);
    auto& volume = volumeOf (*track);
    volume.volParam->getCurve().addPoint (0.0, 0.2f, 0.5f, nullptr);
    volume.volParam->getCurve().addPoint (0.02, 0.9f, 0.0f, nullptr);
    volume.panParam->getCurve().addPoint (0.01, -0.5f, 0.0f, nullptr);
    EditPlaybackContext context (*edit, rate, blockSize);
    context.setLoopRange (0.0, 0.03);
    context.setLooping (true);
    context.play();
    juce::AudioBuffer<float> block (2, blockSize);
    // One block is processed before counting starts, so work done only on the first block isn't
    // counted.
    context.process (block, 0, blockSize);
    for (int round = 0; round < 3; ++round)
    {
        // The edit and the rebuild may allocate and so come before the counter exists.
        volume.volParam->getCurve().addPoint (0.015, 0.1f * (float)round, 0.0f, nullptr);
        context.rebuildNow();
        {
            nq::test::AllocationCounter counter;
            for (int i = 0; i < 12; ++i) // curves, loop wraps and a plan swap
                context.process (block, 0, blockSize);
            EXPECT_EQ (counter.count(), 0u) << "round " << round;
        }
        // Old plans are released outside the counted scope, after the processing calls that
        // replaced them.
        context.releaseRetiredPlans();
    }
}
} // namespace
} // namespace nq::te
