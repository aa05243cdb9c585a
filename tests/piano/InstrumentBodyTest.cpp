/*
 * Checks how plate and room responses are synthesised, which delays and gains a zone's paths get,
 * and how InstrumentBody mixes it all into its output. Bodies whose timing matters are given a
 * HeldJobs, so a requested build stays pending until runAll and takes effect in a later call to
 * process. Sections carry spans rather than samples, so the arrays behind them must outlive the
 * call that reads them.
 */
#include "HeldJobs.h"

#include "nq/piano/body/BodyResponse.h"
#include "nq/piano/board/BoardFile.h"
#include "nq/piano/body/InstrumentBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace nq::piano;

namespace
{
const std::array<float, 256> silence {};

PianoEngine::Section silentSection()
{
    PianoEngine::Section section;
    section.boardLeft = section.boardRight = section.directLeft = section.directRight = silence;
    for (auto& zone : section.zones)
        zone = silence;
    return section;
}

/** A steady 110 Hz tone in every signal of a section, continuing from the samples already given. */
struct Tone
{
    std::array<float, 256> samples {};
    // Counts the samples given so far. At 48 kHz a 110 Hz period lasts about 436 samples, so
    // restarting the phase with each section would put a click at its start.
    std::size_t offset = 0;

    // The section views the samples array, so it is valid until the following call and while the
    // Tone lives; n may be at most 256.
    PianoEngine::Section next (std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            samples[i] = 0.1f * (float)std::sin (2.0 * M_PI * 110.0 * (double)(offset + i) / 48000.0);
        offset += n;
        PianoEngine::Section section;
        const std::span<const float> tone (samples.data(), n);
        section.boardLeft = section.boardRight = section.directLeft = section.directRight = tone;
        for (auto& zone : section.zones)
            zone = tone;
        return section;
    }
};
} // namespace

TEST (BodyResponse, RoomShapesFollowTheSizeAndHoldAtTheEnds)
{
    const struct
    {
        // Expected values lie on straight lines: decay 0.5 + 3 x size, predelay 0.005 + 0.025 x
        // size, length predelay + 1.2 x decay. Size 0.5 gives 2.0 s, 0.0175 s and 0.0175 + 2.4 =
        // 2.4175 s. Sizes -1 and 2 must give the results of 0 and 1.
        double size, decay, predelay, length;
    } cases[] { { 0.5, 2.0, 0.0175, 2.4175 },
                { 1.0, 3.5, 0.03, 4.23 },
                { 0.0, 0.5, 0.005, 0.605 },
                { -1.0, 0.5, 0.005, 0.605 },
                { 2.0, 3.5, 0.03, 4.23 } };
    for (const auto& c : cases)
    {
        const auto r = roomShapeFor (c.size);
        EXPECT_NEAR (r.decaySeconds, c.decay, 1e-12) << c.size;
        EXPECT_NEAR (r.predelaySeconds, c.predelay, 1e-12) << c.size;
        EXPECT_NEAR (r.lengthSeconds, c.length, 1e-12) << c.size;
    }
}

