#include "nq/wave/engine/FilterKernel.h"
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

/** Runs lanes and a plain model side by side over chunks of uneven length; returns the largest difference. */
double compareWithTheModel (KernelPath path, const std::array<LaneCase, 4>& cases)
{
    EXPECT_TRUE (engine::forceKernelPath (path));
    std::array<OtaCascadeModel, 4> lanes {}, reference {};
    FilterLanes job;
    for (std::size_t l = 0; l < 4; ++l)
    {
        lanes[l].prepare (48000.0, circuit::characterComponents (cases[l].character));
        if (cases[l].bandPass)
        {
            lanes[l].plainLowpass = false;
            lanes[l].mix = engine::filterMix (engine::Bp24);
        }
        reference[l] = lanes[l];
        job.models[l] = cases[l].idle ? nullptr : &lanes[l];
    }

    std::uint32_t seed = 7;
    double worst = 0.0;
    int sample = 0;
    for (int chunk = 0; chunk < 400; ++chunk)
    {
        job.length = 1 + (chunk * 7) % 32;
        for (int n = 0; n < job.length; ++n, ++sample)
            for (std::size_t l = 0; l < 4; ++l)
            {
                seed = nq::dsp::generators::Lcg32::advance (seed);
                const double noise = static_cast<double> (seed >> 8) * 0x1.0p-23 - 1.0;
                const double t = sample / 48000.0;
                job.input[n][l] = cases[l].amplitude * std::sin (2.0 * std::numbers::pi * 110.0 * static_cast<double> (l + 1) * t) + 0.3 * noise;
                job.cutoffBias[n][l] = OtaCascadeCalibration::biasForCutoff (100.0 * std::pow (150.0, 0.5 + 0.5 * std::sin (3.0 * t * static_cast<double> (l + 1))));
                job.resonanceBias[n][l] = OtaCascadeCalibration::biasForResonance (cases[l].resonance);
            }
        engine::processFilterLanes (job);
        for (std::size_t l = 0; l < 4; ++l)
        {
            if (cases[l].idle)
                continue;
            for (int n = 0; n < job.length; ++n)
            {
                reference[l].cutoffBiasAmps = job.cutoffBias[n][l];
                reference[l].resonanceBiasAmps = job.resonanceBias[n][l];
                const double y = reference[l].processSample (job.input[n][l]);
                EXPECT_TRUE (std::isfinite (job.output[n][l])) << cases[l].name;
                worst = std::max (worst, std::abs (y - job.output[n][l]));
            }
        }
    }
    for (std::size_t l = 0; l < 4; ++l)
    {
        if (cases[l].idle)
            continue;
        // The same Newton steps: the same number of evaluations, and the same state left behind, within what the
        // lanes' shorter exponential (2e-12 relative) moves the root: a few nanovolts on a loop running hot.
        EXPECT_EQ (lanes[l].evaluations, reference[l].evaluations) << cases[l].name;
        EXPECT_EQ (lanes[l].unconvergedSamples, reference[l].unconvergedSamples) << cases[l].name;
        EXPECT_EQ (lanes[l].converged, reference[l].converged) << cases[l].name;
        for (std::size_t j = 0; j < 4; ++j)
        {
            EXPECT_NEAR (lanes[l].voltages[j], reference[l].voltages[j], 1e-8) << cases[l].name;
            EXPECT_NEAR (lanes[l].currents[j], reference[l].currents[j], 1e-9 * std::max (1.0, std::abs (reference[l].currents[j]))) << cases[l].name;
        }
    }
    return worst;
}

TEST (FilterLanes, EveryLaneFollowsThePlainModelOnBothBuilds)
{
    const std::array<LaneCase, 4> mixed { { { "classic", 0, 3.0, 0.2, false, false },
                                            { "self-oscillating", 1, 0.5, 1.0, false, false },
                                            { "overdriven band pass", 4, 40.0, 0.6, true, false },
                                            { "hot loop", 2, 5.0, 0.9, false, false } } };
    std::array<LaneCase, 4> withIdle = mixed;
    withIdle[2].idle = true;
    const auto original = engine::activeKernelPath();
    for (const auto path : { KernelPath::baseline, KernelPath::avx2 })
    {
        if (!engine::kernelPathAvailable (path))
            continue;
        SCOPED_TRACE (path == KernelPath::avx2 ? "avx2" : "baseline");
        // Lanes differ only in how the exponential is evaluated; the solve lands on nearly the same root.
        EXPECT_LT (compareWithTheModel (path, mixed), 3e-8);
        EXPECT_LT (compareWithTheModel (path, withIdle), 3e-8);
    }
    engine::forceKernelPath (original);
}

TEST (FilterLanes, AVoiceWhoseFilterRunsAwayIsSilencedAndCounted)
{
    auto voices = std::make_unique<engine::VoiceEngine>();
    voices->setSettings ({});
    voices->prepare (48000.0, std::move (*engine::compileFilterBank (circuit::characterComponents (0), 48000.0)), nullptr);
    voices->noteOn (48, 0.8f);
    voices->noteOn (55, 0.8f);
    std::vector<float> left (256), right (256);
    voices->render (left, right);
    ASSERT_EQ (voices->getVoice (1).note, 55);

    // A capacitor left at 300 V: the second voice's output is far beyond anything the circuit can make.
    auto& model = voices->getActiveBank()->models[2];
    model.voltages[3] = model.previousVoltages[3] = 300.0;
    voices->render (left, right);
    EXPECT_EQ (voices->getFaultCount(), 1);
    EXPECT_EQ (voices->getVoice (1).note, -1);
    EXPECT_EQ (voices->getVoice (0).note, 48);
    EXPECT_EQ (model.voltages[3], 0.0);
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (std::isfinite (left[i]) && std::abs (left[i]) < 2.0f) << i;
}
} // namespace
