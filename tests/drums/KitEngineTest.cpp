/*
 * Drives a DrumKit as a host would: prepare it with a rate and block size, hand over settings,
 * send notes and controllers, then pull audio and read back its state. Several tests share one set
 * of settings and one helper that cuts a long render into blocks the kit accepts. Prepare comes
 * first, because the block limit and ring length follow from its arguments. The last test needs no
 * kit and checks microphone gains and delays computed from geometry alone.
 */
#include "nq/drums/engine/DrumKit.h"
#include "nq/drums/mixer/MicRouting.h"
#include "nq/drums/model/Cymbal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace nq::drums;

// Settings in which the current pieces and microphone distances equal their references, so a test
// starts without any offset between the two.
KitSettings quietKit()
{
    KitSettings settings;
    for (auto& piece : settings.pieces)
        piece.head = -1;
    // Copied after the loop, so the references carry the head of -1 as well; copying earlier would
    // leave the two sets different.
    settings.references = settings.pieces;
    for (int c = 0; c < closeChannelCount; ++c)
        settings.mics.closeDistances[static_cast<std::size_t> (c)] =
            settings.referenceMicDistances[static_cast<std::size_t> (c)] = 0.05;
    return settings;
}

struct Rendered
{
    std::vector<float> left, right;
    // Largest magnitude over both channels, 0 for empty ones. A NaN sample leaves p unchanged
    // because the comparison is false, so finiteness has to be tested separately.
    float peak() const
    {
        float p = 0.0f;
        for (const auto* side : { &left, &right })
            for (float x : *side)
                p = std::max (p, std::abs (x));
        return p;
    }
};

Rendered render (DrumKit& kit, int samples)
{
    Rendered out { std::vector<float> (static_cast<std::size_t> (samples)),
                   std::vector<float> (static_cast<std::size_t> (samples)) };
    // Steps by the kit's own limit and shortens the last block: 100 samples with a limit of 64
    // become 64 and 36.
    for (int offset = 0; offset < samples; offset += kit.getMaximumBlockSize())
    {
        const int n = std::min (kit.getMaximumBlockSize(), samples - offset);
        kit.render (out.left.data() + offset, out.right.data() + offset, n);
    }
    return out;
}

TEST (KitEngine, RingLengthCoversFiftyMillisecondsPlusABlock)
{
    struct Case
    {
        double rate;
        int block, ring;
    };
    // 50 ms is 2400 samples at 48 kHz. With a block of 1648 the sum is 4048 and 4096 is enough;
    // with 1696 the sum is exactly 4096 and the ring doubles, so it must be longer than the sum.
    for (const Case c : { Case { 48000, 32, 4096 }, Case { 44100, 512, 4096 }, Case { 48000, 1648, 4096 },
                          Case { 48000, 1696, 8192 } })
    {
        DrumKit kit;
        kit.prepare (c.rate, c.block);
        EXPECT_EQ (kit.getRingLength(), c.ring) << c.block;
        // The limit never drops below 64 here: a block of 32 still reports 64.
        EXPECT_EQ (kit.getMaximumBlockSize(), std::max (64, c.block));
    }
}

TEST (KitEngine, VelocityShapesLevelAndStickSpeed)
{
    EXPECT_NEAR (stickSpeed (0.5f, 1.0f), 0.3 + 9.7 * std::pow (0.5, 1.5), 1e-12);
    EXPECT_NEAR (stickSpeed (0.5f, 1.0f), 3.73, 0.01);
    // Velocities outside 0 to 1 are clamped: 1.3 gives the top speed 0.3 + 9.7 = 10, and -1 gives
    // the bottom speed 0.3.
    EXPECT_DOUBLE_EQ (stickSpeed (1.3f, 2.0f), 10.0);
    EXPECT_DOUBLE_EQ (stickSpeed (-1.0f, 1.0f), 0.3);
}

TEST (KitEngine, ControllersAftertouchAndChokeZones)
{
    DrumKit kit;
    kit.prepare (48000.0, 256);
    kit.setSettings (quietKit());
    auto& hihat = dynamic_cast<Cymbal&> (kit.getInstrument (Piece::hihat));
    // Controller 64 must leave the hi-hat open; controller 4 is the one that closes it.
    kit.controller (64, 127);
    EXPECT_EQ (hihat.getEffectiveClosedness(), 0.0f);
    kit.controller (4, 127);
    EXPECT_EQ (hihat.getEffectiveClosedness(), 1.0f);

    auto& crash = dynamic_cast<Cymbal&> (kit.getInstrument (Piece::crash1));
    kit.noteOn (49, 0.8f);
    EXPECT_FLOAT_EQ (kit.readHit (Piece::crash1), 0.8f);
    EXPECT_EQ (kit.readHit (Piece::crash1), 0.0f); // the reading clears it
    const double ringing = crash.currentLowT60();
    // 63 and 64 straddle the threshold: the first must leave the decay time exactly as it was, the
    // second must choke the crash.
    kit.aftertouch (49, 63);
    EXPECT_EQ (crash.currentLowT60(), ringing);
    kit.aftertouch (49, 64);
    EXPECT_LE (crash.currentLowT60(), 0.18);

    kit.noteOn (49, 0.8f);
    // Empties the hit reading, so the 0 expected below shows that the choke note registered no
    // stroke of its own.
    kit.readHit (Piece::crash1);
    kit.noteOn (78, 1.0f); // crash1's choke zone
    EXPECT_EQ (kit.readHit (Piece::crash1), 0.0f);
    EXPECT_LE (crash.currentLowT60(), 0.18);
    kit.noteOn (60, 1.0f); // no zone: ignored
}

