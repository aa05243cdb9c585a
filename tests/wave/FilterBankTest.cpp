#include "nq/wave/engine/FilterBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace nq::wave;
using engine::compileFilterBank;
using nq::core::ErrorCode;
using engine::FilterType;

TEST (FilterBank, EveryCharacterCompilesAtTheUsualRates)
{
    for (int character = 0; character < 7; ++character)
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            auto bank = compileFilterBank (circuit::characterComponents (character), rate);
            ASSERT_TRUE (bank.has_value())
                << "character " << character << " at " << rate << ": " << bank.error().message;
            EXPECT_EQ ((*bank)->sampleRate, rate);
            EXPECT_GT ((*bank)->evaluationsPerSample, 0.0);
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
        std::string says; // the refusal names the rate or the part
    };
    const auto part = [] (int index)
    { return "part \"" + std::string (circuit::components()[std::size_t (index)].id) + "\""; };
    for (const auto& c :
         { Case { 7999, -1, 0, "sample rate of 7999 Hz" }, Case { 768001, -1, 0, "sample rate of 768001 Hz" },
           Case { std::nan (""), -1, 0, "sample rate of nan Hz" }, Case { 48000, 2, 0.0, part (2) + " is 0," },
           Case { 48000, 16, 1e11, part (16) + " is 1e+11," },
           Case { 7999, 5, std::nan (""), part (5) + " is nan," } }) // the part before the rate
    {
        auto parts = classic;
        circuit::setValue (parts, c.part, c.value);
        const auto result = compileFilterBank (parts, c.rate);
        ASSERT_FALSE (result.has_value()) << c.rate << " " << c.part;
        EXPECT_EQ (result.error().code, ErrorCode::invalidRequest);
        EXPECT_NE (result.error().message.find (c.says), std::string::npos) << result.error().message;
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
    EXPECT_GT ((*a)->maxDeviation, 0.0);
}

TEST (FilterResponse, MixWeightsAndMagnitudes)
{
    EXPECT_EQ (engine::filterMix (engine::Lp24), (std::array<double, 5> { 0, 0, 0, 0, 1 }));
    EXPECT_EQ (engine::filterMix (static_cast<FilterType> (7)), engine::filterMix (engine::Lp24));
    EXPECT_EQ (engine::filterMix (engine::Hp24), (std::array<double, 5> { 1, -4, 6, -4, 1 }));
    const float loop = 2.0f;
    for (auto type : { engine::Lp24, engine::Lp12, engine::Notch })
        EXPECT_NEAR (engine::filterMagnitude (type, 0.0f, loop), 1.0f / 3.0f, 1.0e-6f);
    for (auto type : { engine::Hp12, engine::Hp24, engine::Bp12, engine::Bp24 })
        EXPECT_NEAR (engine::filterMagnitude (type, 0.0f, loop), 0.0f, 1.0e-6f);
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
    const auto own = compileFilterBank (classic, 48000, circuit::buildTopology (classic));
    ASSERT_TRUE (own.has_value());
    for (int other : { 3, 4 })
    {
        const auto result =
            compileFilterBank (classic, 48000, circuit::buildTopology (circuit::characterComponents (other)));
        ASSERT_FALSE (result.has_value()) << other;
        EXPECT_EQ (result.error().code, ErrorCode::unsupportedContent) << other;
        EXPECT_NE (result.error().message.find ("departs from the circuit"), std::string::npos)
            << result.error().message;
    }
    const auto none = compileFilterBank (classic, 48000, {});
    ASSERT_FALSE (none.has_value());
    EXPECT_EQ (none.error().code, ErrorCode::unsupportedContent);
    EXPECT_NE (none.error().message.find ("refuses the netlist"), std::string::npos) << none.error().message;
}
} // namespace
