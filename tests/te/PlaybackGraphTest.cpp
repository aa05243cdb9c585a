/*
 * Renders small edits and compares single output samples with values worked out by hand. Sources
 * are picked so that a sample explains itself: a constant shows the gain applied, a ramp shows
 * which source sample was read. Where only the sound matters the fixture's play renders it; tests
 * about rebuilds, allocations, reused buffers, looping or meters drive a playback context of their
 * own. The buffer pool and the volume law are tested without an edit.
 */
#include "PlaybackTestSupport.h"

#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/MasterTrack.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/VolumeLaw.h"

#include "nq/test/AllocationCounter.h"

#include <limits>

namespace nq::te
{
namespace
{
using PlaybackGraphTest = test::PlaybackTest;

constexpr float halfDb = -6.0206f; // a gain of 0.5

TEST_F (PlaybackGraphTest, ClipsTracksAndTheMasterShapeTheSound)
{
    // Two tracks: A plays 0.5 and B 0.25 from 0.1 s to 0.2 s. Probes are (time, expected left, right).
    struct Probe
    {
        double time;
        float left, right;
    };
    struct Row
    {
        const char* name;
        std::function<void (test::PlaybackTest&, AudioTrack& a, AudioTrack& b, WaveAudioClip& ca, WaveAudioClip& cb)>
            setUp;
        std::vector<Probe> probes;
    };
    // Puts the track inside a new folder and returns the folder, so a row can solo or mute the
    // parent and see the effect on the track within.
    auto folderAround = [] (AudioTrack& t)
    {
        auto* folder = t.edit.insertNewFolderTrack (TrackInsertPoint (nullptr, nullptr), nullptr, false);
        t.edit.moveTrack (t, TrackInsertPoint (folder, nullptr));
        return folder;
    };
    // With both tracks sounding, A's 0.5 and B's 0.25 add to 0.75. An expected 0.25 therefore
    // means A is silent or B plays alone, and 0.5 means A alone or, with A at half gain, 0.25 +
    // 0.25.
    const std::vector<Row> rows = {
        { "plain mix",
          [] (auto&, auto&, auto&, auto&, auto&) {},
          { { 0.05, 0.0f, 0.0f }, { 0.15, 0.75f, 0.75f }, { 0.25, 0.0f, 0.0f } } },
        { "clip gain", [] (auto&, auto&, auto&, auto& ca, auto&) { ca.setGainDB (halfDb); }, { { 0.15, 0.5f, 0.5f } } },
        { "clip mute", [] (auto&, auto&, auto&, auto& ca, auto&) { ca.setMuted (true); }, { { 0.15, 0.25f, 0.25f } } },
        { "fade in and out",
          [] (auto&, auto&, auto& b, auto& ca, auto&)
          {
              // B is muted so that A's fades are read directly. At 0.11 s the 0.04 s fade in is a
              // quarter done: 0.5 * 0.25 = 0.125. The fade out starts at 0.18 s, so at 0.19 s it
              // is halfway: 0.25.
              b.setMute (true);
              ca.setFadeIn (0.04);
              ca.setFadeOut (0.02);
          },
          { { 0.11, 0.125f, 0.125f }, { 0.15, 0.5f, 0.5f }, { 0.19, 0.25f, 0.25f } } },
        { "track mute", [] (auto&, auto& a, auto&, auto&, auto&) { a.setMute (true); }, { { 0.15, 0.25f, 0.25f } } },
        { "solo", [] (auto&, auto&, auto& b, auto&, auto&) { b.setSolo (true); }, { { 0.15, 0.25f, 0.25f } } },
        { "solo of a folder",
          [folderAround] (auto&, auto& a, auto&, auto&, auto&) { folderAround (a)->setSolo (true); },
          { { 0.15, 0.5f, 0.5f } } },
        { "mute of a folder",
          [folderAround] (auto&, auto& a, auto&, auto&, auto&) { folderAround (a)->setMute (true); },
          { { 0.15, 0.25f, 0.25f } } },
        { "fader",
          [] (auto&, auto& a, auto&, auto&, auto&) { test::PlaybackTest::volumeOf (a).setVolumeDb (halfDb); },
          { { 0.15, 0.5f, 0.5f } } },
        { "pan right",
          [] (auto&, auto& a, auto& b, auto&, auto&)
          {
              // Panning leaves the near side at full level and does not raise it: hard right keeps
              // 0.5 on the right and silences the left.
              b.setMute (true);
              test::PlaybackTest::volumeOf (a).setPan (1.0f);
          },
          { { 0.15, 0.0f, 0.5f } } },
        { "pan half left",
          [] (auto&, auto& a, auto& b, auto&, auto&)
          {
              b.setMute (true);
              // Only the far side is turned down, by the cosine of the pan amount times a quarter
              // turn: for 0.5 that is cos (45 degrees), about 0.707, so the right plays about
              // 0.354.
              test::PlaybackTest::volumeOf (a).setPan (-0.5f);
          },
          { { 0.15, 0.5f, 0.5f * std::cos (0.25f * juce::MathConstants<float>::pi) } } },
        { "master volume",
          [] (auto&, auto& a, auto&, auto&, auto&)
          { test::PlaybackTest::volumeOf (*a.edit.getMasterTrack()).setVolumeDb (halfDb); },
          { { 0.15, 0.375f, 0.375f } } },
        { "group with its fader",
          [] (auto&, auto& a, auto& b, auto&, auto& cb)
          {
              // B's own clip is muted, so what is heard is A passing through B's fader: 0.5 * 0.5
              // = 0.25. A route that went around the fader would give 0.5.
              cb.setMuted (true);
              a.getOutput().setOutputToTrack (&b);
              test::PlaybackTest::volumeOf (b).setVolumeDb (halfDb);
          },
          { { 0.15, 0.25f, 0.25f } } },
        { "solo keeps the group it feeds",
          [] (auto&, auto& a, auto& b, auto&, auto&)
          {
              a.getOutput().setOutputToTrack (&b);
              // Solo on A must not silence B, or A would have no way to the master. B then plays
              // its own clip as well, hence 0.75 and not 0.5.
              a.setSolo (true);
          },
          { { 0.15, 0.75f, 0.75f } } },
        { "a muted group silences its sources",
          [] (auto&, auto& a, auto& b, auto&, auto&)
          {
              a.getOutput().setOutputToTrack (&b);
              b.setMute (true);
          },
          { { 0.15, 0.0f, 0.0f } } },
        { "a routing loop plays the rest",
          [] (auto&, auto& a, auto& b, auto&, auto&)
          {
              a.getOutput().setOutputToTrack (&b);
              b.getOutput().setOutputToTrack (&a);
          },
          // the route closing the loop (B into A) is left out: B plays to the master
          { { 0.15, 0.75f, 0.75f } } },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Each row starts from a new edit, so mutes, routes and folders of the row before cannot
        // leak into it.
        edit = createEmptyEdit (*engine, folder.getChildFile ("Song.tracktionedit"));
        edit->ensureNumberOfAudioTracks (2);
        auto tracks = getAudioTracks (*edit);
        auto& a = *tracks[0];
        auto& b = *tracks[1];
        auto* ca = addClip (a, constantWav (0.5f), 0.1, 0.2);
        auto* cb = addClip (b, constantWav (0.25f), 0.1, 0.2);
        // Checked before the row's set-up, which gets both clips as references.
        ASSERT_NE (ca, nullptr);
        ASSERT_NE (cb, nullptr);
        row.setUp (*this, a, b, *ca, *cb);

        auto out = play ((int)(0.3 * rate));
        for (auto& p : row.probes)
        {
            auto i = (int)(p.time * rate);
            EXPECT_NEAR (out.getSample (0, i), p.left, 1.0e-5f) << "left at " << p.time;
            EXPECT_NEAR (out.getSample (1, i), p.right, 1.0e-5f) << "right at " << p.time;
        }
    }
}

TEST_F (PlaybackGraphTest, ClipOffsetReverseAndRateConversion)
{
    auto* track = getAudioTracks (*edit).getFirst();
    // sample i of the source holds i / 48000: a ramp that tells which source sample plays
    auto ramp = writeWav ("ramp.wav", 48000, [] (int i) { return (float)i / 48000.0f; });

    // The last argument is the offset into the source: the clip starts at output sample 24000 with
    // source sample 12000, which holds 0.25. Its end is exclusive, so 35999 is the last sample
    // that plays and 36000 is silent.
    auto* clip = addClip (*track, ramp, 0.5, 0.75, 0.25);
    auto out = play ((int)rate);
    EXPECT_FLOAT_EQ (out.getSample (0, 24000), 0.25f); // clip start plays the offset
    EXPECT_FLOAT_EQ (out.getSample (0, 24000 + 100), 0.25f + 100.0f / 48000.0f);
    EXPECT_EQ (out.getSample (0, 23999), 0.0f);
    EXPECT_EQ (out.getSample (0, 36000), 0.0f); // the clip has ended

    clip->setIsReversed (true);
    out = play ((int)rate);
    // reversed, the offset counts from the file's end: 0.25 s in is source sample 35999
    EXPECT_NEAR (out.getSample (0, 24000), 35999.0f / 48000.0f, 1.0e-6f);
    // Ten samples later in the output is ten samples earlier in the source: 35999 - 10 = 35989.
    EXPECT_NEAR (out.getSample (0, 24010), 35989.0f / 48000.0f, 1.0e-6f);

    // A 24 kHz source resampled: a 1 kHz sine plays at 1 kHz at the output rate.
    auto sine = writeWav (
        "sine24k.wav", 24000,
        [] (int i) { return 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float)i / 24000.0f); },
        1, 24000.0);
    // The ramp clip has to go first, or it would be mixed into the sine that is measured.
    clip->removeFromParent();
    addClip (*track, sine, 0.0, 1.0);
    out = play ((int)rate);
    double worst = 0.0;
    // The first and last 1000 samples are left out, so the clip's edges do not count. The
    // reference sine is in phase with the source, so this also catches a delay: one output sample
    // late would be off by up to about 0.065, far above the limit.
    for (int i = 1000; i < 47000; ++i)
        worst = std::max (worst, std::abs ((double)out.getSample (0, i) -
                                           0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate)));
    EXPECT_LT (worst, 2.0e-3);
}

