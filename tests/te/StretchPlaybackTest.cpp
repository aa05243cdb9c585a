/*
 * Plays small generated WAV files as time-stretched clips in an edit and measures the sound that
 * comes out. Sine sources are judged by level and zero-crossing frequency, click sources by the
 * times of their onsets. Stretched audio is prepared by a background worker, so a test that drives
 * its own EditPlaybackContext calls waitForStretchedClips before it expects the new sound. Tests
 * that compare buffers or count allocations also check that something was audible, because silence
 * would pass them too. The table tests create a new edit for each row, so no clip or tempo carries
 * over to the next one.
 */
#include "PlaybackTestSupport.h"

#include "nq/test/BurstOnsets.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/playback/ClipAudioCache.h"
#include "nq/te/render/Renderer.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/test/AllocationCounter.h"

#include <cmath>

#include <sys/stat.h>

namespace nq::te
{
namespace
{
class StretchPlaybackTest : public test::PlaybackTest
{
protected:
    // The peak of 0.5 gives an RMS of about 0.35, which leaves room above the 0.25 that the level
    // checks ask for.
    juce::File sineWav (double seconds, double hz = 440.0)
    {
        return writeWav ("sine.wav", (int)(seconds * rate),
                         [hz] (int i)
                         { return 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * hz * i / rate); });
    }

    /** Short decaying 2 kHz bursts starting at the given seconds. */
    juce::File clickWav (const juce::String& name, double seconds, std::vector<double> clicks)
    {
        return writeWav (name, (int)(seconds * rate),
                         [clicks] (int i)
                         {
                             // The first click in the list whose 480-sample window holds i
                             // supplies the sample. Bursts are not summed, so clicks should lie
                             // further apart than that window.
                             for (auto c : clicks)
                             {
                                 auto k = i - (int)std::llround (c * rate);
                                 // By k = 480 the envelope has fallen to exp(-4), about 0.018 of
                                 // its start, so the cut to zero is small.
                                 if (k >= 0 && k < 480)
                                     return 0.8f * (float)std::exp (-k / 120.0) *
                                            (float)std::sin (juce::MathConstants<double>::twoPi * 2000.0 * k / rate);
                             }
                             return 0.0f;
                         });
    }

    // Uses the edit that is current at the time of the call, so a test that replaces edit must do
    // so first. The mode set here is only a start; a caller may set another one afterwards.
    WaveAudioClip* stretchedClip (const juce::File& file, double start, double end)
    {
        auto* clip = addClip (*getAudioTracks (*edit).getFirst(), file, start, end);
        clip->setTimeStretchMode (TimeStretcher::signalsmithDefault);
        return clip;
    }

    // Reads channel 0 only, and the window in seconds must lie inside the buffer.
    static double rms (const juce::AudioBuffer<float>& b, double from, double to)
    {
        auto a = (int)(from * rate), n = (int)((to - from) * rate);
        return b.getRMSLevel (0, a, n);
    }

