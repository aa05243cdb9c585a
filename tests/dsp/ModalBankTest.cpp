/*
 * Tests a bank of decaying sine modes against the closed formula for one mode, against its own
 * sample-by-sample path and against twin banks. A bank is prepared with a rate and a capacity and
 * then loaded with modes; plucks set the modes ringing at once and forces drive them, after which
 * samples are drawn one at a time or in blocks. The block loops exist for more than one kind of
 * processor, and each one available must agree with the single-sample path. Comparisons are exact
 * where the same arithmetic is expected, and have a tolerance where sums are added in another
 * order.
 */
#include "nq/dsp/modal/ModalBank.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using namespace nq::dsp::modal;

constexpr double twoPi = 2.0 * std::numbers::pi;

// The buffer starts at zero because renderBlock adds to what it finds. The empty span asks for no
// tap output. The bank keeps its state, so a second call carries on from the first.
std::vector<float> render (ModalBank& bank, std::size_t numSamples)
{
    std::vector<float> out (numSamples, 0.0f);
    bank.renderBlock (out, {});
    return out;
}

// A mode whose real part was set to 1 rings as rho^n * sin(n * theta); the
// first rendered sample is n = 1.
double ringing (double frequency, double decay, double sampleRate, std::size_t n)
{
    // A negative decay counts as none, so the expected ring keeps its level instead of growing.
    const double rho = std::exp (-std::max (decay, 0.0) / sampleRate);
    return std::pow (rho, double (n)) * std::sin (double (n) * twoPi * frequency / sampleRate);
}

/** Runs a check on each loop this processor has (the baseline always), naming the loop in failures. */
template <typename Check>
void onEachLoop (const Check& check)
{
    // A loop the processor lacks is passed over, so the same test runs on machines without AVX2.
    for (const auto path : { KernelPath::baseline, KernelPath::avx2Fma })
    {
        if (!ModalBank::isAvailable (path))
            continue;
        SCOPED_TRACE (path == KernelPath::baseline ? "baseline loop" : "AVX2 loop");
        check (path);
    }
}

// A capacity of 0 means just enough for the modes given. A larger one leaves room to load more
// later, because prepare fixes the capacity and setModes has to fit into it.
ModalBank bankWith (double sampleRate, std::vector<Mode> modes, std::size_t capacity = 0)
{
    ModalBank bank;
    bank.prepare (sampleRate, capacity == 0 ? modes.size() : capacity);
    bank.setModes (modes);
    return bank;
}

TEST (ModalBank, ModesRingAtTheirFrequencyAndDecayAtEveryRate)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // The modes include one close to the top of the band, at 0.41 of the rate, and one with a
        // negative decay, which must ring like an undamped one.
        for (const auto& [frequency, decay] : std::array<std::pair<double, double>, 5> {
                 { { 55.0, 3.0 }, { 134.4, 0.5 }, { 3037.22, 20.0 }, { 0.41 * rate, 200.0 }, { 340.0, -4.0 } } })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz rate, mode " << frequency << " Hz, decay " << decay);
            auto bank = bankWith (rate, { { frequency, decay, 1.0, 1.0f, 0.0f } });
            ASSERT_EQ (bank.size(), 1u);
            // A pluck of 1 without a phase sets the real part to 1, the starting point that
            // ringing assumes.
            bank.pluck (std::array { 1.0f });
            const auto out = render (bank, 1500);
            // Sample n is found at index n - 1, because the bank moves on one step before its
            // first output.
            for (std::size_t n : { 1u, 2u, 7u, 100u, 1499u })
                EXPECT_NEAR (out[n - 1], ringing (frequency, decay, rate, n), 5e-4) << "sample " << n;
        }
    }
}