TEST_F (PlaybackGraphTest, AClipPlayedOnPastItsFilesEndIsSilentThereToTheSample)
{
    auto* track = getAudioTracks (*edit).getFirst();
    // 0.25 s whose sample i holds i + 1, so that every sample of the source is heard as not zero
    auto ramp = writeWav ("short.wav", 12000, [] (int i) { return (float)(i + 1); });
    // from 0.5 s to 1.5 s, 0.1 s into the file: source samples 4800 to 11999 play from 24000 to 31199
    addClip (*track, ramp, 0.5, 1.5, 0.1);
    // The clip ends at output sample 72000, so 80000 samples cover the silence after the file's
    // end, the clip's end and some time beyond.
    auto out = play (80000);
    for (int i = 0; i < 80000; ++i)
    {
        // The file has 12000 - 4800 = 7200 samples left to play, so sound stops at 24000 + 7200 =
        // 31200. The first value heard is 4801 and the last 12000; a repeated or missing sample at
        // either end would show.
        const float expected = i >= 24000 && i < 31200 ? (float)(4800 + (i - 24000) + 1) : 0.0f;
        ASSERT_EQ (out.getSample (0, i), expected) << "at output sample " << i;
    }
}

TEST_F (PlaybackGraphTest, LoopWrapsOnTheExactSample)
{
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, writeWav ("ramp.wav", 48000, [] (int i) { return (float)i; }), 0.0, 1.0);
    EditPlaybackContext context (*edit, rate, blockSize);
    context.setLoopRange (0.1, 0.2); // samples 4800 to 9600: not a multiple of the block
    context.setLooping (true);
    context.setPosition (0.15);
    context.play();
    auto out = run (context, 10000);
    // from 7200 up to 9599, then back to 4800 and on
    for (int i = 0; i < 10000; ++i)
    {
        auto played = 7200 + i;
        // The first wrap comes at output sample 2400 and the next one loop length later, at 7200.
        // The remainder covers both: the last output sample, 9999, gives 4800 + 7599 % 4800 =
        // 7599.
        if (played >= 9600)
            played = 4800 + (played - 9600) % 4800;
        ASSERT_EQ (out.getSample (0, i), (float)played) << "at output sample " << i;
    }
}

