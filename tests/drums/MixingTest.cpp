/*
 * Compares the mixing stages with figures worked out by hand: channel gains and meters, the
 * effects strip, the close microphone's filters, the room's acoustic figures and its impulse
 * response. The stages are tested separately, each prepared with a sample rate where it needs one
 * and then configured before it is read or run. Several checks aim at the ends of a range, where a
 * stage must switch off, hold a value or pass the signal through unchanged. The last test counts
 * how often the room stage recomputes its responses.
 */
#include "nq/drums/mixer/ChannelEffects.h"
#include "nq/drums/mixer/CloseMic.h"
#include "nq/drums/mixer/Mixer.h"
#include "nq/drums/room/RoomResponse.h"
#include "nq/drums/room/RoomShape.h"
#include "nq/drums/room/RoomStage.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using namespace nq::drums;

using nq::dsp::filters::magnitudeDb;

TEST (Mixer, PanLawsSoloMuteAndSilence)
{
    Mixer mixer;
    mixer.prepare (48000.0, 64);
    ChannelSettings left;
    left.pan = -1.0f;
    mixer.setChannel (Channel::snareTop, left);
    auto [l, r] = mixer.targetGains (2, false);
    // Hard left gives the full gain of 1 on the left, with no centre compensation on top.
    EXPECT_FLOAT_EQ (l, 1.0f);
    EXPECT_NEAR (r, 0.0f, 1e-7f);

    ChannelSettings centre;
    mixer.setChannel (Channel::tom1, centre);
    std::tie (l, r) = mixer.targetGains (4, false);
    // The pan law keeps the power constant: in the centre both sides get cos 45 degrees = 0.7071,
    // whose squares add up to 1.
    EXPECT_NEAR (l, 0.70710677f, 1e-6f);
    EXPECT_NEAR (r, 0.70710677f, 1e-6f);

    ChannelSettings stereo;
    stereo.pan = 0.5f;
    stereo.phase = true;
    mixer.setChannel (Channel::overheads, stereo);
    std::tie (l, r) = mixer.targetGains (14, false);
    // The overheads use a balance law instead: pan 0.5 lowers the left to 1 - 0.5 and leaves the
    // right at 1. The phase switch then negates both.
    EXPECT_FLOAT_EQ (l, -0.5f);
    EXPECT_FLOAT_EQ (r, -1.0f);

    ChannelSettings beyond;
    // A pan beyond the range is held to 1, so the result equals hard right.
    beyond.pan = 3.0f;
    mixer.setChannel (Channel::ride, beyond);
    std::tie (l, r) = mixer.targetGains (12, false);
    EXPECT_NEAR (l, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ (r, 1.0f);

    ChannelSettings floor;
    // A level of -60 dB means off and gives exactly 0, while -59.9 dB still gives a gain of about
    // 0.001.
    floor.level = -60.0f;
    mixer.setChannel (Channel::hihat, floor);
    EXPECT_EQ (mixer.targetGains (8, false).first, 0.0f);
    floor.level = -59.9f;
    mixer.setChannel (Channel::hihat, floor);
    EXPECT_GT (mixer.targetGains (8, false).first, 0.0f);

    ChannelSettings mutedSolo;
    // Mute wins over solo on the same channel. The second argument says that some channel is
    // soloed, which silences every channel without solo.
    mutedSolo.mute = mutedSolo.solo = true;
    mixer.setChannel (Channel::kickIn, mutedSolo);
    EXPECT_EQ (mixer.targetGains (0, true).first, 0.0f);
    EXPECT_EQ (mixer.targetGains (15, true).first, 0.0f); // the room without solo
}

TEST (Mixer, GainChangesRampAcrossExactlyOneBlock)
{
    Mixer mixer;
    mixer.prepare (48000.0, 64);
    ChannelSettings c;
    c.pan = -1.0f;
    mixer.setChannel (Channel::kickIn, c);
    std::vector<float> input (8, 1.0f), left (8), right (8);
    Mixer::Inputs inputs;
    inputs.buffers[0] = input.data();
    mixer.mix (inputs, left.data(), right.data(), 8);
    EXPECT_FLOAT_EQ (left[0], 0.0f); // fades in from 0 on the first block
    // The ramp runs from 0 to 1 over the 8 samples of the block, so sample 4 stands at 4/8.
    EXPECT_FLOAT_EQ (left[4], 0.5f);
    // Refilling the input makes this block independent of whatever the previous mix left in the
    // buffer.
    std::fill (input.begin(), input.end(), 1.0f);
    mixer.mix (inputs, left.data(), right.data(), 8);
    EXPECT_FLOAT_EQ (left[0], 1.0f);
    EXPECT_GT (mixer.readPeakDb (Channel::kickIn), -0.01f);
    // Reading a peak clears it, so a second read without new audio returns the floor of -100 dB.
    EXPECT_EQ (mixer.readPeakDb (Channel::kickIn), -100.0f);

    EXPECT_NEAR (mixer.readMasterPeakDb (-3), 0.0f, 0.01f); // side -3 reads the left
    EXPECT_EQ (mixer.readMasterPeakDb (7), -100.0f); // panned hard left: nothing on the right
    mixer.setMasterDb (-60.0f);
    // Without this empty block the master gain would ramp down from 1 during the next one, and its
    // first sample would not be 0.
    mixer.mix (inputs, left.data(), right.data(), 0); // moves every ramp without audio
    std::fill (input.begin(), input.end(), 1.0f);
    mixer.mix (inputs, left.data(), right.data(), 8);
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (mixer.readMasterPeakDb (-3), -100.0f);
}

TEST (ChannelEffects, AllOffIsBitIdenticalAndEqCutsBypassAtTheirEnds)
{
    ChannelEffects strip;
    strip.prepare (48000.0, 256);
    strip.configure (EffectSettings {});
    // The signal is longer than the 256 samples given to prepare, so process also has to cope with
    // a longer call. The fixed seed of the generator repeats the same noise on every run.
    std::vector<float> signal (300);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (auto& x : signal)
        x = noise (random);
    auto copy = signal;
    strip.process (copy.data(), nullptr, 300);
    EXPECT_EQ (copy, signal);

    EffectSettings eq;
    eq.eq = true;
    eq.eqLowCut = 21.0f;
    eq.eqHighCut = 19900.0f;
    const auto curve = ChannelEffects::makeEqualizerCurve (eq, 48000.0);
    // Low cut at 21 Hz and high cut at 19900 Hz still count as off: even at 25 Hz, close to the
    // corner, the response stays flat.
    EXPECT_NEAR (ChannelEffects::equalizerMagnitudeDb (curve, eq, 25.0, 48000.0), 0.0f, 0.01f);
    eq.eqLowCut = 21.5f;
    const auto cut = ChannelEffects::makeEqualizerCurve (eq, 48000.0);
    // From 21.5 Hz the cut is active, and at its own corner it takes off about 3 dB.
    EXPECT_LT (ChannelEffects::equalizerMagnitudeDb (cut, eq, 21.5, 48000.0), -2.5f);

    // A flat equaliser with both cuts bypassed passes the signal unchanged.
    ChannelEffects flat;
    flat.prepare (48000.0, 256);
    eq.eqLowCut = 20.0f;
    eq.eqHighCut = 20000.0f;
    flat.configure (eq);
    copy = signal;
    flat.process (copy.data(), nullptr, 300);
    for (std::size_t i = 0; i < copy.size(); ++i)
        EXPECT_NEAR (copy[i], signal[i], 1e-5f);
}

TEST (ChannelEffects, TransientGainStaysWithinEighteenDecibels)
{
    ChannelEffects strip;
    strip.prepare (48000.0, 64);
    EffectSettings s;
    s.trans = true;
    s.transAttack = 1.0f;
    s.transSustain = 1.0f;
    strip.configure (s);
    // The burst alternates between 0.5 and -0.5 for 200 samples, about 4 ms, followed by silence.
    // Its magnitude is constant, so any change in level comes from the transient gain.
    std::vector<float> burst (4800, 0.0f);
    for (std::size_t i = 0; i < 200; ++i)
        burst[i] = i % 2 == 0 ? 0.5f : -0.5f;
    const auto dry = burst;
    strip.process (burst.data(), nullptr, static_cast<int> (burst.size()));
    // Silent samples are skipped because the gain is found by dividing by the dry sample. The
    // bound of 18 dB is a factor of about 7.94.
    for (std::size_t i = 0; i < burst.size(); ++i)
        if (dry[i] != 0.0f)
        {
            EXPECT_LE (std::abs (burst[i] / dry[i]), std::pow (10.0f, 18.0f / 20.0f) + 1e-3f);
        }
}

TEST (CloseMic, ProximityPresenceAndTransparency)
{
    CloseMic mic;
    mic.prepare (48000.0);
    mic.configure (MicType::dynamicKick, 0.05, 0.1);
    // Measuring at 1 Hz reads the flat bottom of the shelf rather than its slope: 10 * 0.8 * log10
    // (10) = 8 dB.
    EXPECT_NEAR (magnitudeDb (mic.section (1), 1.0, 48000.0), 10.0 * 0.8 * std::log10 (1.0 + 9.0),
                 0.05); // +8.0 dB shelf
    EXPECT_NEAR (magnitudeDb (mic.section (3), 400.0, 48000.0), -6.0, 0.01);
    EXPECT_FLOAT_EQ (mic.getGain(), 2.0f);

    // A distance of zero must still give a finite boost. 226 is 1 + 15 squared where the 0.05 case
    // has 1 + 3 squared, so zero acts like a distance of 0.01.
    mic.configure (MicType::dynamicSnareTom, 0.0, 0.04);
    EXPECT_NEAR (magnitudeDb (mic.section (1), 1.0, 48000.0), 10.0 * 0.7 * std::log10 (226.0), 0.05); // about 16.5 dB
    EXPECT_FLOAT_EQ (mic.getGain(), 4.0f);

    // With the same type on both sides and equal distances there is nothing to correct. All seven
    // sections return to neutral and the gain to 1, replacing the earlier configuration.
    mic.configureRecorded (MicType::ribbon, 0.2, 0.2, MicType::ribbon);
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ (mic.section (s), nq::dsp::filters::BiquadCoefficients<float> {}) << s;
    EXPECT_EQ (mic.getGain(), 1.0f);
}

TEST (RoomShape, TableFiguresOfTheFiveRooms)
{
    struct Case
    {
        double volume, surface, alphaMid, lowT, midT, highT;
    };
    const Case cases[] {
        { 54, 88.6, 0.2842, 0.439, 0.291, 0.241 },   { 486, 405, 0.2367, 0.864, 0.703, 0.565 },
        { 192, 208, 0.1108, 0.612, 1.227, 1.179 },   { 2520, 1172, 0.1057, 3.522, 2.878, 1.680 },
        { 5400, 2040, 0.0853, 4.658, 4.273, 2.497 },
    };
    for (std::size_t i = 0; i < 5; ++i)
    {
        const RoomShape room (roomDefinitions()[i]);
        SCOPED_TRACE (room.name);
        // Volume and surface are exact products of the dimensions. The other tolerances are half a
        // unit in the last printed digit of the table: 5e-5 for four decimals, 5e-4 for three.
        EXPECT_NEAR (room.volume(), cases[i].volume, 1e-9);
        EXPECT_NEAR (room.surface(), cases[i].surface, 1e-9);
        EXPECT_NEAR (room.meanAbsorption (1), cases[i].alphaMid, 5e-5);
        EXPECT_NEAR (room.reverbTime (0), cases[i].lowT, 5e-4);
        EXPECT_NEAR (room.reverbTime (1), cases[i].midT, 5e-4);
        EXPECT_NEAR (room.reverbTime (2), cases[i].highT, 5e-4);
    }
    RoomShape dead (roomDefinitions()[0], 1.0, 0.0);
    // The exact comparison holds because the time is limited to 8 seconds here instead of growing
    // without bound.
    EXPECT_EQ (dead.reverbTime (0), 8.0);
    EXPECT_NEAR (RoomShape().kitOrigin().y, 1.5, 1e-12);
}

TEST (RoomResponse, SmallStudioLengthAndDeterminism)
{
    const RoomShape room;
    const Position left { -0.3, 0.2, 2.0 }, right { 0.3, 0.2, 2.0 };
    const StereoImpulse a = synthesiseRoomResponse (room, { 0.17, 0.31, 0.9 }, left, right, false, 48000.0, 1848);
    // At 48 kHz this is about 0.61 seconds. Both sides must have the same length.
    EXPECT_EQ (a.left.size(), 29141u);
    EXPECT_EQ (a.right.size(), a.left.size());
    // The same arguments must reproduce every sample exactly, so the synthesis may not depend on
    // hidden or shared random state.
    const StereoImpulse b = synthesiseRoomResponse (room, { 0.17, 0.31, 0.9 }, left, right, false, 48000.0, 1848);
    EXPECT_EQ (a.left, b.left);
    EXPECT_NE (a.left, a.right); // the seeds differ
    for (float x : a.left)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (RoomStage, RebuildsOnlyWhenTheKeyChanges)
{
    RoomStage stage;
    MicSetup setup;
    stage.updateResponses (RoomShape(), setup);
    EXPECT_EQ (stage.rebuildCount(), 0); // not prepared
    stage.prepare (48000.0, 256);
    stage.updateResponses (RoomShape(), setup);
    stage.updateResponses (RoomShape(), setup);
    EXPECT_EQ (stage.rebuildCount(), 1);
    // Bleed and close distances are not part of the key, so changing them keeps the responses. The
    // room distance is part of it and forces a rebuild.
    setup.bleed = 0.1;
    setup.closeDistances.fill (0.3);
    stage.updateResponses (RoomShape(), setup);
    EXPECT_EQ (stage.rebuildCount(), 1);
    setup.roomDistance = 6.0;
    stage.updateResponses (RoomShape(), setup);
    EXPECT_EQ (stage.rebuildCount(), 2);
    // Preparing again discards the key even at the same rate, so the next update rebuilds with an
    // unchanged setup.
    stage.prepare (48000.0, 256);
    stage.updateResponses (RoomShape(), setup);
    EXPECT_EQ (stage.rebuildCount(), 3);
}
} // namespace