TEST (BodyResponse, ResponsesAreRepeatableAndTheChannelsDifferOnlyByTheirSeeds)
{
    const auto& board = boardData (ModelKind::SmallGrand);
    const auto a = synthesisePlate (board, 0.5, 48000.0, 1931);
    const auto b = synthesisePlate (board, 0.5, 48000.0, 1931);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_EQ (a.left.size(), (std::size_t) (0.12 * 48000.0));
    EXPECT_NE (a.left, a.right);
    // The right plate channel equals the left one of the next seed, 1932 after 1931. The room
    // below steps its seed by 7 instead, from 2718 to 2725.
    EXPECT_EQ (synthesisePlate (board, 0.5, 48000.0, 1932).left, a.right);

    const auto room = synthesiseRoom (roomShapeFor (0.3), 48000.0, 2718);
    EXPECT_EQ (room.left, synthesiseRoom (roomShapeFor (0.3), 48000.0, 2718).left);
    EXPECT_EQ (synthesiseRoom (roomShapeFor (0.3), 48000.0, 2725).left, room.right);
    double energy = 0.0;
    for (float v : room.left)
    {
        ASSERT_TRUE (std::isfinite (v));
        energy += (double)v * v;
    }
    EXPECT_NEAR (energy, 1.0, 1e-4); // normalised to unit energy

    // Without a noise band between 0.7 x the crossover and 16 kHz, only the shaped direct impulse is left:
    // the seed no longer matters.
    auto bandless = board;
    // 0.7 x 23000 is 16100 Hz, just above the 16 kHz end, so the band is empty.
    bandless.crossoverHz = 23000.0;
    const auto direct = synthesisePlate (bandless, 0.5, 96000.0, 1).left;
    EXPECT_EQ (direct, synthesisePlate (bandless, 0.5, 96000.0, 99).left);
    EXPECT_TRUE (std::all_of (direct.begin(), direct.end(), [] (float v) { return std::isfinite (v); }));

    // A crossover above half the rate still gives a finite response.
    const auto high = synthesisePlate (bandless, 0.5, 44100.0, 1).left;
    EXPECT_TRUE (std::all_of (high.begin(), high.end(), [] (float v) { return std::isfinite (v); }));
    for (float v : a.left)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (InstrumentBody, ZoneArrivalsTakeTheirPathsAndHoldAtTheLongestDelay)
{
    const double rate = 48000.0;
    const auto& upright = boardData (ModelKind::Upright);
    for (std::size_t z = 0; z < 4; ++z)
        for (const auto side : { BoardData::left, BoardData::right })
        {
            const auto a = zoneArrivals (upright, z, side, 0.5, rate);
            EXPECT_EQ (a.closeLidDelay, 0);
            EXPECT_EQ (a.closeLidGain, 0.0f);
            EXPECT_EQ (a.farLidGain, 0.0f);
        }

    const auto& grand = boardData (ModelKind::SmallGrand);
    // Close right of zone 2 (0.3368 m) is the nearest close path: no delay; close only at distance 0.
    const auto near = zoneArrivals (grand, 2, BoardData::right, 0.0, rate);
    EXPECT_EQ (near.closeDirectDelay, 0);
    // Gain falls with the inverse of the distance: 1.2 / (21.99 x 0.3368) is about 0.162.
    EXPECT_NEAR (near.closeDirectGain, 1.2 / (2.0 * M_PI * 3.5 * 0.3368), 1e-6);
    EXPECT_EQ (near.farDirectGain, 0.0f);
    const auto lid = zoneArrivals (grand, 2, BoardData::right, 0.0, rate);
    // Delays count from the nearest close path, not from the source. The reflection travels 1.2767
    // - 0.3368 = 0.9399 m further, which at 343 m/s and 48 kHz is 131.53 samples, rounded to 132.
    EXPECT_EQ (lid.closeLidDelay, (int)std::floor ((1.2767 - 0.3368) / 343.0 * rate + 0.5));
    EXPECT_NEAR (lid.closeLidGain, 0.85 * 1.2 / (1.2767 * 2.0 * M_PI * 3.5), 1e-6);
    const auto far = zoneArrivals (grand, 2, BoardData::right, 1.0, rate);
    EXPECT_EQ (far.closeDirectGain, 0.0f);
    EXPECT_NEAR (far.farDirectGain, grand.farLevelCompensation() * 1.2 / (2.0 * M_PI * 3.5 * 2.2957), 1e-5);

    auto distant = grand;
    // 30 m would need a delay of about 4151 samples; it is held at 960 - 1 = 959, one sample short
    // of 20 ms.
    distant.zones[0].paths[0][0].distance = 30.0f;
    EXPECT_EQ (zoneArrivals (distant, 0, BoardData::left, 0.0, rate).closeDirectDelay, (int)(0.02 * rate) - 1);
}

TEST (InstrumentBody, ResponsesAreRebuiltOnlyWhenTheirSettingsChange)
{
    auto jobs = std::make_unique<test::HeldJobs>();
    auto* held = jobs.get();
    InstrumentBody body (std::move (jobs));
    body.prepare (48000.0, 256, ModelKind::SmallGrand, 0.5, 0.4);
    // Builds are counted when they are requested: both counts stand at 1 although no job has run
    // yet.
    EXPECT_EQ (body.getPlateBuilds(), 1);
    EXPECT_EQ (body.getRoomBuilds(), 1);
    held->runAll();
    juce::AudioBuffer<float> out (2, 256);
    // The sizes below are read after the jobs have run and a section has been processed. For size
    // 0.4 the room lasts 0.015 + 1.2 x 1.7 = 2.055 s, about 98640 samples.
    body.process (out, 0, 256, silentSection(), boardData (ModelKind::SmallGrand), {});
    EXPECT_EQ (body.getPlateSize(), (int)(0.12 * 48000.0));
    EXPECT_EQ (body.getRoomSize(), (int)(48000.0 * roomShapeFor (0.4).lengthSeconds));

    body.updateResponses (ModelKind::SmallGrand, 0.5, 0.4);
    body.updateResponses (ModelKind::SmallGrand, 0.51, 0.41);
    EXPECT_EQ (body.getPlateBuilds(), 1);
    EXPECT_EQ (body.getRoomBuilds(), 1);
    // The change is measured against the value last built, not the one last asked for: 0.511 is
    // 0.001 from the previous call but 0.011 from the 0.5 in use, so the plate is rebuilt. Small
    // steps thus cannot add up unnoticed.
    body.updateResponses (ModelKind::SmallGrand, 0.511, 0.4);
    EXPECT_EQ (body.getPlateBuilds(), 2);
    EXPECT_EQ (body.getRoomBuilds(), 1);
    body.updateResponses (ModelKind::Upright, 0.511, 0.4);
    EXPECT_EQ (body.getPlateBuilds(), 3);
    // A room count of 2 after this call also shows that the change of model before it left the
    // room alone.
    body.updateResponses (ModelKind::Upright, 0.511, 0.42);
    EXPECT_EQ (body.getRoomBuilds(), 2);

    // A new rate makes both responses stale although model and sizes are unchanged, since their
    // lengths are counted in samples.
    body.prepare (96000.0, 256, ModelKind::Upright, 0.511, 0.42);
    EXPECT_EQ (body.getPlateBuilds(), 4);
    EXPECT_EQ (body.getRoomBuilds(), 3);
}

TEST (InstrumentBody, TheDirectSoundBlendsAgainstTheBoardAndTheLidTakesItsTime)
{
    const double rate = 48000.0;
    const std::array<float, 256> silence {}, one = []
    {
        std::array<float, 256> a {};
        a.fill (1.0f);
        return a;
    }();
    PianoEngine::Section section;
    section.boardLeft = section.boardRight = silence;
    for (auto& zone : section.zones)
        zone = silence;
    section.directLeft = section.directRight = one;

    for (const float soundboard : { 0.0f, 1.0f, 0.5f })
    {
        InstrumentBody body;
        body.prepare (rate, 256, ModelKind::SmallGrand, 0.5, 0.4);
        Perspective p { soundboard, 0.0f, 0.7f, 0.0f, 1.0f };
        juce::AudioBuffer<float> out (2, 256);
        for (int block = 0; block < 20; ++block)
            body.process (out, 0, 256, section, boardData (ModelKind::SmallGrand), p);
        // Open lid, close microphones, no room: a steady direct sound comes out at 0.35 x (1 - soundboard).
        EXPECT_NEAR (out.getSample (0, 255), 0.35f * (1.0f - soundboard), 1e-4f) << soundboard;
        EXPECT_NEAR (out.getSample (1, 255), 0.35f * (1.0f - soundboard), 1e-4f) << soundboard;
    }

    InstrumentBody body;
    body.prepare (rate, 256, ModelKind::SmallGrand, 0.5, 0.4);
    int samples = 0;
    while (body.getLid() > 0.0f && samples < (int)rate)
    {
        body.updateLid (0.0f, 64);
        samples += 64;
    }
    // Closing takes 14400 samples, 225 steps of 64; the tolerance is one step.
    EXPECT_NEAR (samples, 0.3 * rate, 64);
}

TEST (InstrumentBody, TheResponseInPlayStaysUntilItsSuccessorArrivesAndHandsOverGradually)
{
    const double rate = 48000.0;
    // Two bodies alike; the second is asked for a new body and room response whose builds wait.
    auto jobsA = std::make_unique<test::HeldJobs>(), jobsB = std::make_unique<test::HeldJobs>();
    auto *heldA = jobsA.get(), *heldB = jobsB.get();
    InstrumentBody a (std::move (jobsA)), b (std::move (jobsB));
    for (auto* body : { &a, &b })
        body->prepare (rate, 256, ModelKind::SmallGrand, 0.5, 0.4);
    heldA->runAll();
    heldB->runAll();
    const Perspective p { 0.8f, 0.5f, 0.7f, 0.6f, 1.0f };
    const auto& board = boardData (ModelKind::SmallGrand);
    Tone toneA, toneB;
    juce::AudioBuffer<float> outA (2, 256), outB (2, 256);
    float peak = 0.0f, difference = 0.0f;
    const auto play = [&] (int sections, int n)
    {
        // The difference starts afresh in each call, while peak keeps the loudest sample of the
        // first body over the whole test, as the scale for the limits below.
        difference = 0.0f;
        for (int i = 0; i < sections; ++i)
        {
            a.process (outA, 0, n, toneA.next ((std::size_t)n), board, p);
            b.process (outB, 0, n, toneB.next ((std::size_t)n), board, p);
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < n; ++j)
                {
                    peak = std::max (peak, std::abs (outA.getSample (c, j)));
                    difference = std::max (difference, std::abs (outA.getSample (c, j) - outB.getSample (c, j)));
                }
        }
    };
    play (100, 256); // both responses in place and faded in
    // Both bodies run the same arithmetic on the same input, so equality can be exact, and a later
    // difference must come from the new responses.
    EXPECT_EQ (difference, 0.0f);

    b.updateResponses (ModelKind::ConcertGrand, 0.8, 0.9);
    ASSERT_EQ (heldB->waitingCount(), 2u);
    play (40, 256);
    EXPECT_EQ (difference, 0.0f) << "the responses in play go on while their successors are built";

    heldB->runAll();
    // 64 samples are about 1.3 ms: long enough for the successor to make some difference, too
    // short for it to take over.
    play (1, 64);
    EXPECT_GT (difference, 0.0f);
    EXPECT_LT (difference, 0.05f * peak) << "the successor fades in rather than cutting in";
    play (60, 256);
    EXPECT_GT (difference, 0.1f * peak) << "and then plays";
}