TEST_F (PlaybackGraphTest, EditsAreGatheredIntoOneRebuildKeepingThePlugins)
{
    auto* track = getAudioTracks (*edit).getFirst();
    EditPlaybackContext context (*edit, rate, blockSize);
    auto& volume = volumeOf (*track);
    // Read after the constructor, so a plan built there does not count as one caused by the edits
    // below.
    auto built = context.getNumRebuilds();

    addClip (*track, constantWav (0.5f), 0.0, 0.5);
    track->setName ("Renamed");
    edit->ensureNumberOfAudioTracks (3);
    context.rebuildIfNeeded();
    EXPECT_EQ (context.getNumRebuilds(), built + 1);
    EXPECT_EQ (&volumeOf (*track), &volume); // the same instance runs on

    // a fader move needs no new plan, yet is heard
    volume.setVolumeDb (halfDb);
    context.rebuildIfNeeded();
    EXPECT_EQ (context.getNumRebuilds(), built + 1);
    context.play();
    auto out = run (context, 2048);
    // The clip's 0.5 times the fader's 0.5: the new fader value is heard though the plan was built
    // before the move.
    EXPECT_NEAR (out.getSample (0, 2000), 0.25f, 1.0e-6f);
}

TEST_F (PlaybackGraphTest, TheAudioPathAllocatesNothing)
{
    auto* track = getAudioTracks (*edit).getFirst();
    edit->ensureNumberOfAudioTracks (3);
    addClip (*track, constantWav (0.5f), 0.0, 1.0);
    EditPlaybackContext context (*edit, rate, blockSize);
    context.setLoopRange (0.0, 0.01);
    context.setLooping (true);
    context.play();
    LevelMeasurer::Client client;
    // The client is a local while the meter belongs to the track and outlives it, so it has to be
    // removed before the test ends. The checks in between are EXPECTs, which do not return early
    // past that removal.
    meterOf (*track).measurer.addClient (client);

    juce::AudioBuffer<float> block (2, blockSize);
    context.process (block, 0, blockSize); // the first plan is picked up
    for (int round = 0; round < 5; ++round)
    {
        volumeOf (*track).setPan (0.2f * (float)round);
        track->setName ("Track " + juce::String (round));
        // Building the plan stays outside the counted scope; only the swap to it, done by process,
        // has to do without allocating.
        context.rebuildNow(); // a new plan waits for the audio thread
        {
            nq::test::AllocationCounter counter;
            for (int i = 0; i < 8; ++i) // plays, wraps the loop, swaps the plan
                context.process (block, 0, blockSize);
            (void)client.getAndClearAudioLevel (0);
            EXPECT_EQ (counter.count(), 0u) << "round " << round;
        }
        // Replaced plans are let go here, outside the counted scope, and not by the process call
        // that swapped them out.
        context.releaseRetiredPlans();
    }
    meterOf (*track).measurer.removeClient (client);
}

