/*
 * Renders the metronome and reads the clicks back out of the audio as sample positions with
 * accents, then compares them with positions worked out from tempo and time signature. render()
 * feeds process() in uneven blocks and asks a host function for the time at the start of each;
 * noHost makes the metronome count by itself, while playingHost simulates a moving play head. The
 * metronome keeps its count and its ringing click between calls, so several tests depend on the
 * order of their renders.
 */
#include "nq/test/AllocationCounter.h"

#include "nq/plugins/player/Metronome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using nq::plugins::player::Metronome;

// At 120 quarter notes a minute a quarter lasts 24000 samples, the figure behind most positions
// below.
constexpr double rate = 48000.0;

struct Onset
{
    int sample;
    bool accent;
    bool operator== (const Onset&) const = default;
};

// Lets a failed comparison print onsets readably, such as 0A for an accent and 24000b for a beat.
std::ostream& operator<< (std::ostream& out, const Onset& onset)
{
    return out << onset.sample << (onset.accent ? "A" : "b");
}

/** A click starts where the oscillator restarts at phase 0 (an exact zero) and the next sample rises; how far it
    rises tells the high accent from the low beat. Expects volume 1, so the gain is 0.5. */
std::vector<Onset> onsetsIn (const juce::AudioBuffer<float>& buffer, int channel = 0)
{
    const auto* samples = buffer.getReadPointer (channel);
    const auto decay = static_cast<float> (std::exp (-1.0 / (0.03 * rate)));
    // Halfway between the first steps of the two sines, about 0.137 for the beat and 0.204 for the
    // accent, so about 0.170 divides them.
    const auto between = 0.5f * (std::sin (2.0f * juce::MathConstants<float>::pi * 1046.5f / 48000.0f) +
                                 std::sin (2.0f * juce::MathConstants<float>::pi * 1568.0f / 48000.0f));
    std::vector<Onset> onsets;
    // Stops one sample early because the rise needs a successor; a click that starts on the very
    // last sample is not reported.
    for (int i = 0; i + 1 < buffer.getNumSamples(); ++i)
    {
        // Dividing by the gain and one step of decay leaves the bare sine step. The limit of 0.05
        // lies well below the lower of the two steps and rejects silence, where a zero is followed
        // by another zero.
        const auto rise = samples[i + 1] / (0.5f * decay);
        if (samples[i] == 0.0f && rise > 0.05f)
            onsets.push_back ({ i, rise > between });
    }
    return onsets;
}

// The end is exclusive and accents fall on multiples of accentEvery, so (24000, 4, 30000) gives an
// accent at 0 and a beat at 24000.
std::vector<Onset> expectedOnsets (int interval, int accentEvery, int total, int first = 0, int firstIndex = 0)
{
    std::vector<Onset> onsets;
    for (int at = first, beat = firstIndex; at < total; at += interval, ++beat)
        onsets.push_back ({ at, beat % accentEvery == 0 });
    return onsets;
}

/** Renders in uneven blocks so that beats fall inside blocks and on their edges. */
juce::AudioBuffer<float> render (Metronome& metronome, int total,
                                 const std::function<Metronome::HostTime (int)>& hostAt, bool running,
                                 bool forced = false)
{
    juce::AudioBuffer<float> output (2, total);
    output.clear();
    juce::AudioBuffer<float> block (2, 1024);
    // No size may exceed the 1024 samples of the block buffer. The first blocks start at 0, 512,
    // 1512, 1519 and 2543, and the last block is cut to what remains.
    const int sizes[] = { 512, 1000, 7, 1024, 333 };
    for (int done = 0, n = 0; done < total; ++n)
    {
        const int size = std::min (sizes[n % 5], total - done);
        // The metronome adds to what is in the buffer, so the previous block has to be wiped
        // first.
        block.clear();
        metronome.process (block, size, hostAt (done), running, forced);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, done, block, ch, 0, size);
        done += size;
    }
    return output;
}

Metronome::HostTime noHost (int) { return {}; }