    /** Frequency from the first and last rising zero crossings (interpolated) in the window. */
    static double frequency (const juce::AudioBuffer<float>& b, double from, double to)
    {
        auto* x = b.getReadPointer (0);
        double first = -1.0, last = -1.0;
        int crossings = 0;
        // The loop reads x[i - 1], so from must be at least one sample after the start of the
        // buffer.
        for (auto i = (int)(from * rate); i < (int)(to * rate); ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // The straight line between the two samples gives the crossing: with -0.1 before
                // and 0.3 after it, the result is (i - 1) + 0.25.
                auto t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        // N crossings enclose N - 1 periods. Fewer than two give 0.0, which no expected frequency
        // in these tests comes near, so silence fails the check.
        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }

    std::vector<double> onsets (const juce::AudioBuffer<float>& b) const { return nq::test::burstOnsets (b, rate); }
};

TEST_F (StretchPlaybackTest, SpeedAndPitchChangeLengthAndPitchByMode)
{
    struct Row
    {
        const char* name;
        TimeStretcher::Mode mode;
        double speed;
        float pitch;
        double expectedHz, tolerance;
    };
    // Twelve semitones double or halve the 440 Hz. In the last row plain resampling at half speed
    // gives 220 Hz, and 440 would mean that the pitch change had been applied as well.
    const Row rows[] = {
        { "half speed keeps the pitch", TimeStretcher::signalsmithDefault, 0.5, 0.0f, 440.0, 1.0 },
        { "faster keeps the pitch", TimeStretcher::signalsmithDefault, 1.25, 0.0f, 440.0, 1.0 },
        { "an octave up at the same length", TimeStretcher::signalsmithDefault, 1.0, 12.0f, 880.0, 2.0 },
        { "an octave down, stretched", TimeStretcher::signalsmithDefault, 0.5, -12.0f, 220.0, 1.0 },
        { "another stretch mode plays as 15", (TimeStretcher::Mode)3, 1.0, 12.0f, 880.0, 2.0 },
        { "mode 0 resamples and ignores pitch", TimeStretcher::disabled, 0.5, 12.0f, 220.0, 1.0 },
    };
    auto source = sineWav (2.0);
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        edit = createEmptyEdit (*engine, folder.getChildFile ("Song.tracktionedit"));
        // The clip is made exactly as long as the stretched source: 2 s lasts 4 s at speed 0.5 and
        // 1.6 s at 1.25.
        auto length = 2.0 / row.speed;
        auto* clip = stretchedClip (source, 0.0, length);
        clip->setTimeStretchMode (row.mode);
        clip->setSpeedRatio (row.speed);
        clip->setPitchChange (row.pitch);

        // The extra half second gives the last check a stretch of output behind the clip's end.
        auto out = play ((int)((length + 0.5) * rate));
        EXPECT_NEAR (frequency (out, 0.2, length - 0.2), row.expectedHz, row.tolerance);
        // the source fills the whole clip: full level at both ends, nothing after it
        EXPECT_GT (rms (out, 0.05, 0.3), 0.25);
        EXPECT_GT (rms (out, length - 0.3, length - 0.05), 0.25);
        EXPECT_LT (rms (out, length + 0.01, length + 0.4), 1.0e-4);
    }
}

TEST_F (StretchPlaybackTest, ClipFollowingTheTempoPlaysItsBeatsOnTheEditsBeats)
{
    // six seconds of 100 bpm: ten beats, a click on each
    std::vector<double> beats;
    // One beat at 100 bpm lasts 60 / 100 = 0.6 s, so the clicks fall at 0, 0.6 and so on up to 5.4
    // s.
    for (int b = 0; b < 10; ++b)
        beats.push_back (b * 0.6);
    auto source = clickWav ("beats.wav", 6.0, beats);

    struct Row
    {
        const char* name;
        std::function<void (TempoSequence&)> setTempo;
        double end;
    };
    // The end is where ten beats are over: 10 * 0.5 = 5 s at 120 bpm, or 4 * 0.5 + 6 * 1.0 = 8 s
    // with the drop to 60 bpm.
    const Row rows[] = {
        { "120 bpm plays 6 s in 5 s", [] (TempoSequence& t) { t.getTempo (0)->setBpm (120.0); }, 5.0 },
        { "120 then 60 bpm from beat 4",
          [] (TempoSequence& t)
          {
              t.getTempo (0)->setBpm (120.0);
              // A curve of 1.0 holds 120 bpm up to beat 4; a glide towards 60 would move the beats
              // in between.
              t.getTempo (0)->setCurve (1.0f);
              t.insertTempo (4.0, 60.0, 1.0f);
          },
          8.0 },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        edit = createEmptyEdit (*engine, folder.getChildFile ("Song.tracktionedit"));
        auto& tempo = edit->getTempoSequence();
        row.setTempo (tempo);
        // The clip is longer than the material in both rows, so the silence after the last beat
        // comes from the material ending and not from the clip's edge.
        auto* clip = stretchedClip (source, 0.0, 9.0);
        auto info = clip->getLoopInfo();
        // The source tempo tells the clip that 0.6 s of audio is one beat. It has to be known for
        // auto tempo to match the beats of the edit.
        info.setBpm (100.0, clip->getWaveInfo());
        clip->setLoopInfo (info);
        clip->setAutoTempo (true);

        auto out = play ((int)(9.5 * rate));
        auto heard = onsets (out);
        // Stops here on a missing or extra onset, since every later index would then be compared
        // with the wrong beat.
        ASSERT_EQ (heard.size(), beats.size());
        // a click stretched to 1.67 times its length starts a little early; a beat out of place is far more
        for (size_t b = 0; b < heard.size(); ++b)
            EXPECT_NEAR (heard[b], tempo.toTime ((double)b), 0.01) << "beat " << b;
        EXPECT_LT (rms (out, row.end + 0.01, 9.0), 1.0e-4) << "the material ends with its last beat";
    }
}

TEST_F (StretchPlaybackTest, WarpMarkersMoveSourceTimeSectionBySection)
{
    auto source = clickWav ("clicks.wav", 4.0, { 0.5, 1.0, 2.5 });
    auto* clip = stretchedClip (source, 0.0, 6.0);
    auto& warp = clip->getWarpTimeManager();
    // Source time 1.0 is to be heard at 2.0, so the click at 0.5 moves to 1.0 and the one at 1.0
    // moves to 2.0.
    warp.insertMarker ({ 1.0, 2.0 });
    // The 4 s source ends 3 s after the inserted marker, so the end belongs at 2.0 + 3.0 = 5.0 for
    // normal speed. The click at 2.5 then sounds at 2.0 + 1.5 = 3.5.
    warp.moveMarker (warp.getNumMarkers() - 1, 5.0); // after the marker the audio runs unstretched
    clip->setWarpTime (true);

    auto heard = onsets (play ((int)(6.0 * rate)));
    ASSERT_EQ (heard.size(), 3u);
    EXPECT_NEAR (heard[0], 1.0, 0.005); // the first section is stretched twice
    EXPECT_NEAR (heard[1], 2.0, 0.005);
    EXPECT_NEAR (heard[2], 3.5, 0.005);

    clip->setWarpTime (false);
    heard = onsets (play ((int)(6.0 * rate)));
    ASSERT_EQ (heard.size(), 3u);
    EXPECT_NEAR (heard[1], 1.0, 0.005) << "warp off plays the source as it is";
}

TEST_F (StretchPlaybackTest, DamagedWarpMarkersStillPlayInOrder)
{
    auto source = clickWav ("clicks.wav", 4.0, { 1.0, 2.5 });
    auto* clip = stretchedClip (source, 0.0, 4.0);
    auto& warp = clip->getWarpTimeManager();
    warp.insertMarker ({ 1.0, 1.0 });
    // a marker that runs backwards in warped time, as a damaged file could hold
    auto markers = clip->state.getChildWithName ("WARPTIME");
    // Child 1 is the inserted marker, which sits between the first and the last one. Writing the
    // property straight into the state bypasses the marker methods, as loading a file would.
    markers.getChild (1).setProperty ("warpedTime", -3.0, nullptr);
    clip->setWarpTime (true);

    auto heard = onsets (play ((int)(4.0 * rate)));
    ASSERT_EQ (heard.size(), 2u);
    // Both clicks are expected at their source times, in spite of the marker's warped time of
    // -3.0.
    EXPECT_NEAR (heard[0], 1.0, 0.005);
    EXPECT_NEAR (heard[1], 2.5, 0.005);
}

TEST_F (StretchPlaybackTest, StartingMidClipPlaysWhatPlaysThereFromTheStart)
{
    auto source = clickWav ("clicks.wav", 4.0, { 0.5, 1.0, 2.5 });
    auto* clip = stretchedClip (source, 0.5, 5.5);
    // At speed 0.8 the 5 s clip takes up 4 s of source time.
    clip->setSpeedRatio (0.8);
    clip->setPitchChange (3.0f);
    clip->setOffset (0.2);

    auto whole = play ((int)(6.0 * rate));
    // The starts are the clip's first moment, an uneven position inside it and a later round one.
    for (auto from : { 0.5, 1.2345, 3.0 })
    {
        SCOPED_TRACE (from);
        auto part = play ((int)(1.0 * rate), from);
        auto offset = (int)std::llround (from * rate);
        // The comparison is exact, without a tolerance: sample i of the part must be the very
        // sample that the whole run has at offset + i.
        for (int i = 0; i < part.getNumSamples(); ++i)
            ASSERT_EQ (part.getSample (0, i), whole.getSample (0, offset + i)) << "sample " << i;
    }
    EXPECT_GT (rms (whole, 0.5, 5.5), 0.01);
}

TEST_F (StretchPlaybackTest, RenderEqualsPlaybackAtTheSameBlockSize)
{
    auto source = sineWav (2.0);
    auto* clip = stretchedClip (source, 0.25, 3.25);
    // Two seconds at speed 2/3 last 3 s, the length of the clip from 0.25 to 3.25.
    clip->setSpeedRatio (2.0 / 3.0);
    clip->setPitchChange (-2.0f);

    constexpr int renderBlock = 512;
    auto rendered = renderToBuffer (0.0, 3.5, renderBlock);
    ASSERT_EQ (rendered.getNumChannels(), 2);

    EditPlaybackContext context (*edit, rate, renderBlock);
    // Without this wait the context could still be silent while the rendered buffer holds the
    // sine.
    ASSERT_TRUE (context.waitForStretchedClips (120000));
    context.play();
    juce::AudioBuffer<float> block (2, renderBlock);
    ASSERT_EQ (rendered.getNumSamples(), (int)(3.5 * rate));
    // The last block may reach past the rendered length, so the inner loop compares only the
    // samples that remain.
    for (int pos = 0; pos < rendered.getNumSamples(); pos += renderBlock)
    {
        context.process (block, 0, renderBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < juce::jmin (renderBlock, rendered.getNumSamples() - pos); ++i)
                ASSERT_NEAR (block.getSample (ch, i), rendered.getSample (ch, pos + i), 1.0e-6f)
                    << "sample " << pos + i;
    }
    EXPECT_GT (rendered.getRMSLevel (0, (int)(0.5 * rate), (int)rate), 0.1f);
}

TEST_F (StretchPlaybackTest, PlayingStretchedClipsAllocatesNothing)
{
    auto source = sineWav (2.0);
    auto* clip = stretchedClip (source, 0.0, 4.0);
    clip->setSpeedRatio (0.5);
    clip->setPitchChange (5.0f);
    auto* other = stretchedClip (clickWav ("clicks.wav", 4.0, { 1.0 }), 1.0, 5.0);
    other->getWarpTimeManager().insertMarker ({ 1.0, 2.0 });
    other->setWarpTime (true);

    EditPlaybackContext context (*edit, rate, blockSize);
    ASSERT_TRUE (context.waitForStretchedClips (120000));
    // Starts just before the second clip begins at 1.0, with the first one already sounding.
    context.setPosition (0.9);
    context.play();
    juce::AudioBuffer<float> block (2, blockSize);
    // The first block is processed before the counter exists, so whatever it allocates is not
    // counted.
    context.process (block, 0, blockSize);
    {
        nq::test::AllocationCounter counter;
        for (int i = 0; i < 200; ++i)
            context.process (block, 0, blockSize);
        // Both clips cover 2.5 s, so the jump lands in the middle of two stretched sources at
        // once.
        context.setPosition (2.5); // a jump needs no priming on the audio thread
        for (int i = 0; i < 20; ++i)
            context.process (block, 0, blockSize);
        EXPECT_EQ (counter.count(), 0u);
    }
    EXPECT_GT (block.getRMSLevel (0, 0, blockSize), 0.05f);
}

TEST_F (StretchPlaybackTest, AChangedClipPlaysWhatItPlayedBeforeUntilItsNewStretchIsReady)
{
    auto* clip = stretchedClip (sineWav (2.0), 0.0, 2.0);
    EditPlaybackContext context (*edit, rate, blockSize);
    // Rewinds before each run, so that every measurement hears the same first second of the clip.
    auto playFromStart = [&]
    {
        context.setPosition (0.0);
        context.play();
        return run (context, (int)rate);
    };
    EXPECT_LT (playFromStart().getMagnitude (0, (int)rate), 1.0e-6f) << "nothing is ready yet: silence";

    ASSERT_TRUE (context.waitForStretchedClips (120000));
    EXPECT_NEAR (frequency (playFromStart(), 0.2, 0.8), 440.0, 1.0);

    // the rebuild after the change returns without stretching: the clip keeps its old sound
    clip->setPitchChange (12.0f);
    // The count is taken after the pitch change and before the explicit rebuild, which makes the
    // two later expectations +1 and +2.
    auto rebuilds = context.getNumRebuilds();
    context.rebuildIfNeeded();
    EXPECT_EQ (context.getNumRebuilds(), rebuilds + 1);
    EXPECT_NEAR (frequency (playFromStart(), 0.2, 0.8), 440.0, 1.0);

    // once the worker is done the context rebuilds by itself (the cache tells it)
    ASSERT_TRUE (context.waitForStretchedClips (120000));
    EXPECT_EQ (context.getNumRebuilds(), rebuilds + 2);
    EXPECT_NEAR (frequency (playFromStart(), 0.2, 0.8), 880.0, 2.0);
}

TEST_F (StretchPlaybackTest, UnreadableOrUnreachedSourcesPlaySilence)
{
    auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("not audio");
    auto fifo = folder.getChildFile ("pipe.wav");
    // Opening a pipe for reading blocks until a writer appears, and none does here. Playback that
    // tried to open it would hang instead of failing.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    auto sine = sineWav (1.0);
    struct Row
    {
        const char* name;
        juce::File file;
        double offset;
    };
    // The last row has a readable file, but its offset of 1.5 s starts beyond the 1 s of audio.
    const Row rows[] = { { "not audio", text, 0.0 },
                         { "a pipe", fifo, 0.0 },
                         { "missing", folder.getChildFile ("gone.wav"), 0.0 },
                         { "offset past the end", sine, 1.5 } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        edit = createEmptyEdit (*engine, folder.getChildFile ("Song.tracktionedit"));
        auto* clip = stretchedClip (row.file, 0.0, 1.0);
        clip->setOffset (row.offset);
        clip->setPitchChange (3.0f);
        // Silence must be exact here, as nothing from a source may reach the output.
        EXPECT_EQ (play ((int)rate).getMagnitude (0, (int)rate), 0.0f);
    }
}

TEST_F (StretchPlaybackTest, AnUnchangedMapIsStretchedOnce)
{
    auto source = sineWav (1.0);
    ClipAudioCache cache (*engine);
    StretchMap map;
    // The map spreads 48000 source samples over 96000 output samples, twice the length, with the
    // pitch left alone.
    map.outputLength = 96000;
    map.sourceLength = 48000;
    auto first = cache.getStretched (source, rate, false, map);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getNumSamples(), 96000);
    // Compares pointers: an equal map must return the very same result, not an equal copy made by
    // stretching again.
    EXPECT_EQ (cache.getStretched (source, rate, false, map), first);

    auto higher = map;
    // Pitch is part of what tells two maps apart, even when their lengths agree.
    higher.pitchSemitones = 2.0;
    EXPECT_NE (cache.getStretched (source, rate, false, higher), first);

    auto beyond = map;
    // The span of 48000 samples now ends at 48001, one sample too far. The cache returns null
    // instead of a shortened result.
    beyond.sourceStart = 1;
    EXPECT_EQ (cache.getStretched (source, rate, false, beyond), nullptr) << "a map past the source's end";
}
} // namespace
} // namespace nq::te
