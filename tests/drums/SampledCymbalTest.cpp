/*
 * Tests the player that turns recorded cymbal hits into sound: how settings become playback rate
 * and damping, which recording a stroke picks, which voice it takes, and what reaches each output.
 * Sets are built in memory from simple signals, so expected values can be worked out by hand. A
 * cymbal is prepared for a rate, configured, struck and then rendered, and preparing again drops
 * the tuning until the next configure. Voices are looked at by index, which works because strokes
 * fill a fresh or reset pool from voice 0 upwards.
 */
#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/model/SampledCymbal.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace nq::drums;

using Fill = std::function<float (int channel, int frame)>;

// The outer loop runs over channels because a hit stores each channel as one block. Swapping the
// loops would interleave the samples and break every channel lookup.
SampleHit makeHit (float power, float peak, int frames, int channels, const Fill& fill)
{
    SampleHit hit { power, peak, frames, {} };
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            hit.samples.push_back (fill (c, i));
    return hit;
}

Fill constant (float value)
{
    return [value] (int, int) { return value; };
}

/** A set of zones, each with hits of the given powers (peak 0.5, 4800 frames of 0.5). */
std::shared_ptr<const SamplePiece> makeSet (std::vector<std::pair<std::vector<int>, std::vector<float>>> zones,
                                            int channels = 2, double rate = 48000.0)
{
    // Three channels mean that the first is a close microphone; with two there is none.
    auto set = std::make_shared<SamplePiece>();
    set->sampleRate = rate;
    set->hasCloseChannel = channels == 3;
    for (auto& [notes, powers] : zones)
    {
        SampleZone zone;
        zone.notes = notes;
        for (float power : powers)
            zone.hits.push_back (makeHit (power, 0.5f, 4800, channels, constant (0.5f)));
        // Takes the last power as the loudest, so callers must list at least one power per zone,
        // in rising order.
        zone.level = std::sqrt (zone.hits.back().power);
        set->zones.push_back (std::move (zone));
    }
    return set;
}

struct Output
{
    // The other three vectors copy the first, which works because members are initialised in the
    // order of their declaration and close is declared first. All samples start at 0.
    explicit Output (int n) : close (static_cast<std::size_t> (n)), far (close), left (close), right (close) {}
    // Hands out raw pointers, so the Output must outlive the buffers made from it. Two of the
    // outputs stay null, and rendering has to cope with that.
    PieceBuffers buffers() { return { close.data(), nullptr, far.data(), nullptr, left.data(), right.data() }; }
    std::vector<float> close, far, left, right;
};

PieceSettings settingsWith (const std::function<void (PieceSettings&)>& change)
{
    PieceSettings settings;
    // Variation off makes the choice of recording and its gain repeatable, so tests can expect
    // exact values.
    settings.variation = 0.0f;
    change (settings);
    return settings;
}

Strike stroke (int note, float level, Articulation articulation = Articulation::hit)
{
    Strike s;
    s.note = note;
    s.level = level;
    s.articulation = articulation;
    return s;
}

/** Which hit of which zone a voice plays, as "zone:hit". */
std::string playing (const SampledCymbal& cymbal, const SamplePiece& set, int voice)
{
    // Hits are told apart by address and not by content, since many fixture hits hold the same
    // samples. The set passed in must be the very one the cymbal plays.
    const auto* hit = cymbal.getVoice (voice).hit;
    for (std::size_t z = 0; z < set.zones.size(); ++z)
        for (std::size_t h = 0; h < set.zones[z].hits.size(); ++h)
            if (&set.zones[z].hits[h] == hit)
                return std::to_string (z) + ":" + std::to_string (h);
    return "none";
}