/** The host's play head for one block. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    juce::Optional<PositionInfo> position;
};

/** A host playing from a position in quarter notes at a tempo, read through its play head at each block. */
std::function<Metronome::HostTime (int)> playingHost (double bpm, double startPpq, int beats = 4, int unit = 4)
{
    return [=] (int sample)
    {
        // The position follows from the sample alone, so blocks may have any size: at 120 bpm,
        // sample 24000 lies one quarter after the start.
        const double position = startPpq + sample / rate * bpm / 60.0;
        // In quarter notes, whatever the beat unit: 6/8 gives 6 * 4 / 8 = 3. A position of 5.5 in
        // 4/4 then has its bar start at 4.
        const double barLength = beats * 4.0 / unit;
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        info.setPpqPosition (position);
        info.setPpqPositionOfLastBarStart (std::floor (position / barLength) * barLength);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { beats, unit });
        FakePlayHead head;
        head.position = info;
        return Metronome::fromPlayHead (&head);
    };
}

class MetronomeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        metronome.prepare (rate);
        metronome.enabled = true;
        // onsetsIn() divides by the gain that belongs to this volume; another volume would shift
        // its thresholds.
        metronome.volume = 1.0f;
    }

    Metronome metronome;
};

struct SignatureCase
{
    // The interval is the distance between clicks in samples, and accentEvery the number of clicks
    // from one accent to the next.
    int beats, unit, interval, accentEvery;
};

class OwnSignature
    : public MetronomeTest
    , public testing::WithParamInterface<SignatureCase>
{
};

TEST_P (OwnSignature, CountsOnItsOwnWhileRunning)
{
    const auto [beats, unit, interval, accentEvery] = GetParam();
    metronome.setTimeSignature (beats, unit);
    // Four bars and a little more, so that the accent opening the fifth bar is checked too: in 4/4
    // it falls at 384000 of 384100 samples.
    const int total = 4 * interval * accentEvery + 100;

    const auto output = render (metronome, total, noHost, true);

    EXPECT_EQ (onsetsIn (output, 0), expectedOnsets (interval, accentEvery, total));
    EXPECT_EQ (onsetsIn (output, 1), onsetsIn (output, 0));
    EXPECT_FALSE (metronome.hostTimeInUse.load());
    EXPECT_EQ (metronome.currentBeatsPerBar.load(), beats);
    EXPECT_EQ (metronome.currentBeatUnit.load(), unit);
}

// The tempo counts quarter notes, so the click interval is 24000 * 4 / unit: 12000 for eighths and
// 48000 for halves.
INSTANTIATE_TEST_SUITE_P (Signatures, OwnSignature,
                          testing::Values (SignatureCase { 4, 4, 24000, 4 }, SignatureCase { 6, 8, 12000, 6 },
                                           SignatureCase { 3, 4, 24000, 3 }, SignatureCase { 2, 2, 48000, 2 }));

TEST_F (MetronomeTest, KeepsItsPlaceBetweenRunsAndRestartsOnRequest)
{
    auto first = render (metronome, 30000, noHost, true);
    EXPECT_EQ (onsetsIn (first), expectedOnsets (24000, 4, 30000));

    // Stopped: no new clicks and the count stands still.
    auto stopped = render (metronome, 50000, noHost, false);
    EXPECT_TRUE (onsetsIn (stopped).empty());

    auto resumed = render (metronome, 30000, noHost, true);
    // The first run ended at 30000 and the next beat was due at 48000, so 18000 samples remain.
    // The 50000 stopped samples do not count.
    EXPECT_EQ (onsetsIn (resumed), (std::vector<Onset> { { 18000, false } }));

    metronome.resetRequested = true;
    auto restarted = render (metronome, 30000, noHost, true);
    EXPECT_EQ (onsetsIn (restarted), expectedOnsets (24000, 4, 30000));
    // The request is used up by processing; left set, it would restart the count with each block.
    EXPECT_FALSE (metronome.resetRequested.load());
}

