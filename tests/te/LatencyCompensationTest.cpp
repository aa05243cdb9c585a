/*
 * Checks that sounds stay aligned to the sample where they are mixed, though a plugin delays one
 * of the paths. Most cases put an impulse at sample 1000 on two tracks: aligned paths add up to
 * one taller peak at 1000, while a path left late would show as a second impulse. The same is
 * checked for an offline render, and a last test checks that automation ahead of a delay is read
 * at the time of the audio the fader is processing.
 */
#include "TestPlugins.h"

#include "nq/te/model/AuxSendPlugin.h"
#include "nq/te/model/MasterTrack.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TrackOutput.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/VolumeLaw.h"

namespace nq::te
{
namespace
{
using LatencyCompensationTest = test::PluginGraphTest;
using test::DelayingPlugin;

TEST_F (LatencyCompensationTest, ALatentPluginStaysInTimeWithAPlainTrackWhereverItsSoundMeetsOthers)
{
    struct Tracks
    {
        AudioTrack *delayed, *plain, *group;
    };
    struct Row
    {
        const char* name;
        std::function<void (Tracks&)> setUp;
        float expectedPeak;
    };
    // The expected peak is the number of unit impulses that meet: 2 for the two tracks, and 3
    // where a send adds another copy of the first track's impulse through the return.
    const std::vector<Row> rows = {
        { "directly at the master", [] (Tracks& t) { addDelay (*t.delayed); }, 2.0f },
        { "on a track playing into a group",
          [] (Tracks& t)
          {
              addDelay (*t.delayed);
              t.delayed->getOutput().setOutputToTrack (t.group);
          },
          2.0f },
        { "on the group, its other input played direct",
          [] (Tracks& t)
          {
              addDelay (*t.group);
              t.delayed->getOutput().setOutputToTrack (t.group);
          },
          2.0f },
        { "on the master", [] (Tracks& t) { addDelay (*t.delayed->edit.getMasterTrack()); }, 2.0f },
        { "on a return, beside the dry signal",
          [] (Tracks& t)
          {
              auto ret = t.group->getPluginList().insertPlugin (AuxReturnPlugin::create(), 0);
              dynamic_cast<AuxReturnPlugin&> (*t.group->edit.getPluginCache().getPluginFor (ret)).setBusNumber (0);
              // Index 1 puts the delay behind the return at index 0, so the sent copy passes
              // through it while the dry signal does not.
              addDelay (*t.group, 1);
              auto send = t.delayed->getPluginList().insertPlugin (AuxSendPlugin::create(), -1);
              dynamic_cast<AuxSendPlugin&> (*t.delayed->edit.getPluginCache().getPluginFor (send)).setBusNumber (0);
          },
          3.0f },
        { "ahead of a send, the return plain",
          [] (Tracks& t)
          {
              auto ret = t.group->getPluginList().insertPlugin (AuxReturnPlugin::create(), 0);
              dynamic_cast<AuxReturnPlugin&> (*t.group->edit.getPluginCache().getPluginFor (ret)).setBusNumber (0);
              // The delay comes before the appended send, so the dry signal and the sent copy are
              // both late, and the plain track has to wait for them.
              addDelay (*t.delayed, 0);
              auto send = t.delayed->getPluginList().insertPlugin (AuxSendPlugin::create(), -1);
              dynamic_cast<AuxSendPlugin&> (*t.delayed->edit.getPluginCache().getPluginFor (send)).setBusNumber (0);
          },
          3.0f },
    };

    for (auto& row : rows)
    {
        // Each row needs a fresh edit, or the plugins and routing of the row before would still be
        // there. The first TearDown ends the setup made by GoogleTest, and its own TearDown ends
        // the last row's.
        TearDown();
        SetUp();
        SCOPED_TRACE (row.name);
        edit->ensureNumberOfAudioTracks (3);
        auto all = getAudioTracks (*edit);
        Tracks t { all[0], all[1], all[2] };
        addImpulse (*t.delayed, 1000);
        addImpulse (*t.plain, 1000);
        row.setUp (t);

        auto out = play (4096);
        // Position and height are both needed: the single index rules out a late copy, and the
        // height shows that no copy is lost.
        EXPECT_EQ (impulsesIn (out), std::vector<int> { 1000 });
        EXPECT_NEAR (out.getSample (0, 1000), row.expectedPeak, 1.0e-4f);
    }
}

TEST_F (LatencyCompensationTest, ARenderLinesUpTheLatencyAPluginHasOffline)
{
    edit->ensureNumberOfAudioTracks (2);
    auto tracks = getAudioTracks (*edit);
    addImpulse (*tracks[0], 1000);
    addImpulse (*tracks[1], 1000);
    addTestPlugin (*tracks[0], test::OfflineDelayingPlugin::xmlTypeName, 0);
    const auto out = renderToBuffer (0.0, 4096 / rate);
    // The render may be longer than asked for, but sample 1000 must exist before it is read below.
    ASSERT_GE (out.getNumSamples(), 4096);
    EXPECT_EQ (impulsesIn (out), std::vector<int> { 1000 });
    EXPECT_NEAR (out.getSample (0, 1000), 2.0f, 1.0e-4f);
}

TEST_F (LatencyCompensationTest, AutomationIsReadAtTheTimeThePluginHears)
{
    // the delay sits after the fader: the fader hears the clip 100 samples ahead of the play head
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, constantWav (1.0f), 0.0, 1.0);
    auto& volume = volumeOf (*track);
    addDelay (*track, -1);
    auto& curve = volume.volParam->getCurve();
    // a step the fader reaches one block earlier than it would if it read the play head's time
    auto step = 23850.0 / rate;
    curve.addPoint (step, 0.0f, 0.0f, nullptr); // silent up to the step...
    // 1.0e-9 s is far less than one sample, so the two points act as a vertical step and not as a
    // slope.
    curve.addPoint (step + 1.0e-9, decibelsToVolumeFaderPosition (0.0f), 0.0f, nullptr); // ...then unity
    auto out = play (48000);
    EXPECT_EQ (out.getSample (0, 23600), 0.0f);
    EXPECT_GT (out.getSample (0, 23900), 0.9f) << "the fader's ramp into the step ends near it";
    EXPECT_NEAR (out.getSample (0, 30000), 1.0f, 1.0e-6f);
}
} // namespace
} // namespace nq::te
