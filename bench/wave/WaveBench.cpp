// Prints x real time of the voice engine for the default and a heavy sound, per block size, voice count and
// kernel build, with the worst block; then compile time per filter character and output-stage build time.
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/engine/VoiceEngine.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using namespace nq::wave;
using Clock = std::chrono::steady_clock;

engine::EngineSettings heavySound()
{
    engine::EngineSettings s;
    for (int k = 0; k < 3; ++k)
        s.oscillators[static_cast<std::size_t> (k)] = { .table = k * 4, .position = 0.5f, .level = 0.5f, .unison = 8, .detune = 0.3f, .spread = 1.0f };
    s.subLevel = 0.3f;
    s.noiseLevel = 0.05f;
    s.chorusMix = 0.5f;
    s.delayMix = 0.3f;
    s.reverbMix = 0.3f;
    s.dizoAmount = 0.5f;
    s.modulations[0] = { engine::ModSource::Lfo1, engine::ModTarget::Cutoff, 0.1f };
    return s;
}

struct Figures
{
    double realTime, worstBlockRealTime;
};

Figures run (const engine::EngineSettings& s, bool tube, int voices, int instances, int block)
{
    constexpr double rate = 48000.0;
    std::vector<std::unique_ptr<engine::VoiceEngine>> engines;
    for (int i = 0; i < instances; ++i)
    {
        auto e = std::make_unique<engine::VoiceEngine>();
        e->setSettings (s);
        auto bank = engine::compileFilterBank (circuit::characterComponents (0), rate);
        e->prepare (rate, std::move (*bank), std::make_unique<engine::OutputStage> (rate, engine::OutputStageSpec { .mode = tube ? 2 : 0 }));
        for (int v = 0; v < voices; ++v)
            e->noteOn (48 + 3 * v, 0.8f);
        engines.push_back (std::move (e));
    }
    std::vector<float> l (static_cast<std::size_t> (block)), r (static_cast<std::size_t> (block));
    const int blocks = static_cast<int> (2.0 * rate) / block; // two seconds of audio
    double worst = 0.0;
    const auto start = Clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        const auto t0 = Clock::now();
        for (auto& e : engines)
            e->render (l, r);
        worst = std::max (worst, std::chrono::duration<double> (Clock::now() - t0).count());
    }
    const double elapsed = std::chrono::duration<double> (Clock::now() - start).count();
    return { 2.0 / elapsed, (block / rate) / worst };
}
} // namespace

int main()
{
    const engine::EngineSettings plain;
    const auto heavy = heavySound();
    std::printf ("sound    kernel    block voices  x real time  worst block (x real time)\n");
    for (auto path : { engine::KernelPath::baseline, engine::KernelPath::avx2 })
    {
        if (!engine::forceKernelPath (path))
            continue;
        for (int sound = 0; sound < 2; ++sound)
            for (int block : { 32, 256 })
                for (int voices : { 1, 4, 8, 16 })
                {
                    const auto f = run (sound == 0 ? plain : heavy, sound == 1, std::min (voices, 8), voices > 8 ? 2 : 1, block);
                    std::printf ("%-8s %-9s %5d %6d %12.1f %12.1f\n", sound == 0 ? "default" : "heavy",
                                 path == engine::KernelPath::avx2 ? "avx2" : "baseline", block, voices, f.realTime, f.worstBlockRealTime);
                }
    }
    for (double rate : { 48000.0, 96000.0 })
        for (int c = 0; c < 7; ++c)
        {
            const auto t0 = Clock::now();
            const auto bank = engine::compileFilterBank (circuit::characterComponents (c), rate);
            std::printf ("compile character %d at %.0f Hz: %.1f ms; model %.0f ns and %.2f evaluations per sample\n", c, rate,
                         std::chrono::duration<double, std::milli> (Clock::now() - t0).count(),
                         bank ? (*bank)->nanosecondsPerSample : 0.0, bank ? (*bank)->evaluationsPerSample : 0.0);
        }
    for (int mode : { 0, 1, 2 })
    {
        const auto t0 = Clock::now();
        const engine::OutputStage stage (48000.0, engine::OutputStageSpec { .mode = mode });
        std::printf ("output stage mode %d build: %.1f ms, %.1f ns per sample\n", mode,
                     std::chrono::duration<double, std::milli> (Clock::now() - t0).count(), stage.getNanosecondsPerSample());
    }
    return 0;
}