TEST_F (MetronomeTest, FollowsAPlayingHostsTempoAndPosition)
{
    metronome.tempo = 120.0;
    const int total = 4 * 32000 + 100;

    // Not running by itself, so these clicks come from the playing host. A quarter at 90 bpm lasts
    // 32000 samples, where the metronome's own 120 would give 24000.
    const auto output = render (metronome, total, playingHost (90.0, 0.0), false);

    EXPECT_EQ (onsetsIn (output), expectedOnsets (32000, 4, total));
    EXPECT_TRUE (metronome.hostTimeInUse.load());
    EXPECT_EQ (metronome.currentTempo.load(), 90.0);
}

TEST_F (MetronomeTest, AHostStartingInsideABarClicksOnTheNextBeat)
{
    const auto output = render (metronome, 100000, playingHost (120.0, 5.5), false);

    // 5.5 quarters is half a beat after beat 2 of the second bar: next the third and fourth beat, then a bar.
    EXPECT_EQ (onsetsIn (output),
               (std::vector<Onset> { { 12000, false }, { 36000, false }, { 60000, true }, { 84000, false } }));
}

TEST_F (MetronomeTest, AHostInSixEightClicksEighthNotes)
{
    const auto output = render (metronome, 80000, playingHost (120.0, 0.0, 6, 8), false);

    // A bar is six clicks of 12000 samples, so the second accent falls at 72000, within the 80000
    // rendered.
    EXPECT_EQ (onsetsIn (output), expectedOnsets (12000, 6, 80000));
}

TEST_F (MetronomeTest, AStoppedHostGivesTempoAndSignatureButNoClicks)
{
    auto host = playingHost (100.0, 0.0, 3, 4) (0);
    // Only the playing flag is cleared, which leaves tempo, signature and position as a paused
    // host would report them.
    host.playing = false;

    juce::AudioBuffer<float> buffer (2, 48000);
    buffer.clear();
    metronome.process (buffer, buffer.getNumSamples(), host, false, false);

    EXPECT_TRUE (onsetsIn (buffer).empty());
    EXPECT_TRUE (metronome.hostTimeInUse.load());
    EXPECT_EQ (metronome.currentTempo.load(), 100.0);
    EXPECT_EQ (metronome.currentBeatsPerBar.load(), 3);
}

TEST_F (MetronomeTest, IgnoresTheHostWhenNotFollowingIt)
{
    metronome.followHost = false;
    metronome.tempo = 60.0;

    // Running has to be true here, since a host that is not followed does not start the clicks.
    // Its 120 bpm would put them 24000 apart instead of 48000.
    const auto output = render (metronome, 100000, playingHost (120.0, 0.0), true);

    EXPECT_EQ (onsetsIn (output), expectedOnsets (48000, 4, 100000));
    EXPECT_FALSE (metronome.hostTimeInUse.load());
    EXPECT_EQ (metronome.currentTempo.load(), 60.0);
}

TEST_F (MetronomeTest, ReadsTheHostsPlayHead)
{
    EXPECT_FALSE (Metronome::fromPlayHead (nullptr).tempoKnown);

    FakePlayHead head;
    // A play head may exist and still have no position to give, which must read like no play head
    // at all.
    EXPECT_FALSE (Metronome::fromPlayHead (&head).tempoKnown);

    juce::AudioPlayHead::PositionInfo info;
    // A tempo of 0 gives no usable beat length, so it counts as unknown.
    info.setBpm (0.0);
    info.setIsPlaying (true);
    head.position = info;
    auto time = Metronome::fromPlayHead (&head);
    EXPECT_FALSE (time.tempoKnown);
    EXPECT_FALSE (time.playing); // no position in quarter notes
    EXPECT_EQ (time.beatsPerBar, 4);
    EXPECT_EQ (time.beatUnit, 4);

    info.setBpm (140.0);
    info.setPpqPosition (9.5);
    info.setPpqPositionOfLastBarStart (8.0);
    // A count of 0 beats is raised to 1, so that a bar never has zero length; the unit of 8 is
    // kept.
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 0, 8 });
    head.position = info;
    time = Metronome::fromPlayHead (&head);
    EXPECT_TRUE (time.tempoKnown);
    EXPECT_TRUE (time.playing);
    EXPECT_EQ (time.tempo, 140.0);
    EXPECT_EQ (time.position, 9.5);
    EXPECT_EQ (time.barStart, 8.0);
    EXPECT_EQ (time.beatsPerBar, 1);
    EXPECT_EQ (time.beatUnit, 8);
}