TEST_F (PlaybackGraphTest, RebuildsReuseTheWorkBuffersOfThePlansTheyReplace)
{
    edit->ensureNumberOfAudioTracks (4);
    auto tracks = getAudioTracks (*edit);
    addClip (*tracks[0], constantWav (0.5f), 0.0, 1.0);
    EditPlaybackContext context (*edit, rate, blockSize);
    context.play();
    juce::AudioBuffer<float> block (2, blockSize);
    context.process (block, 0, blockSize); // the first plan is picked up
    auto made = context.getBufferPool().getNumMade();
    ASSERT_GT (made, 0);

    for (int round = 0; round < 12; ++round)
    {
        tracks[1]->setName ("Track " + juce::String (round));
        context.rebuildNow();
        // Every third round builds twice with no process call in between, so buffers of a plan
        // that was replaced before it played have to be reused too.
        if (round % 3 == 0)
            context.rebuildNow(); // the first of the two is never picked up
        for (int i = 0; i < 2; ++i)
            context.process (block, 0, blockSize);
        // Has to come before the next round's rebuild, so that the buffers of the replaced plan
        // are there to be taken again and the count stays level.
        context.releaseRetiredPlans();
        // Old contents left in a reused buffer would change this level. Playback moves on by 1 +
        // 12 * 2 = 25 blocks over the loop, which must stay within the 1 s clip for 0.5 to hold;
        // more rounds may need a longer clip.
        EXPECT_NEAR (block.getSample (0, blockSize - 1), 0.5f, 1.0e-6f) << "round " << round;
        EXPECT_EQ (context.getBufferPool().getNumMade(), made) << "round " << round;
    }

    // more tracks need more buffers, made once
    edit->ensureNumberOfAudioTracks (6);
    context.rebuildNow();
    auto grown = context.getBufferPool().getNumMade();
    EXPECT_GT (grown, made);
    for (int round = 0; round < 3; ++round)
    {
        tracks[1]->setName ("Again " + juce::String (round));
        context.rebuildNow();
        context.process (block, 0, blockSize);
        context.releaseRetiredPlans();
    }
    EXPECT_EQ (context.getBufferPool().getNumMade(), grown);
}