TEST (SampledCymbal, ConfigureFollowsTheSettingsDistanceFromTheReference)
{
    const auto set = makeSet ({ { { 49 }, { 1.0f } } }, 2, 44100.0);
    struct Case
    {
        const char* what;
        std::function<void (PieceSettings&)> change;
        double step;
        // A negative value means that the damping is not checked in that case.
        float damping;
        bool shelf;
    };
    const double base = 44100.0 / 48000.0;
    // Twelve semitones double the rate. The dampings fit 2 x (1 / decay - 1) with decay held to at
    // least 0.1: 0.5 gives 2 and 0.05 gives 18. Decay above 1 gives 0, as a recording cannot be
    // made to ring longer. Weights 3 and 0.3 change the rate by 1.7 and 0.6, well short of their
    // own ratio.
    const Case cases[] {
        { "the reference itself", [] (PieceSettings&) {}, base, 0.0f, false },
        { "an octave up", [] (PieceSettings& s) { s.tune = 12.0f; }, 2.0 * base, 0.0f, false },
        { "decay 0.5", [] (PieceSettings& s) { s.decay = 0.5f; }, base, 2.0f, false },
        { "decay 0.05", [] (PieceSettings& s) { s.decay = 0.05f; }, base, 18.0f, false },
        { "decay 1.5", [] (PieceSettings& s) { s.decay = 1.5f; }, base, 0.0f, false },
        { "a much heavier plate", [] (PieceSettings& s) { s.weight = 3.0f; }, 1.7 * base, -1.0f, false },
        { "a much lighter plate", [] (PieceSettings& s) { s.weight = 0.3f; }, 0.6 * base, -1.0f, false },
    };
    for (const auto& c : cases)
    {
        SampledCymbal cymbal (Piece::crash1, Family::cymbal, set);
        cymbal.prepare (48000.0);
        // Configure works from the difference to this reference, so it has to be set first.
        cymbal.setReference (settingsWith ([] (PieceSettings&) {}));
        cymbal.configure (settingsWith (c.change));
        EXPECT_NEAR (cymbal.getStep(), c.step, 1.0e-9) << c.what;
        if (c.damping >= 0.0f)
        {
            EXPECT_NEAR (cymbal.getDamping(), c.damping, 1.0e-5f) << c.what;
        }
        EXPECT_EQ (cymbal.isShelfOn(), c.shelf) << c.what;
    }

    // A thinner plate rings longer than the recording, a heavier one shorter: only that one is damped.
    SampledCymbal heavy (Piece::crash1, Family::cymbal, set), light (Piece::crash1, Family::cymbal, set);
    for (auto* cymbal : { &heavy, &light })
        cymbal->prepare (48000.0);
    heavy.configure (settingsWith ([] (PieceSettings& s) { s.weight = 1.5f; }));
    light.configure (settingsWith ([] (PieceSettings& s) { s.weight = 0.7f; }));
    // Together these two checks say that exactly one of the plates is damped: the sum needs one
    // above 0, and the next line needs one at 0.
    EXPECT_GT (heavy.getDamping() + light.getDamping(), 0.0f);
    EXPECT_TRUE (heavy.getDamping() == 0.0f || light.getDamping() == 0.0f);

    // Another stick tilts the treble; the playback rate is untuned again after prepare.
    SampledCymbal stick (Piece::ride, Family::cymbal, set);
    stick.prepare (48000.0);
    stick.configure (settingsWith (
        [] (PieceSettings& s)
        {
            s.stick = static_cast<int> (handSticks().size()) - 1;
            s.tune = 5.0f;
        }));
    EXPECT_TRUE (stick.isShelfOn());
    stick.prepare (96000.0);
    // The five semitones are gone and the plain ratio of rates is left, 0.459375. A caller has to
    // configure again after prepare to get its tuning back.
    EXPECT_DOUBLE_EQ (stick.getStep(), 44100.0 / 96000.0);
}