TEST (ModalBank, SkipsModesOutsideTheBandAndBeyondTheCapacity)
{
    // Frequencies of zero, below zero, NaN or half the rate are not loaded. That leaves 100, 200,
    // 300 and 400, of which a capacity of 3 takes the first three.
    const std::vector<Mode> modes { { 0.0, 1.0, 1.0, 1.0f, 0.0f },     { 100.0, 1.0, 1.0, 1.0f, 0.0f },
                                    { 24000.0, 1.0, 1.0, 1.0f, 0.0f }, { -5.0, 1.0, 1.0, 1.0f, 0.0f },
                                    { NAN, 1.0, 1.0, 1.0f, 0.0f },     { 200.0, 1.0, 1.0, 1.0f, 0.0f },
                                    { 300.0, 1.0, 1.0, 1.0f, 0.0f },   { 400.0, 1.0, 1.0, 1.0f, 0.0f } };
    const std::array expected { 100.0, 200.0, 300.0 };
    for (std::size_t slot = 0; slot < expected.size(); ++slot)
    {
        auto bank = bankWith (48000.0, modes, 3);
        ASSERT_EQ (bank.size(), 3u);
        std::array<float, 3> oneHot {};
        oneHot[slot] = 1.0f;
        // Gains are given per loaded slot, not per entry of the list: slot 0 is the 100 Hz mode
        // although it stands second. With the same gains for output and tap, the last tap must
        // equal the last output.
        bank.setGains (oneHot, oneHot);
        bank.pluck (std::array { 1.0f, 1.0f, 1.0f });
        const auto out = render (bank, 200);
        for (std::size_t n : { 1u, 50u, 200u })
            EXPECT_NEAR (out[n - 1], ringing (expected[slot], 1.0, 48000.0, n), 1e-4) << "slot " << slot;
        EXPECT_FLOAT_EQ (bank.tap(), out.back());
    }
}

TEST (ModalBank, ForceRingsThroughTheInputGainOneSampleLater)
{
    const double rate = 48000.0, frequency = 1000.0, decay = 10.0, inputGain = 2.5;
    auto bank = bankWith (rate, { { frequency, decay, inputGain, 2.0f, 0.5f } });
    // The force enters the state after the output was taken, so it is first heard in the next
    // sample.
    EXPECT_EQ (bank.processSample (1.0f), 0.0f);
    // The input gain is divided by the angular frequency and the rate, here 2.5 / (6283 * 48000),
    // about 8.3e-9. With outputs that small the tolerance has to be a fraction of the scale; a
    // fixed 1e-4 would pass on silence.
    const double scale = inputGain / (twoPi * frequency * rate);
    for (std::size_t n = 1; n <= 300; ++n)
    {
        const float out = bank.processSample (0.0f);
        ASSERT_NEAR (out, 2.0 * scale * ringing (frequency, decay, rate, n), 1e-4 * 2.0 * scale) << "sample " << n;
        // The tap gain of 0.5 is a quarter of the output gain of 2, and both read the same state.
        ASSERT_FLOAT_EQ (bank.tap(), out * 0.25f);
    }
}

TEST (ModalBank, RenderBlockAddsToWhatTheBuffersHold)
{
    const std::vector<Mode> modes { { 220.0, 4.0, 1.0, 1.0f, -0.5f }, { 1330.0, 9.0, 1.0, 0.3f, 2.0f } };
    // Both banks get the same modes and pluck, so they differ only in what their buffers hold
    // beforehand.
    auto clean = bankWith (44100.0, modes);
    auto added = bankWith (44100.0, modes);
    for (auto* bank : { &clean, &added })
        bank->pluck (std::array { 1.0f, 0.7f });

    std::vector<float> cleanOut (300, 0.0f), cleanTap (300, 0.0f), out (300), tap (300);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        out[i] = 0.25f * float (i % 5);
        tap[i] = -1.0f + 0.01f * float (i);
    }
    const auto before = out;
    const auto tapBefore = tap;
    clean.renderBlock (cleanOut, cleanTap);
    added.renderBlock (out, tap);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_FLOAT_EQ (out[i], before[i] + cleanOut[i]) << i;
        ASSERT_FLOAT_EQ (tap[i], tapBefore[i] + cleanTap[i]) << i;
    }
    // tap gives the bank's own last sum, without the buffer content it was added to.
    EXPECT_FLOAT_EQ (added.tap(), cleanTap.back());
    // Guards against two silent banks passing the comparison.
    EXPECT_GT (std::abs (cleanOut[10]), 0.01f);
}