TEST (PlanBufferPool, ATakenBufferIsSilentAndSizedWhateverItHeldBefore)
{
    PlanBufferPool pool;
    auto audio = pool.takeAudio (256);
    auto midi = pool.takeMidi (4096);
    pool.planBuilt (0);
    EXPECT_EQ (pool.getNumMade(), 9); // three sets of one of each and a track list

    for (int size : { 256, 512, 64 })
    {
        // Each buffer goes back with a size and contents the next taker must not see. For 512 it
        // is returned with 64 samples and must grow; for 64 it is returned with 256 and must
        // shrink. Sample index 10 exists in every size used.
        audio.setSize (2, size == 512 ? 64 : 256);
        audio.setSample (1, 10, 1.0f);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 3);
        pool.giveBack (std::move (audio));
        pool.giveBack (std::move (midi));
        // The moved-from variables are assigned again before they are read, so the checks below
        // see only what the pool handed out.
        audio = pool.takeAudio (size);
        midi = pool.takeMidi (4096);
        EXPECT_EQ (audio.getNumChannels(), 2);
        EXPECT_EQ (audio.getNumSamples(), size);
        EXPECT_EQ (audio.getMagnitude (0, size), 0.0f) << size;
        EXPECT_TRUE (midi.isEmpty());
    }
}