TEST (SampledCymbal, StrokesFindTheirZoneOrTheBowAndNothingElse)
{
    struct Case
    {
        const char* what;
        Piece piece;
        std::vector<std::pair<std::vector<int>, std::vector<float>>> zones;
        Strike strike;
        std::string expected;
    };
    // Notes 77, 53 and 21 are in no zone of their cases, so those strokes depend on the fallback
    // for their articulation. The edge stroke has a bow zone at hand and must still stay silent.
    const Case cases[] {
        { "own zone", Piece::crash1, { { { 49 }, { 1 } }, { { 76 }, { 1 } } }, stroke (49, 1), "0:0" },
        { "bell without a bell zone plays the bow",
          Piece::crash1,
          { { { 49 }, { 1 } }, { { 76 }, { 1 } } },
          stroke (77, 1, Articulation::bell),
          "1:0" },
        { "the last bow zone wins",
          Piece::ride,
          { { { 51 }, { 1 } }, { { 52 }, { 1 } }, { { 79, 80 }, { 1 } } },
          stroke (53, 1, Articulation::bell),
          "2:0" },
        { "no bow zone, no sound",
          Piece::crash1,
          { { { 49 }, { 1 } }, { { 55 }, { 1 } } },
          stroke (77, 1, Articulation::bell),
          "none" },
        { "an edge stroke does not fall back",
          Piece::crash1,
          { { { 76 }, { 1 } } },
          stroke (49, 1, Articulation::edge),
          "none" },
        { "foot splash plays the open hi-hat",
          Piece::hihat,
          { { { 42 }, { 1 } }, { { 46 }, { 1 } } },
          stroke (21, 1, Articulation::footSplash),
          "1:0" },
    };
    for (const auto& c : cases)
    {
        const auto set = makeSet (c.zones);
        SampledCymbal cymbal (c.piece, Family::cymbal, set);
        cymbal.prepare (48000.0);
        cymbal.configure (settingsWith ([] (PieceSettings&) {}));
        cymbal.strike (c.strike);
        EXPECT_EQ (playing (cymbal, *set, 0), c.expected) << c.what;
        // A stroke that finds no zone takes no voice either, so the cymbal stays inactive.
        EXPECT_EQ (cymbal.isActive(), c.expected != "none") << c.what;
    }
}

TEST (SampledCymbal, ChoosesTheNearestRecordingAndAvoidsRepeatingIt)
{
    // Levels relative to the loudest: 0.25, 0.5, 0.75, 0.9, 1.
    const std::vector<float> powers { 0.0625f, 0.25f, 0.5625f, 0.81f, 1.0f };
    // A recording's level is the square root of its power relative to the loudest in its zone, so
    // the second zone holds levels 0.5 and 1.
    const auto set = makeSet ({ { { 49 }, powers }, { { 52 }, { 0.25f, 1.0f } } });
    SampledCymbal cymbal (Piece::crash1, Family::cymbal, set);
    cymbal.prepare (48000.0);
    cymbal.configure (settingsWith ([] (PieceSettings&) {}));

    // Without variation: the nearest, then its louder neighbour, then the nearest again.
    const std::pair<float, std::vector<std::string>> sequences[] {
        { 0.375f + 0.12f, { "0:1", "0:2", "0:1" } },
        { 1.0f, { "0:4", "0:3", "0:4" } }, // the loudest repeats as the one below it
    };
    // Nothing is rendered between the strokes, so no voice ends and each stroke takes the next
    // one. The counter runs on through all the sequences for that reason.
    int voice = 0;
    for (const auto& [level, expected] : sequences)
        for (const auto& hit : expected)
        {
            cymbal.strike (stroke (49, level));
            EXPECT_EQ (playing (cymbal, *set, voice++), hit) << level;
        }

    // With two recordings the nearest plays every time.
    for (int k = 0; k < 3; ++k)
    {
        // Level 0.4 is nearest to 0.5. The only other choice would be the full-level recording, a
        // large jump, so here repeating is accepted.
        cymbal.strike (stroke (52, 0.4f));
        EXPECT_EQ (playing (cymbal, *set, voice++), "1:0");
    }

    // With variation the choice stays within two of the nearest and never repeats at once.
    cymbal.configure (settingsWith ([] (PieceSettings& s) { s.variation = 1.0f; }));
    // Frees all voices, so stroke k sits in voice k again. The pool must hold at least 24 voices
    // for this loop.
    cymbal.reset();
    std::string previous;
    for (int k = 0; k < 24; ++k)
    {
        cymbal.strike (stroke (49, 0.25f));
        const auto chosen = playing (cymbal, *set, k);
        // Level 0.25 matches the softest recording, so two steps reach up to index 2 and there is
        // nothing below.
        EXPECT_TRUE (chosen == "0:0" || chosen == "0:1" || chosen == "0:2") << chosen;
        EXPECT_NE (chosen, previous);
        previous = chosen;
        // The gain stays within 5 percent of 1 even when the recording of level 0.5 or 0.75 is
        // played for this soft stroke, so it does not make up for the varied choice.
        EXPECT_NEAR (cymbal.getVoice (k).gain, 1.0f, 0.05f + 1.0e-6f);
    }
}