TEST (KitEngine, SilentKitStaysSilentAndAStrokeSounds)
{
    DrumKit kit;
    kit.prepare (48000.0, 128);
    kit.setSettings (quietKit());
    EXPECT_EQ (render (kit, 4096).peak(), 0.0f);
    kit.noteOn (38, 1.0f);
    const Rendered snare = render (kit, 9600);
    EXPECT_GT (snare.peak(), 1e-3f);
    for (float x : snare.left)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (KitEngine, BleedStopsOneRingLengthAfterThePieceFellSilent)
{
    DrumKit kit;
    kit.prepare (48000.0, 64);
    kit.setSettings (quietKit());
    kit.noteOn (36, 1.0f);
    render (kit, 64);
    // The struck kick has rendered one block of 64, and the counter reads that one block.
    EXPECT_EQ (kit.silenceCounter (Piece::kick), 64);
    kit.reset(); // silences the instruments at once
    EXPECT_EQ (kit.silenceCounter (Piece::kick), kit.getRingLength());
    render (kit, 64);
    // Another 64 samples do not push the counter past the ring length, so it has a ceiling there.
    EXPECT_EQ (kit.silenceCounter (Piece::kick), kit.getRingLength());
}

TEST (KitEngine, SnareRendersWhenOnlyTheKickWasStruck)
{
    DrumKit kit;
    kit.prepare (48000.0, 256);
    kit.setSettings (quietKit());
    kit.noteOn (36, 1.0f);
    // 2048 samples are eight whole blocks of 256, so the 256 values read below span one full
    // block.
    render (kit, 2048);
    const float* snare = kit.pieceBuffer (Piece::snare, 0);
    float p = 0.0f;
    for (int i = 0; i < 256; ++i)
        p = std::max (p, std::abs (snare[i]));
    EXPECT_GT (p, 0.0f);
    EXPECT_TRUE (kit.getInstrument (Piece::snare).isActive());
}

TEST (MicRouting, CloseBleedAndRoomPathsFollowTheGeometry)
{
    MicSetup setup;
    setup.bleed = 0.5;
    setup.roomDistance = 4.0;
    setup.closeDistances.fill (0.05);
    const MicRouting routing = computeRouting (setup, 48000.0);
    const MicPaths& snareTop = routing.closeMics[static_cast<std::size_t> (Channel::snareTop)];
    EXPECT_NEAR (snareTop.gains[0], 0.0352163f, 1e-6f);
    EXPECT_EQ (snareTop.delays[0], 87);
    // Index 1 is the snare itself: a close microphone's own piece gets no bleed path.
    EXPECT_EQ (snareTop.gains[1], 0.0f);

    EXPECT_NEAR (routing.roomPositions[0].x, -1.0, 1e-12);
    EXPECT_NEAR (routing.roomPositions[0].y, 4.45, 1e-12);
    EXPECT_EQ (routing.roomMics[0].delays[0], 603);
    EXPECT_NEAR (routing.roomMics[0].gains[0], 0.23210f, 1e-5f);

    setup.roomDistance = 30.0; // far beyond the ring: delays stop at 50 ms
    // The delay stops one sample short of 50 ms: 2400 - 1 = 2399 here and 2205 - 1 = 2204 at 44.1
    // kHz.
    EXPECT_EQ (computeRouting (setup, 48000.0).roomMics[0].delays[0], 2399);
    EXPECT_EQ (computeRouting (setup, 44100.0).roomMics[0].delays[0], 2204);

    // Kick-in bleed is 0.15 and snare-bottom bleed 0.5 of the plain geometry.
    MicSetup plain = setup;
    const MicRouting r = computeRouting (plain, 48000.0);
    const MicPlacement kickIn = closeMicPlacement (Channel::kickIn, 0.05);
    const double d = distance (kickIn.mic, piecePosition (Piece::snare));
    // The bound is bleed share times close distance times the bleed setting over the real
    // distance, 0.00375 / d; the 1e-7 only absorbs float rounding.
    EXPECT_LT (r.closeMics[0].gains[1], 0.15 * 0.05 * 0.5 / d + 1e-7);

    MicSetup xy = setup;
    xy.pattern = 1;
    MicSetup xyWide = xy;
    xyWide.overheadSpacing = 1.5;
    // With pattern 1 the overhead spacing must have no influence, so the gains match exactly.
    EXPECT_EQ (computeRouting (xy, 48000.0).overheads[0].gains, computeRouting (xyWide, 48000.0).overheads[0].gains);
}
} // namespace