TEST_F (PlaybackGraphTest, MetersKeepAPeakPerClient)
{
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, constantWav (1.0f), 0.0, 0.5);
    EditPlaybackContext context (*edit, rate, blockSize);
    auto& meter = meterOf (*track);
    LevelMeasurer::Client first, second;
    meter.measurer.addClient (first);
    meter.measurer.addClient (second);

    run (context, 1024); // stopped: silence
    EXPECT_FLOAT_EQ (first.getAndClearAudioLevel (0).dB, -100.0f);

    context.play();
    run (context, 1024);
    EXPECT_NEAR (first.getAndClearAudioLevel (0).dB, 0.0f, 1.0e-4f);
    EXPECT_NEAR (first.getAndClearAudioLevel (0).dB, -100.0f, 1.0e-4f) << "a read clears the peak";
    // This client has not been read until now, so it has kept the peak through both reads of the
    // first one: reading clears only the reader's own copy.
    EXPECT_NEAR (second.getAndClearAudioLevel (1).dB, 0.0f, 1.0e-4f) << "the other client still has it";
    EXPECT_EQ (second.getNumChannelsUsed(), 2);
    meter.measurer.removeClient (first);
    meter.measurer.removeClient (second);
}

TEST (VolumeLaw, FaderPositionsAndDecibelsRoundTrip)
{
    EXPECT_EQ (decibelsToVolumeFaderPosition (-100.0f), 0.0f);
    EXPECT_EQ (decibelsToVolumeFaderPosition (-200.0f), 0.0f);
    EXPECT_FLOAT_EQ (decibelsToVolumeFaderPosition (6.0f), 1.0f);
    // The bottom of the fader is true silence, a gain of exactly 0, and not the small gain that
    // -100 dB would work out to.
    EXPECT_EQ (dbToGain (volumeFaderPositionToDB (0.0f)), 0.0f);
    // Starts above -100 dB because everything from there down shares position 0 and cannot be
    // turned back. Steps of 0.25 are exact in a float, so the loop does reach 6.0.
    for (float dB = -99.0f; dB <= 6.0f; dB += 0.25f)
        EXPECT_NEAR (volumeFaderPositionToDB (decibelsToVolumeFaderPosition (dB)), dB, 0.01f) << dB;
    // A value that is not a number ends at the silent end of the fader and is not passed on.
    EXPECT_EQ (decibelsToVolumeFaderPosition (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}
} // namespace
} // namespace nq::te

namespace nq::te
{
namespace
{
TEST_F (PlaybackGraphTest, TheClickSoundsOnEveryBeatWithTheBarAccented)
{
    // 120 bpm in 4/4 at 48 kHz: a beat every 24000 samples, bars at 0 and 96000
    edit->setClickTrackEnabled (true);
    auto out = play (100000);

    std::vector<int> onsets;
    std::vector<float> peaks;
    // A click starts where a non-zero sample follows a zero one. The click's own wave may touch
    // zero again, so a start within 4000 samples of the last is ignored; beats are 24000 apart, so
    // none is lost.
    for (int i = 0; i < out.getNumSamples(); ++i)
        if (out.getSample (0, i) != 0.0f && (i == 0 || out.getSample (0, i - 1) == 0.0f) &&
            (onsets.empty() || i - onsets.back() > 4000))
        {
            onsets.push_back (i);
            // The last click starts at 96000, so its 2000 samples end at 98000, inside the 100000
            // rendered. A shorter render would read past the buffer.
            peaks.push_back (out.getMagnitude (0, i, 2000));
        }
    EXPECT_EQ (onsets, (std::vector<int> { 0, 24000, 48000, 72000, 96000 }));
    // Fatal, because the lines below index up to peaks[4].
    ASSERT_EQ (peaks.size(), 5u);
    EXPECT_GT (peaks[0], peaks[1] * 1.2f);
    EXPECT_GT (peaks[4], peaks[3] * 1.2f);
    EXPECT_EQ (peaks[1], peaks[2]);

    edit->setClickTrackEnabled (false);
    // 30000 samples span the beats at 0 and 24000, so a click still sounding would be caught.
    EXPECT_EQ (play (30000).getMagnitude (0, 0, 30000), 0.0f);
}
} // namespace
} // namespace nq::te