TEST_F (MetronomeTest, SwitchedOffAndSilentItLeavesTheBufferAlone)
{
    metronome.enabled = false;
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();

    metronome.process (buffer, 512, playingHost (120.0, 0.0) (0), true, false);

    // JUCE drops this flag as soon as a buffer is opened for writing, so it shows more than silent
    // samples would: the buffer was not touched.
    EXPECT_TRUE (buffer.hasBeenCleared());
    EXPECT_EQ (metronome.getEnvelope(), 0.0f);
}

TEST_F (MetronomeTest, AForcedCountInClicksWhileSwitchedOffAndAClickRingsOut)
{
    metronome.enabled = false;
    auto counted = render (metronome, 30000, noHost, true, true);
    EXPECT_EQ (onsetsIn (counted), expectedOnsets (24000, 4, 30000));

    metronome.enabled = true;
    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();
    metronome.process (buffer, 100, {}, true, false);
    metronome.enabled = false;
    // Cleared between the two calls, so whatever is found afterwards was added while switched off:
    // the rest of a click that had already begun.
    buffer.clear();
    metronome.process (buffer, 100, {}, true, false);
    EXPECT_GT (buffer.getMagnitude (0, 0, 100), 0.0f);
}

TEST_F (MetronomeTest, AddsToTheFirstTwoChannelsOnly)
{
    juce::AudioBuffer<float> mono (1, 256);
    mono.clear();
    metronome.process (mono, 256, {}, true, false);
    EXPECT_GT (mono.getMagnitude (0, 0, 256), 0.1f);

    // Restarts the count so that the second render begins with the same click as the mono one and
    // can be compared sample for sample.
    metronome.resetRequested = true;
    juce::AudioBuffer<float> three (3, 256);
    three.clear();
    // A marker in the third channel, which would reveal both clearing and adding there.
    three.setSample (2, 10, 0.25f);
    metronome.process (three, 256, {}, true, false);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ (three.getSample (0, i), mono.getSample (0, i));
        EXPECT_EQ (three.getSample (1, i), mono.getSample (0, i));
        EXPECT_EQ (three.getSample (2, i), i == 10 ? 0.25f : 0.0f);
    }
}

TEST_F (MetronomeTest, ClampsItsOwnSignature)
{
    metronome.followHost = false;
    juce::AudioBuffer<float> buffer (2, 16);
    // Given beats and unit, then those expected. Beats are limited to 1 to 16, so 20 becomes 16
    // and 0 becomes 1; the units 3 and 32 fall back to 4, while 2 and 16 are kept.
    const std::tuple<int, int, int, int> cases[] = {
        { 20, 3, 16, 4 }, { 0, 16, 1, 16 }, { 7, 2, 7, 2 }, { 5, 32, 5, 4 }
    };

    for (const auto& [beats, unit, expectedBeats, expectedUnit] : cases)
    {
        metronome.setTimeSignature (beats, unit);
        metronome.process (buffer, 16, {}, false, false);
        EXPECT_EQ (metronome.currentBeatsPerBar.load(), expectedBeats);
        EXPECT_EQ (metronome.currentBeatUnit.load(), expectedUnit);
    }
}

TEST_F (MetronomeTest, ProcessingAllocatesNothing)
{
    juce::AudioBuffer<float> buffer (2, 512);
    // Built before counting starts, because std::function may allocate for what its lambda
    // captures.
    const auto host = playingHost (120.0, 0.0);
    std::size_t allocations = 0;
    {
        nq::test::AllocationCounter counter;
        for (int block = 0; block < 200; ++block)
        {
            // Alternates between following the host and a forced count of its own, so both paths
            // and the changes between them are counted.
            metronome.process (buffer, 512, host (block * 512), false, false);
            metronome.process (buffer, 512, {}, true, true);
        }
        metronome.trigger (true);
        metronome.prepare (44100.0);
        // Taken while the counter is still in scope and after trigger() and prepare(), so those
        // two must not allocate either.
        allocations = counter.count();
    }
    EXPECT_EQ (allocations, 0u);
}
} // namespace