TEST (ModalBank, UndampedModesNeverGrowOverLongNotes)
{
    // A minute of a mode that never decays, across the range. Rounding in the
    // float rotation lets it fade slowly, but it must never swell.
    for (const double rate : { 44100.0, 48000.0, 192000.0 })
    {
        for (const double fraction : { 0.0004, 0.0123, 0.125, 0.2501, 0.37, 0.4999 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz rate, mode at " << fraction << " of the rate");
            auto bank = bankWith (rate, { { fraction * rate, 0.0, 1.0, 1.0f, 0.0f } });
            bank.pluck (std::array { 1.0f });
            std::vector<float> block (4096);
            // Whole blocks only: at 48 kHz, 703 blocks of 4096 samples make just under a minute.
            const auto blocks = std::size_t (60.0 * rate) / block.size();
            // The block is not cleared between calls, as the energy of the modes is all that is
            // read.
            for (std::size_t b = 0; b < blocks; ++b)
                bank.renderBlock (block, {});
            EXPECT_LE (bank.outputEnergy(), 1.0f + 1e-3f);
            // 0.15 of the energy is a fade of about 8 dB over the minute, the most that rounding
            // may cost.
            EXPECT_GE (bank.outputEnergy(), 0.15f);
        }
    }
}

TEST (ModalBank, FewerModesSilenceTheDroppedOnesAndKeepTheRestRinging)
{
    const Mode first { 180.0, 2.0, 1.0, 1.0f, 1.0f };
    const std::vector<Mode> three { first, { 470.0, 2.0, 1.0, 1.0f, 1.0f }, { 910.0, 2.0, 1.0, 1.0f, 1.0f } };
    auto bank = bankWith (48000.0, three);
    // The same capacity as the bank beside it, so that all three modes can be loaded further down.
    auto alone = bankWith (48000.0, { first }, 3);
    bank.pluck (std::array { 1.0f, 1.0f, 1.0f });
    alone.pluck (std::array { 1.0f });
    // Both banks ring for the same time, so that their first modes are in the same state when the
    // others are dropped.
    render (bank, 100);
    render (alone, 100);

    // Loading a shorter list keeps the states of the slots that remain; only those past the end
    // are silenced.
    bank.setModes (std::span (three).first (1));
    EXPECT_EQ (bank.size(), 1u);
    EXPECT_EQ (bank.outputEnergy(), alone.outputEnergy());
    EXPECT_GT (bank.outputEnergy(), 0.5f);

    // Loading all three again: the two that dropped out come back silent.
    bank.setModes (three);
    // This bank's second and third mode were never plucked. Equal output therefore proves that the
    // other bank's dropped modes came back at zero and not where they had stopped.
    alone.setModes (three);
    EXPECT_EQ (render (bank, 200), render (alone, 200));
}

TEST (ModalBank, DetuneMovesTheFrequencyAndSetDecayOrAZeroOffsetUndoesIt)
{
    const double rate = 48000.0, frequency = 500.0, decay = 5.0;
    const std::vector<Mode> modes { { frequency, decay, 1.0, 1.0f, 0.0f } };
    auto reference = bankWith (rate, modes);
    auto detuned = bankWith (rate, modes);
    auto restoredByDecay = bankWith (rate, modes);
    auto restoredByZero = bankWith (rate, modes);
    // The offset is relative: 0.01 moves 500 Hz to 505 Hz.
    detuned.detune (std::array { 0.01f });
    restoredByDecay.detune (std::array { 0.01f });
    // Setting the decay works the mode out afresh from its frequency and drops the offset, so the
    // result is identical to the reference. The zero offset below takes another way and only comes
    // close.
    restoredByDecay.setDecay (0, decay);
    restoredByZero.detune (std::array { 0.01f });
    restoredByZero.detune (std::array { 0.0f });
    for (auto* bank : { &reference, &detuned, &restoredByDecay, &restoredByZero })
        bank->pluck (std::array { 1.0f });

    const auto expected = render (reference, 1000);
    const auto moved = render (detuned, 1000);
    EXPECT_EQ (render (restoredByDecay, 1000), expected);
    const auto zero = render (restoredByZero, 1000);
    for (std::size_t n = 1; n <= 1000; n += 111)
    {
        EXPECT_NEAR (zero[n - 1], expected[n - 1], 1e-4); // the radius is kept in float
        EXPECT_NEAR (moved[n - 1], ringing (frequency * 1.01, decay, rate, n), 5e-4);
    }
    // After 1000 samples the extra 5 Hz amounts to a tenth of a cycle, enough for a plain
    // difference between the two.
    EXPECT_GT (std::abs (moved[999] - expected[999]), 0.05f);
}

TEST (ModalBank, RampedPluckArrivesAlongARaisedCosine)
{
    // Without decay, the ratio of ramped to plain output shows the ramp alone. The second mode has
    // no output gain, and the first stays clear of zero over these eight samples, so the division
    // is sound.
    const std::vector<Mode> modes { { 300.0, 0.0, 1.0, 1.0f, 0.0f }, { 2100.0, 0.0, 1.0, 0.0f, 0.0f } };
    const std::array amplitudes { 1.0f, 0.8f };
    const std::array phases { 0.3f, 1.1f };

    auto plain = bankWith (48000.0, modes);
    plain.pluck (amplitudes, phases);
    const auto full = render (plain, 8);

    auto ramped = bankWith (48000.0, modes);
    ramped.pluck (amplitudes, phases, 4);
    std::vector<float> nothing;
    ramped.renderBlock (nothing, {}); // an empty block does not step the ramp
    const auto out = render (ramped, 8);
    // After k of 4 samples the part that has arrived is (1 - cos(pi * k / 4)) / 2: 0.146, 0.5,
    // 0.854, then 1 from there on.
    const std::array arrived { 0.1464466f, 0.5f, 0.8535534f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    for (std::size_t k = 0; k < out.size(); ++k)
        EXPECT_NEAR (out[k] / full[k], arrived[k], 1e-5) << "sample " << k;

    // Lengths of 0 and 1 leave nothing to spread, so the pluck must land in full before the first
    // sample, exactly as without a ramp.
    for (const std::size_t length : { 0u, 1u })
    {
        auto atOnce = bankWith (48000.0, modes);
        atOnce.pluck (amplitudes, phases, length);
        EXPECT_EQ (render (atOnce, 8), full) << "over " << length << " samples";
    }
}

TEST (ModalBank, ANewRampLandsTheRestOfTheRunningOneAtOnce)
{
    const std::vector<Mode> modes { { 440.0, 0.0, 1.0, 1.0f, 0.0f } };
    auto plain = bankWith (48000.0, modes);
    auto ramped = bankWith (48000.0, modes);
    plain.pluck (std::array { 1.0f }, std::array { 0.0f });
    ramped.pluck (std::array { 1.0f }, std::array { 0.0f }, 16);
    // Rendered only to keep the plain bank in step; the outputs are thrown away.
    render (plain, 3);
    render (ramped, 3);
    // Three of 16 samples into the ramp, only about 8 percent has arrived. The new pluck has no
    // strength of its own but takes over the ramp, so the other 92 percent must land now and not
    // be lost.
    ramped.pluck (std::array { 0.0f }, std::array { 0.0f }, 4);
    const auto expected = render (plain, 50);
    const auto out = render (ramped, 50);
    for (std::size_t k = 0; k < out.size(); ++k)
        ASSERT_NEAR (out[k], expected[k], 1e-5) << k;
}

TEST (ModalBank, AnEmptyBankIsSilent)
{
    ModalBank unprepared;
    // A bank that was never prepared can be asked for samples and gives zero.
    EXPECT_EQ (unprepared.advance(), 0.0f);
    EXPECT_EQ (render (unprepared, 10), std::vector<float> (10, 0.0f));

    // 30 kHz is above half the rate, so the bank is prepared but holds no mode.
    auto bank = bankWith (48000.0, { { 30000.0, 1.0, 1.0, 1.0f, 1.0f } }, 4);
    EXPECT_EQ (bank.size(), 0u);
    bank.excite (1.0f);
    // Two amplitudes for no modes: the extra ones must be ignored.
    bank.pluck (std::array { 1.0f, 1.0f });
    EXPECT_EQ (bank.advance(), 0.0f);
    EXPECT_EQ (bank.tap(), 0.0f);
    EXPECT_EQ (bank.outputEnergy(), 0.0f);
    std::vector<float> out (70, 0.5f), tap (70, 0.25f);
    bank.renderBlock (out, tap);
    // Since rendering adds, an empty bank has to leave the buffers as they were. 70 samples also
    // cross the end of a 64-sample chunk.
    EXPECT_EQ (out, std::vector<float> (70, 0.5f));
    EXPECT_EQ (tap, std::vector<float> (70, 0.25f));
}

// Spreads frequency, decay and gains with different periods (7, 11 and 3), so that neighbouring
// modes differ and a mix-up between lanes would change the sum. Every third tap gain is 0, the
// others are -1 or 1.
std::vector<Mode> manyModes (std::size_t count)
{
    std::vector<Mode> modes;
    for (std::size_t k = 0; k < count; ++k)
        modes.push_back ({ 60.0 * double (k + 1) * (1.0 + 0.013 * double (k % 7)), 1.0 + double (k % 11), 1000.0,
                           1.0f / float (k + 1), float (k % 3) - 1.0f });
    return modes;
}

TEST (ModalBank, EveryCompiledLoopMatchesTheSampleBySampleSum)
{
    // 45 modes: one block of 32, then a group of eight and a partial group; 20 and 9: three and
    // two groups and no block. The groups after the last block run in one loop. Blocks of 100
    // samples cross the loop's 64-sample chunks.
    for (const std::size_t count : { 45u, 20u, 9u })
    {
        SCOPED_TRACE (count);
        const auto modes = manyModes (count);
        std::vector<float> amplitudes (modes.size()), phases (modes.size());
        for (std::size_t k = 0; k < modes.size(); ++k)
        {
            amplitudes[k] = 1.0f - 0.01f * float (k);
            phases[k] = 0.37f * float (k);
        }

        // The reference uses advance alone, one sample at a time, and reads the tap after each
        // step because tap reports the last sample.
        auto stepped = bankWith (48000.0, modes, 50);
        stepped.pluck (amplitudes, phases);
        std::vector<float> expected, expectedTap;
        for (int n = 0; n < 3000; ++n)
        {
            expected.push_back (stepped.advance());
            expectedTap.push_back (stepped.tap());
        }

        const auto check = [&] (KernelPath path)
        {
            auto bank = bankWith (48000.0, modes, 50);
            // The loop is chosen before the pluck, so the whole ring is computed by it.
            bank.setKernelPath (path);
            ASSERT_EQ (bank.getKernelPath(), path);
            bank.pluck (amplitudes, phases);
            std::vector<float> out (3000, 0.0f), tap (3000, 0.0f);
            // Each call covers one full chunk of 64 and a rest of 36, and must take up the states
            // where the last call left them.
            for (std::size_t start = 0; start < out.size(); start += 100)
                bank.renderBlock (std::span (out).subspan (start, 100), std::span (tap).subspan (start, 100));
            // Tolerance: the loops and the per-sample sum add in different orders.
            for (std::size_t n = 0; n < out.size(); ++n)
            {
                ASSERT_NEAR (out[n], expected[n], 2e-5) << n;
                ASSERT_NEAR (tap[n], expectedTap[n], 2e-5) << n;
            }
            EXPECT_FLOAT_EQ (bank.tap(), tap.back());
        };
        onEachLoop (check);
    }
}

TEST (ModalBank, EveryFreeLoopRingsAlikeWithAndWithoutATapOutput)
{
    // Without a tap output a loop leaves the tap sums out and finds the last one from the
    // states: the output and the tap must be the very same. 45 modes (a block of 32, a group
    // and a partial group) in runs that end inside the 64-sample chunks and off eight.
    const auto modes = manyModes (45);
    std::vector<float> amplitudes (modes.size()), phases (modes.size());
    for (std::size_t k = 0; k < modes.size(); ++k)
    {
        amplitudes[k] = 1.0f - 0.01f * float (k);
        phases[k] = 0.37f * float (k);
    }
    const auto check = [&] (KernelPath path)
    {
        auto withTap = bankWith (48000.0, modes, 50), withoutTap = bankWith (48000.0, modes, 50);
        for (auto* bank : { &withTap, &withoutTap })
        {
            bank->setKernelPath (path);
            bank->pluck (amplitudes, phases);
        }
        // Both outputs start at 0.25 to include the adding. The tap buffer starts at 0 so that its
        // last entry can equal tap() exactly.
        std::vector<float> out (2000, 0.25f), alone (2000, 0.25f), tap (2000, 0.0f);
        // The run lengths go 1, 14, 27, 40, 53, 66, 79, 92, 15 and so on; the last one is cut to
        // fit the buffer.
        for (std::size_t start = 0, run = 1; start < out.size(); start += run, run = run % 90 + 13)
        {
            const auto n = std::min (run, out.size() - start);
            withTap.renderBlock (std::span (out).subspan (start, n), std::span (tap).subspan (start, n));
            withoutTap.renderBlock (std::span (alone).subspan (start, n), {});
            ASSERT_EQ (withoutTap.tap(), withTap.tap()) << start;
            ASSERT_EQ (withTap.tap(), tap[start + n - 1]) << start;
        }
        for (std::size_t n = 0; n < out.size(); ++n)
            ASSERT_EQ (alone[n], out[n]) << n;
        // Shows that the bank sounded at all; two silent banks would agree as well.
        EXPECT_NE (out.back(), 0.25f);
    };
    onEachLoop (check);
}

TEST (ModalBank, AFreeRingDropsAGroupFarBelowItsLoudestAndAStrokeWakesIt)
{
    // Eight slow modes, then eight that decay at 200/s and fall 100 dB below the ring within
    // about 60 ms. The two-group bank must sound as the slow group alone once the fast group
    // is gone (to the bit: its states are then zero), stay within a hundred-thousandth of the
    // full ring before, and ring in full again after a pluck.
    std::vector<Mode> slow, both;
    for (int k = 0; k < 16; ++k)
    {
        // The first eight modes fill one group of eight and the fast ones the next, so the fast
        // group can be dropped as a whole without touching a slow mode.
        const Mode mode { k < 8 ? 110.0 * (k + 1) : 1000.0 + 90.0 * k, k < 8 ? 1.0 : 200.0, 1000.0, 1.0f, 0.5f };
        both.push_back (mode);
        if (k < 8)
            slow.push_back (mode);
    }
    const auto check = [&] (KernelPath path)
    {
        // Three banks: "full" may drop its fast group, "alone" never had one, and "reference"
        // gives the ring that "full" is measured against.
        auto full = bankWith (48000.0, both), alone = bankWith (48000.0, slow), reference = bankWith (48000.0, both);
        for (auto* bank : { &full, &alone, &reference })
            bank->setKernelPath (path);
        const std::vector<float> ones (16, 1.0f);
        full.pluck (ones);
        alone.pluck (std::span (ones).first (8));
        reference.pluck (ones);
        std::size_t firstEqual = 0;
        float peak = 0.0f, worst = 0.0f;
        for (std::size_t start = 0; start < 14400; start += 64)
        {
            std::vector<float> a (64, 0.0f), b (64, 0.0f);
            full.renderBlock (a, {});
            alone.renderBlock (b, {});
            for (std::size_t k = 0; k < 64; ++k)
            {
                // Stepped with advance, once for each sample of the block, so that it stays level
                // with the other two banks.
                const float expected = reference.advance();
                peak = std::max (peak, std::abs (expected));
                worst = std::max (worst, std::abs (a[k] - expected));
            }
            // 0 stands for "not yet found". Once the two blocks are equal they must stay so, which
            // the check below repeats for every later block.
            if (a == b && firstEqual == 0)
                firstEqual = start;
            if (firstEqual != 0)
            {
                ASSERT_EQ (a, b) << start;
            }
        }
        // 100 dB is a factor of 100000, which takes ln(100000) / 200 = 58 ms, about 2760 samples.
        // The bounds are 20 ms, where the fast group is only some 35 dB down, and 100 ms.
        EXPECT_GT (firstEqual, 960u) << "the fast group went while it still sounded";
        EXPECT_LT (firstEqual, 4800u) << "the fast group was never dropped";
        EXPECT_LT (worst, 1e-5f * peak);

        full.pluck (ones);
        alone.pluck (std::span (ones).first (8));
        std::vector<float> a (64, 0.0f), b (64, 0.0f);
        full.renderBlock (a, {});
        alone.renderBlock (b, {});
        // If the dropped group slept through the pluck, both banks would again give the same
        // block.
        EXPECT_NE (a, b) << "the pluck did not wake the dropped group";
    };
    onEachLoop (check);
}

TEST (ModalBank, DrivenLoopsMatchProcessingSampleBySample)
{
    // A force that changes every sample, in runs of 37, on banks kept in registers (one partial group,
    // two groups, four groups, six with a partial last one) and on one too large for them.
    std::vector<float> force (2000);
    for (std::size_t n = 0; n < force.size(); ++n)
        force[n] = n < 40 ? 0.5f : 0.05f * std::sin (0.013f * float (n)) * std::sin (0.0007f * float (n * n % 9973));

    for (const std::size_t count : { 5u, 16u, 30u, 45u, 61u })
    {
        SCOPED_TRACE (count);
        const auto modes = manyModes (count);
        auto stepped = bankWith (48000.0, modes, 64);
        std::vector<float> expected, expectedTap;
        float peak = 0.0f;
        for (const float f : force)
        {
            expected.push_back (stepped.processSample (f));
            expectedTap.push_back (stepped.tap());
            peak = std::max ({ peak, std::abs (expected.back()), std::abs (expectedTap.back()) });
        }
        // The tolerance is a fraction of the peak, so the peak itself has to be well above
        // nothing.
        ASSERT_GT (peak, 1e-4f);
        // One free sample after the last force, kept to check the change from driven to free
        // ringing.
        const float expectedNext = stepped.advance();
        // The vector sums round differently: a hundred-thousandth of the peak per sample, not more.
        const float tolerance = 1e-5f * peak;

        const auto check = [&] (KernelPath path)
        {
            auto bank = bankWith (48000.0, modes, 64);
            bank.setKernelPath (path);
            // Filled with 7 because renderDriven, unlike renderBlock, replaces what the buffers
            // hold; anything left over or added would be far off.
            std::vector<float> out (force.size(), 7.0f), tap (force.size(), 7.0f);
            for (std::size_t start = 0; start < out.size(); start += 37)
            {
                // 2000 is not a multiple of 37, so the last run has only 2 samples.
                const std::size_t m = std::min<std::size_t> (37, out.size() - start);
                bank.renderDriven (force.data() + start, out.data() + start, tap.data() + start, m);
            }
            for (std::size_t n = 0; n < out.size(); ++n)
            {
                ASSERT_NEAR (out[n], expected[n], tolerance) << n;
                ASSERT_NEAR (tap[n], expectedTap[n], tolerance) << n;
            }
            EXPECT_FLOAT_EQ (bank.tap(), tap.back());
            // The next free sample follows on from the driven ones.
            std::vector<float> next (1, 0.0f), none;
            bank.renderBlock (next, none);
            EXPECT_NEAR (next[0], expectedNext, tolerance);
        };
        onEachLoop (check);
    }
}

TEST (ModalBank, ADrivenBankWithFewerModesRingsOnlyTheModesItKept)
{
    // 14 modes shrunk to 10: the last group of eight keeps four lanes that dropped out, which
    // must take no force and give no sound, whatever loop drives them.
    const auto modes = manyModes (14);
    const auto kept = std::span (modes).first (10);
    std::vector<float> force (600, 0.0f);
    for (std::size_t n = 0; n < force.size(); ++n)
        force[n] = 0.2f * std::sin (0.05f * float (n));

    const auto check = [&] (KernelPath path)
    {
        auto shrunk = bankWith (48000.0, modes, 14);
        shrunk.setModes (kept);
        // Has the same capacity but never held the four extra modes. Both banks do the same
        // arithmetic on ten modes, so the outputs can be compared for equality.
        auto fresh = bankWith (48000.0, std::vector<Mode> (kept.begin(), kept.end()), 14);
        std::vector<float> out[2], tap[2];
        for (auto* bank : { &shrunk, &fresh })
        {
            bank->setKernelPath (path);
            const auto which = bank == &shrunk ? 0 : 1;
            out[which].assign (force.size(), 0.0f);
            tap[which].assign (force.size(), 0.0f);
            // No pluck comes first: all sound stems from the force, so a dropped lane that still
            // took force would be heard.
            bank->renderDriven (force.data(), out[which].data(), tap[which].data(), force.size());
        }
        // Makes sure that the force was heard before two outputs are called equal.
        ASSERT_GT (*std::max_element (out[1].begin(), out[1].end()), 1e-6f);
        EXPECT_EQ (out[0], out[1]);
        EXPECT_EQ (tap[0], tap[1]);
    };
    onEachLoop (check);
}

TEST (ModalBank, NothingButPrepareAllocates)
{
    const auto modes = manyModes (40);
    const std::vector<float> values (40, 0.5f);
    ModalBank bank;
    bank.prepare (96000.0, 40);
    // The buffers are made before the counter starts, and the render helper is not used because it
    // creates a vector on each call.
    std::vector<float> out (512), tap (512);

    nq::test::AllocationCounter allocations;
    bank.setModes (modes);
    bank.setGains (values, values);
    bank.detune (values);
    bank.setDecay (3, 2.0);
    bank.pluck (values);
    bank.pluck (values, values);
    // The ramped pluck needs storage for what has yet to arrive, which prepare must have set
    // aside.
    bank.pluck (values, values, 100);
    bank.renderBlock (out, tap);
    bank.excite (0.5f);
    bank.processSample (1.0f);
    bank.renderDriven (values.data(), out.data(), tap.data(), values.size());
    bank.setKernelPath (KernelPath::baseline);
    bank.renderBlock (out, {});
    [[maybe_unused]] const float energy = bank.outputEnergy();
    bank.reset();
    // Covers every call since the counter was made, so new calls belong between the two, and
    // nothing there may create a container.
    EXPECT_EQ (allocations.count(), 0u);
}
} // namespace