TEST (SampledCymbal, AFullVoicePoolGivesUpItsQuietestVoice)
{
    const auto set = makeSet ({ { { 49 }, { 1.0f } } });
    SampledCymbal cymbal (Piece::crash1, Family::cymbal, set);
    cymbal.prepare (48000.0);
    cymbal.configure (settingsWith ([] (PieceSettings&) {}));
    Output out (256);
    for (int v = 0; v < SampledCymbal::voiceCount; ++v)
    {
        // Voice 0 loud but far on; voice 5 the quietest of those at their start.
        cymbal.strike (stroke (49, v == 5 ? 0.2f : 1.0f));
        // Only the first voice is moved on: 16 blocks of 256 frames at step 1 bring it to frame
        // 4096 of 4800, near its end. The later voices stay at frame 0.
        if (v == 0)
            for (int k = 0; k < 16; ++k)
                cymbal.render (out.buffers(), 256);
    }
    ASSERT_EQ (cymbal.getVoice (0).position, 16.0 * 256.0);
    // Voice 0: 0.5 x (1 - 4096/4800)^2 = 0.011; voice 5: gain 0.5, so 0.25; the others 0.5.
    EXPECT_FLOAT_EQ (cymbal.getVoice (5).gain, 0.5f);
    cymbal.strike (stroke (49, 1.0f));
    // The new stroke took over voice 0, which therefore starts at 0 again, while voice 5 keeps its
    // lower gain. A choice by gain alone, without the position, would have taken voice 5.
    EXPECT_EQ (cymbal.getVoice (0).position, 0.0);
    EXPECT_FLOAT_EQ (cymbal.getVoice (5).gain, 0.5f);
}

