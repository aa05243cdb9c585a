#include "nq/wave/engine/FilterKernel.h"
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include "nq/dsp/generators/Lcg32.h"

namespace
{
using namespace nq::wave;
using circuit::OtaCascadeCalibration;
using circuit::OtaCascadeModel;
using engine::FilterLanes;
using engine::KernelPath;

struct LaneCase
{
    const char* name;
    int character;
    double amplitude; // volts of the input sine
    double resonance;
    bool bandPass;
    bool idle;
};

struct Comparison
{
    // Largest differences in volts per volt of the lane's input sine: single precision rounds in proportion to
    // the signal, and a band pass adds the differences of stages that are larger still.
    double worstOutput = 0.0; // any sample
    double worstVoltage = 0.0; // any stage at the end of any chunk
    std::int64_t laneEvaluations = 0, modelEvaluations = 0;
    std::int32_t laneUnconverged = 0, modelUnconverged = 0;
};

/** Runs lanes over chunks of uneven length and, from the state each lane starts a chunk with, a plain model
    through the same chunk. Each chunk starts from the lane's own state: a self-oscillating loop's phase
    wanders with any rounding, and the free-running difference would measure that, not the solve. */
Comparison compareWithTheModel (KernelPath path, const std::array<LaneCase, FilterLanes::width>& cases)
{
    EXPECT_TRUE (engine::forceKernelPath (path));
    std::array<OtaCascadeModel, FilterLanes::width> lanes {};
    FilterLanes job;
    for (std::size_t l = 0; l < FilterLanes::width; ++l)
    {
        lanes[l].prepare (48000.0, circuit::characterComponents (cases[l].character));
        if (cases[l].bandPass)
        {
            lanes[l].plainLowpass = false;
            lanes[l].mix = engine::filterMix (engine::Bp24);
        }
        job.models[l] = cases[l].idle ? nullptr : &lanes[l];
    }

    std::array<std::array<float, FilterLanes::maxLength>, FilterLanes::width> input {}, cutoffBias {}, resonanceBias {},
        output {};
    for (std::size_t l = 0; l < FilterLanes::width; ++l)
    {
        job.input[l] = input[l].data();
        job.cutoffBias[l] = cutoffBias[l].data();
        job.resonanceBias[l] = resonanceBias[l].data();
        job.output[l] = output[l].data();
    }
    std::uint32_t seed = 7;
    Comparison result;
    int sample = 0;
    for (int chunk = 0; chunk < 400; ++chunk)
    {
        job.length = 1 + (chunk * 7) % 32;
        for (int n = 0; n < job.length; ++n, ++sample)
            for (std::size_t l = 0; l < FilterLanes::width; ++l)
            {
                seed = nq::dsp::generators::Lcg32::advance (seed);
                const double noise = static_cast<double> (seed >> 8) * 0x1.0p-23 - 1.0;
                const double t = sample / 48000.0;
                input[l][static_cast<std::size_t> (n)] = static_cast<float> (
                    cases[l].amplitude * std::sin (2.0 * std::numbers::pi * 110.0 * static_cast<double> (l + 1) * t) +
                    0.3 * noise);
                cutoffBias[l][static_cast<std::size_t> (n)] = static_cast<float> (OtaCascadeCalibration::biasForCutoff (
                    100.0 * std::pow (150.0, 0.5 + 0.5 * std::sin (3.0 * t * static_cast<double> (l + 1)))));
                resonanceBias[l][static_cast<std::size_t> (n)] =
                    static_cast<float> (OtaCascadeCalibration::biasForResonance (cases[l].resonance));
            }
        std::array<OtaCascadeModel, FilterLanes::width> reference = lanes;
        std::array<std::int64_t, FilterLanes::width> evaluationsBefore {};
        std::array<std::int32_t, FilterLanes::width> unconvergedBefore {};
        for (std::size_t l = 0; l < FilterLanes::width; ++l)
        {
            evaluationsBefore[l] = lanes[l].evaluations;
            unconvergedBefore[l] = lanes[l].unconvergedSamples;
        }
        engine::processFilterLanes (job);
        for (std::size_t l = 0; l < FilterLanes::width; ++l)
        {
            if (cases[l].idle)
            {
                EXPECT_EQ (lanes[l].evaluations, 0) << cases[l].name;
                continue;
            }
            for (int n = 0; n < job.length; ++n)
            {
                reference[l].cutoffBiasAmps = cutoffBias[l][static_cast<std::size_t> (n)];
                reference[l].resonanceBiasAmps = resonanceBias[l][static_cast<std::size_t> (n)];
                const double y = reference[l].processSample (input[l][static_cast<std::size_t> (n)]);
                EXPECT_TRUE (std::isfinite (output[l][static_cast<std::size_t> (n)])) << cases[l].name;
                result.worstOutput = std::max (
                    result.worstOutput, std::abs (y - output[l][static_cast<std::size_t> (n)]) / cases[l].amplitude);
            }
            for (std::size_t j = 0; j < 4; ++j)
                result.worstVoltage =
                    std::max (result.worstVoltage,
                              std::abs (lanes[l].voltages[j] - reference[l].voltages[j]) / cases[l].amplitude);
            result.laneEvaluations += lanes[l].evaluations - evaluationsBefore[l];
            result.modelEvaluations += reference[l].evaluations - evaluationsBefore[l];
            result.laneUnconverged += lanes[l].unconvergedSamples - unconvergedBefore[l];
            result.modelUnconverged += reference[l].unconvergedSamples - unconvergedBefore[l];
        }
    }
    return result;
}

TEST (FilterLanes, EveryLaneFollowsThePlainModelOnBothBuilds)
{
    const std::array<LaneCase, FilterLanes::width> mixed { { { "classic", 0, 3.0, 0.2, false, false },
                                                             { "self-oscillating", 1, 0.5, 1.0, false, false },
                                                             { "overdriven band pass", 4, 40.0, 0.6, true, false },
                                                             { "hot loop", 2, 5.0, 0.9, false, false },
                                                             { "quiet", 3, 0.05, 0.0, false, false },
                                                             { "band pass", 0, 2.0, 0.5, true, false },
                                                             { "driven", 1, 12.0, 0.4, false, false },
                                                             { "last lane", 4, 1.0, 0.7, false, false } } };
    // Idle lanes among the busy ones, the last lane alone, and the first four alone (a narrower vector on
    // the plain build).
    std::array<LaneCase, FilterLanes::width> withIdle = mixed, lastAlone = mixed, firstFour = mixed;
    withIdle[2].idle = withIdle[5].idle = true;
    for (std::size_t l = 0; l + 1 < FilterLanes::width; ++l)
        lastAlone[l].idle = true;
    for (std::size_t l = 4; l < FilterLanes::width; ++l)
        firstFour[l].idle = true;
    const auto original = engine::activeKernelPath();
    for (const auto path : { KernelPath::baseline, KernelPath::avx2 })
    {
        if (!engine::kernelPathAvailable (path))
            continue;
        SCOPED_TRACE (path == KernelPath::avx2 ? "avx2" : "baseline");
        for (const auto& cases : { mixed, withIdle, lastAlone, firstFour })
        {
            const auto c = compareWithTheModel (path, cases);
            std::printf ("output %.3g, voltages %.3g per volt of input, evaluations %lld / %lld, unconverged %d / %d\n",
                         c.worstOutput, c.worstVoltage, static_cast<long long> (c.laneEvaluations),
                         static_cast<long long> (c.modelEvaluations), c.laneUnconverged, c.modelUnconverged);
            // Single precision lands within about 1e-4 of the double model's root per volt of input on the hot
            // loops (some 80 dB down, while a chunk lasts), and takes the same Newton steps.
            EXPECT_LT (c.worstOutput, 2e-4);
            EXPECT_LT (c.worstVoltage, 2e-4);
            EXPECT_NEAR (static_cast<double> (c.laneEvaluations), static_cast<double> (c.modelEvaluations),
                         0.005 * static_cast<double> (c.modelEvaluations));
            EXPECT_EQ (c.laneUnconverged, c.modelUnconverged);
        }
    }
    engine::forceKernelPath (original);
}

TEST (FilterLanes, AVoiceWhoseFilterRunsAwayIsSilencedAndCounted)
{
    auto voices = std::make_unique<engine::VoiceEngine>();
    voices->setSettings ({});
    voices->prepare (48000.0, std::move (*engine::compileFilterBank (circuit::characterComponents (0), 48000.0)),
                     nullptr);
    voices->noteOn (48, 0.8f);
    voices->noteOn (55, 0.8f);
    std::vector<float> left (256), right (256);
    voices->render (left, right);
    ASSERT_EQ (voices->getVoice (1).note, 55);

    // A capacitor left at 300 V: the second voice's output is far beyond anything the circuit can make.
    auto& model = voices->getActiveBank()->models[2];
    model.voltages[3] = 300.0;
    voices->render (left, right);
    EXPECT_EQ (voices->getFaultCount(), 1);
    EXPECT_EQ (voices->getVoice (1).note, -1);
    EXPECT_EQ (voices->getVoice (0).note, 48);
    EXPECT_EQ (model.voltages[3], 0.0);
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (std::isfinite (left[i]) && std::abs (left[i]) < 2.0f) << i;
}
} // namespace
