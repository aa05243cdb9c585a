/*
 * Compiles filter banks from circuit parts and checks what is accepted, what is refused and with
 * which error. A compile takes parts and a sample rate, and optionally a netlist built beforehand,
 * and returns either a bank or an error with a kind and a component index. The closed formulas for
 * filter mixes and magnitudes are checked separately, without compiling anything.
 */
#include "nq/wave/engine/FilterBank.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::wave;
using engine::compileFilterBank;
using engine::FilterBankErrorKind;
using engine::FilterType;

TEST (FilterBank, EveryCharacterCompilesAtTheUsualRates)
{
    for (int character = 0; character < 7; ++character)
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            auto bank = compileFilterBank (circuit::characterComponents (character), rate);
            ASSERT_TRUE (bank.has_value())
                << "character " << character << " at " << rate << ": kind " << static_cast<int> (bank.error().kind);
            EXPECT_EQ ((*bank)->sampleRate, rate);
            EXPECT_GT ((*bank)->evaluationsPerSample, 0.0);
            // The bank reports a positive cost per sample, yet the models it hands out must start
            // with their own counters at zero.
            for (const auto& m : (*bank)->models)
                EXPECT_EQ (m.evaluations, 0);
        }
}

TEST (FilterBank, RefusesBadRatesAndPartsBeforeSimulating)
{
    const auto& classic = circuit::characterComponents (0);
    struct Case
    {
        double rate;
        int part;
        double value;
        FilterBankErrorKind kind;
        int component;
    };
    // A part of -1 changes nothing, so those rows fail on the rate alone and report component -1.
    // The first two rates lie 1 Hz outside the accepted range. NaN has its own row because it
    // compares false with both limits.
    for (const auto& c : { Case { 7999, -1, 0, FilterBankErrorKind::UnsupportedSampleRate, -1 },
                           Case { 768001, -1, 0, FilterBankErrorKind::UnsupportedSampleRate, -1 },
                           Case { std::nan (""), -1, 0, FilterBankErrorKind::UnsupportedSampleRate, -1 },
                           Case { 48000, 2, 0.0, FilterBankErrorKind::InvalidComponent, 2 },
                           Case { 48000, 16, 1e11, FilterBankErrorKind::InvalidComponent, 16 } })
    {
        // Works on a copy, since the character's parts are a shared constant.
        auto parts = classic;
        circuit::setValue (parts, c.part, c.value);
        const auto result = compileFilterBank (parts, c.rate);
        ASSERT_FALSE (result.has_value()) << c.rate << " " << c.part;
        EXPECT_EQ (result.error().kind, c.kind);
        EXPECT_EQ (result.error().component, c.component);
    }
    EXPECT_TRUE (compileFilterBank (classic, 8000).has_value());
}

TEST (FilterBank, AcceptsTheHighestRate)
{
    EXPECT_TRUE (compileFilterBank (circuit::characterComponents (0), 768000).has_value());
}

TEST (FilterBank, CompilesAreDeterministic)
{
    const auto a = compileFilterBank (circuit::characterComponents (6), 48000);
    const auto b = compileFilterBank (circuit::characterComponents (6), 48000);
    ASSERT_TRUE (a.has_value() && b.has_value());
    EXPECT_EQ ((*a)->maxDeviation, (*b)->maxDeviation);
    // A deviation of zero in both banks would make the equality above meaningless.
    EXPECT_GT ((*a)->maxDeviation, 0.0);
}

TEST (FilterResponse, MixWeightsAndMagnitudes)
{
    EXPECT_EQ (engine::filterMix (engine::Lp24), (std::array<double, 5> { 0, 0, 0, 0, 1 }));
    // A type outside the known ones falls back to Lp24.
    EXPECT_EQ (engine::filterMix (static_cast<FilterType> (7)), engine::filterMix (engine::Lp24));
    // The five weights apply to the input and the four stage outputs. These are the coefficients
    // of (1 - H) to the fourth power, where H is one stage's response.
    EXPECT_EQ (engine::filterMix (engine::Hp24), (std::array<double, 5> { 1, -4, 6, -4, 1 }));
    const float loop = 2.0f;
    // At zero frequency the stages pass everything, so feedback alone sets the level: 1 / (1 + 2)
    // = 1/3.
    for (auto type : { engine::Lp24, engine::Lp12, engine::Notch })
        EXPECT_NEAR (engine::filterMagnitude (type, 0.0f, loop), 1.0f / 3.0f, 1.0e-6f);
    for (auto type : { engine::Hp12, engine::Hp24, engine::Bp12, engine::Bp24 })
        EXPECT_NEAR (engine::filterMagnitude (type, 0.0f, loop), 0.0f, 1.0e-6f);
    // At the cutoff one stage passes 1 / sqrt(2), so four pass 1/4 when there is no feedback.
    EXPECT_NEAR (engine::filterMagnitude (engine::Lp24, 1.0f, 0.0f), 0.25f, 1.0e-6f);
    EXPECT_NEAR (engine::filterMagnitude (engine::Notch, 1.0f, 0.0f), 0.0f, 1.0e-6f);
    EXPECT_EQ (engine::filterMagnitude (engine::Lp12, -3.0f, loop), engine::filterMagnitude (engine::Lp12, 0.0f, loop));
}
} // namespace

namespace
{
TEST (FilterBank, ANetlistOfOtherPartsIsAModelMismatch)
{
    const auto& classic = circuit::characterComponents (0);
    // The control case: the same call with a netlist of its own parts succeeds, so the refusals
    // below come from the differing parts.
    const auto own = compileFilterBank (classic, 48000, circuit::buildTopology (classic));
    ASSERT_TRUE (own.has_value());
    for (int other : { 3, 4 })
    {
        const auto result =
            compileFilterBank (classic, 48000, circuit::buildTopology (circuit::characterComponents (other)));
        ASSERT_FALSE (result.has_value()) << other;
        EXPECT_EQ (result.error().kind, FilterBankErrorKind::ModelMismatch) << other;
    }
}
} // namespace