TEST (SampledCymbal, RendersInterpolatedChannelsIntoEveryOutput)
{
    // A ramp survives the cubic interpolation exactly away from its ends.
    const Fill ramp = [] (int c, int i) { return (c == 0 ? 0.001f : -0.002f) * static_cast<float> (i); };
    for (const double outputRate : { 48000.0, 96000.0 })
    {
        // The zone is filled in directly here because the test needs its own signal instead of the
        // constant that makeSet writes.
        auto set = std::make_shared<SamplePiece>();
        set->sampleRate = 48000.0;
        set->zones.push_back ({ { 49 }, { makeHit (1.0f, 0.5f, 1000, 2, ramp) }, 1.0f });
        SampledCymbal cymbal (Piece::crash1, Family::cymbal, set);
        cymbal.prepare (outputRate);
        cymbal.configure (settingsWith ([] (PieceSettings&) {}));
        cymbal.strike (stroke (49, 1.0f));
        ASSERT_FLOAT_EQ (cymbal.getVoice (0).gain, 1.0f);

        Output out (600);
        cymbal.render (out.buffers(), 600); // three sub-blocks
        const double step = 48000.0 / outputRate;
        // Frames 255 to 257 straddle the border between the first two sub-blocks, where a position
        // not carried over would show. Frame 4 keeps clear of the start, where the interpolation
        // has no earlier samples.
        for (int k : { 4, 255, 256, 257, 599 })
        {
            // At 96 kHz the step is 0.5, so output frame 257 falls at 128.5, between two recorded
            // frames: left 0.1285 and right -0.257.
            const auto x = static_cast<float> (k * step);
            const float left = 0.001f * x, right = -0.002f * x;
            const auto s = static_cast<std::size_t> (k);
            EXPECT_NEAR (out.left[s], left, 1.0e-5f) << k;
            EXPECT_NEAR (out.right[s], right, 1.0e-5f) << k;
            // Without a close channel, the close output gets a quarter of the sum of both sides
            // and the far output half of it.
            EXPECT_NEAR (out.close[s], 0.25f * (left + right), 1.0e-5f) << k;
            EXPECT_NEAR (out.far[s], 0.5f * (left + right), 1.0e-5f) << k;
        }
    }

    // Three channels: the first is the close microphone; the voice ends with its recording.
    auto set = std::make_shared<SamplePiece>();
    set->sampleRate = 48000.0;
    set->hasCloseChannel = true;
    set->zones.push_back (
        { { 49 }, { makeHit (1.0f, 0.5f, 100, 3, [] (int c, int) { return c == 0 ? 0.7f : 0.1f; }) }, 1.0f });
    SampledCymbal cymbal (Piece::crash1, Family::cymbal, set);
    cymbal.prepare (48000.0);
    cymbal.configure (settingsWith ([] (PieceSettings&) {}));
    cymbal.strike (stroke (49, 1.0f));
    Output out (200);
    PieceBuffers noOverheads = out.buffers();
    // With null overheads the voice must still play into the close and far outputs and move on to
    // its end; the left buffer stays at 0.
    noOverheads.overheadLeft = noOverheads.overheadRight = nullptr;
    cymbal.render (noOverheads, 200);
    EXPECT_NEAR (out.close[50], 0.7f, 1.0e-6f);
    EXPECT_NEAR (out.far[50], 0.1f, 1.0e-6f);
    // The recording has 100 frames at step 1, so frame 150 lies past its end. The voice has been
    // freed within the same render call, as the last check shows.
    EXPECT_EQ (out.close[150], 0.0f);
    EXPECT_EQ (out.left[50], 0.0f);
    EXPECT_FALSE (cymbal.isActive());
}