// A zone's sound reaches the microphones at its paths' delays however the host cuts the blocks, the longest
// delay included and across the lines' wrap.
TEST (InstrumentBody, ZoneSoundArrivesAtItsDelaysWhateverTheBlockSizes)
{
    const double rate = 48000.0;
    // A copy, as its paths are altered. The body gets the board with each call to process, so the
    // altered paths apply although prepare was given only the model.
    auto board = boardData (ModelKind::SmallGrand);
    // Zone 1 reaches both pairs only along paths at the longest delay, without a lid reflection.
    for (auto& perspective : board.zones[1].paths)
        for (auto& path : perspective)
        {
            path.distance = 30.0f;
            path.lidDistance = 0.0f;
        }
    const std::size_t zone = 1, total = 4000, impulseAt = 1500;
    const auto left = zoneArrivals (board, zone, BoardData::left, 0.0, rate);
    const auto right = zoneArrivals (board, zone, BoardData::right, 0.0, rate);
    const auto longest = (std::size_t) (0.02 * rate) - 1;
    for (const auto& a : { left, right })
    {
        ASSERT_EQ ((std::size_t)a.closeDirectDelay, longest);
        ASSERT_GT (a.closeDirectGain, 0.0f);
        ASSERT_EQ (a.closeLidGain, 0.0f);
    }

    // Silence, then a click and a noise that the lines carry through every position and wrap.
    std::vector<float> signal (total, 0.0f);
    std::uint32_t seed = 12345u;
    signal[impulseAt] = 1.0f;
    for (std::size_t i = impulseAt + 1; i < total; ++i)
    {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each run. The
        // upper 24 bits fit a float exactly and, divided by 2^24 and shifted, give values from
        // -0.5 to just under 0.5.
        seed = seed * 1664525u + 1013904223u;
        signal[i] = (float)(seed >> 8) / 16777216.0f - 0.5f;
    }
    const auto render = [&] (const std::vector<std::size_t>& blocks)
    {
        InstrumentBody body (std::make_unique<test::HeldJobs>()); // no response arrives: the plate stays dry
        body.prepare (rate, 256, ModelKind::SmallGrand, 0.5, 0.4);
        const Perspective p { 1.0f, 0.0f, 0.7f, 0.0f, 1.0f };
        juce::AudioBuffer<float> out (2, 256);
        std::vector<float> rendered;
        for (std::size_t done = 0, b = 0; done < total; ++b)
        {
            // Block sizes are taken in turn and the last is cut to what remains: 1, 37, 256 and
            // 100 make 394 per round, ten rounds reach 3940, then 1, 37 and a shortened 22 reach
            // 4000.
            const std::size_t n = std::min (blocks[b % blocks.size()], total - done);
            PianoEngine::Section section = silentSection();
            section.zones[zone] = std::span<const float> (signal.data() + done, n);
            for (std::size_t z = 0; z < 4; ++z)
                if (z != zone)
                    section.zones[z] = std::span<const float> (silence.data(), n);
            section.boardLeft = section.boardRight = section.directLeft = section.directRight =
                std::span<const float> (silence.data(), n);
            body.process (out, 0, (int)n, section, board, p);
            for (std::size_t i = 0; i < n; ++i)
                rendered.push_back (out.getSample (0, (int)i));
            done += n;
        }
        return rendered;
    };

    const auto whole = render ({ 256 });
    std::size_t onset = 0;
    // Before sample 1500 + 959 = 2459 the output must be exactly zero, not merely quiet.
    while (onset < total && whole[onset] == 0.0f)
        ++onset;
    EXPECT_EQ (onset, impulseAt + longest);
    for (const auto& blocks : std::vector<std::vector<std::size_t>> { { 1, 37, 256, 100 }, { 255 }, { 7, 200 } })
    {
        const auto cut = render (blocks);
        ASSERT_EQ (cut.size(), whole.size());
        for (std::size_t i = 0; i < total; ++i)
            ASSERT_NEAR (cut[i], whole[i], 1e-6f) << "sample " << i << " first block " << blocks[0];
    }
}