TEST (SampledCymbal, DampingDecaysTheVoicesAndHiHatClosingRaisesIt)
{
    const auto set = makeSet ({ { { 42 }, { 1.0f } }, { { 46 }, { 1.0f } } });
    SampledCymbal hihat (Piece::hihat, Family::hihat, set);
    hihat.prepare (48000.0);
    hihat.configure (settingsWith ([] (PieceSettings& s) { s.decay = 0.5f; }));
    hihat.strike (stroke (46, 1.0f, Articulation::open));
    Output out (1000);
    hihat.render (out.buffers(), 1000);
    // Decay 0.5 means a damping of 2 per second. Frame 999 is 0.0208 s in, so the factor is
    // exp(-0.0416) = 0.959 and the sample about 0.48.
    EXPECT_NEAR (out.left[999], 0.5f * std::exp (-2.0f * 999.0f / 48000.0f), 1.0e-5f);

    hihat.strike (stroke (46, 1.0f, Articulation::open));
    // A further open stroke damps the one still ringing at 55 per second; a closed stroke then
    // raises both open voices to 230.
    EXPECT_FLOAT_EQ (hihat.getVoice (0).damping, 55.0f);
    hihat.strike (stroke (42, 1.0f, Articulation::closedTip));
    EXPECT_FLOAT_EQ (hihat.getVoice (0).damping, 230.0f);
    EXPECT_FLOAT_EQ (hihat.getVoice (1).damping, 230.0f);
    // The new voice starts from the configured damping of 2, since the closing acts on voices that
    // were sounding before it.
    EXPECT_FLOAT_EQ (hihat.getVoice (2).damping, 2.0f) << "a closed stroke is not itself pedal-damped";
    EXPECT_FALSE (hihat.getVoice (2).pedalDamped);

    // The pedal closing past half way damps open voices; lifting it never undoes that.
    hihat.reset();
    // Below half way, so the open stroke after it starts without pedal damping.
    hihat.setPedal (0.4f);
    hihat.strike (stroke (46, 1.0f, Articulation::open));
    hihat.setPedal (0.8f);
    EXPECT_NEAR (hihat.getVoice (0).damping, 165.6f, 1.0e-3f);
    // Opening from 0.8 to 0.6 leaves 165.6 in place: damping from the pedal can rise during a
    // voice's life but not fall.
    hihat.setPedal (0.6f);
    EXPECT_NEAR (hihat.getVoice (0).damping, 165.6f, 1.0e-3f);
    // Values outside 0 to 1 are allowed. A pedal of 2 gives 230, the same as a closed stroke, and
    // nothing beyond it.
    hihat.setPedal (-1.0f);
    hihat.setPedal (2.0f);
    EXPECT_NEAR (hihat.getVoice (0).damping, 230.0f, 1.0e-3f);

    // Other cymbals: each stroke edges the sounding voices towards 5 per second; a choke to 70.
    const auto crashSet = makeSet ({ { { 49 }, { 1.0f } } });
    SampledCymbal crash (Piece::crash1, Family::cymbal, crashSet);
    crash.prepare (48000.0);
    crash.configure (settingsWith ([] (PieceSettings&) {}));
    crash.strike (stroke (49, 1.0f));
    crash.strike (stroke (49, 1.0f));
    // One later stroke takes the first voice a tenth of the way from 0 to 5, which is 0.5.
    EXPECT_FLOAT_EQ (crash.getVoice (0).damping, 0.5f);
    // A choke reaches every sounding voice, the newest included, and sets the same 70 whatever
    // damping each had.
    crash.choke();
    EXPECT_FLOAT_EQ (crash.getVoice (0).damping, 70.0f);
    EXPECT_FLOAT_EQ (crash.getVoice (1).damping, 70.0f);
}

TEST (SampledCymbal, PlaysWithoutAllocating)
{
    const auto set = makeSet ({ { { 49 }, { 0.1f, 0.4f, 1.0f } } });
    SampledCymbal cymbal (Piece::crash1, Family::cymbal, set);
    cymbal.prepare (48000.0);
    Output out (512);
    // Built before the counter starts, so the memory of the settings themselves is not counted.
    std::vector<PieceSettings> settings (40);
    for (int k = 0; k < 40; ++k)
    {
        // Stick and weight change on each round, so configure has new values to work out every
        // time and cannot pass by finding nothing to do.
        settings[static_cast<std::size_t> (k)].stick = k % 4;
        settings[static_cast<std::size_t> (k)].weight = 0.5f + 0.05f * static_cast<float> (k);
    }
    nq::test::AllocationCounter counter;
    for (int k = 0; k < 40; ++k)
    {
        cymbal.configure (settings[static_cast<std::size_t> (k)]);
        // The levels run from 0 to 0.9, so strokes of no strength are covered too. Forty strokes
        // over changing settings also exercise voices that start, overlap and end while the
        // counter watches.
        cymbal.strike (stroke (49, 0.1f * static_cast<float> (k % 10)));
        cymbal.setPedal (0.5f);
        cymbal.render (out.buffers(), 512);
    }
    cymbal.choke();
    EXPECT_EQ (counter.count(), 0u);
    for (float x : out.left)
        ASSERT_TRUE (std::isfinite (x));
}
} // namespace
