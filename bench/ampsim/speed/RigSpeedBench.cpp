// Prints Brasko's speed figures through the processor (48 kHz, blocks of 256, 10 s of a guitar-like input,
// one thread, x real time by thread CPU time, median of five runs, wall clock beside it): the default rig,
// the default rig with its circuit overdrive bypassed, then every factory preset, slowest first.
// --default: the two default-rig figures alone (for a profiler); --bypassed: the second of them alone;
// --preset N: that preset alone; --runs N: runs per figure; --flow: with --default or --preset, the
// circuit pedals' device evaluations and Jacobian factorisations per inner sample instead; --dump FILE:
// with --default, --bypassed or --preset, the rendered output once, as raw 32-bit floats (left then right
// per sample), so two builds' sounds can be compared.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/pedals/CircuitPedalModule.h"
#include "nq/bench/GuitarLike.h"
#include "nq/bench/SpeedFigures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr double seconds = 10.0;

/** Lets the message thread hand engines over and waits for the cabinets' background renders, so the
    figures include the convolution. */
void settle (nq::ampsim::AmpSimProcessor& processor)
{
    for (int i = 0; i < 50; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    auto& chain = *processor.getChain();
    for (const char* id : { "cab", "cab2" })
        if (auto* cab = dynamic_cast<nq::ampsim::CabModule*> (chain.findModule (id));
            cab != nullptr && chain.getAmpFor (*cab) != nullptr)
            cab->waitUntilRendered (20000);
    for (int i = 0; i < 50; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
}

using Figure = nq::bench::SpeedFigure;

/** Renders the input once through a freshly prepared rig (preset -1: the default state), with the
    named module bypassed where one is given. */
Figure render (int preset, const std::vector<float>& input, const char* bypassed = nullptr, std::FILE* dump = nullptr)
{
    auto processor = std::make_unique<nq::ampsim::AmpSimProcessor>();
    if (preset >= 0)
        (void)processor->getPresetManager()->load (preset);
    if (bypassed != nullptr)
        if (auto* bypass = processor->getParameterState().getParameter (juce::String (bypassed) + ".bypass"))
            bypass->setValueNotifyingHost (1.0f);
    processor->setPlayConfigDetails (2, 2, rate, block);
    processor->prepareToPlay (rate, block);
    settle (*processor);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = nq::bench::threadSeconds();
    for (std::size_t position = 0; position + (std::size_t)block <= input.size(); position += (std::size_t)block)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + position, block);
        processor->processBlock (buffer, midi);
        if (dump != nullptr)
            for (int i = 0; i < block; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    (void)std::fwrite (buffer.getReadPointer (ch) + i, sizeof (float), 1, dump);
    }
    const double cpu = nq::bench::threadSeconds() - cpuStart;
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    return { seconds / cpu, seconds / wall };
}

/** Renders the input once through the rig (preset -1: the default state) and prints what each circuit
    pedal that played cost its solver per inner sample. */
void printCircuitFlow (int preset, const std::vector<float>& input)
{
    auto processor = std::make_unique<nq::ampsim::AmpSimProcessor>();
    if (preset >= 0)
        (void)processor->getPresetManager()->load (preset);
    processor->setPlayConfigDetails (2, 2, rate, block);
    processor->prepareToPlay (rate, block);
    settle (*processor);
    struct Counts
    {
        const nq::ampsim::CircuitPedalEngine* engine;
        std::int64_t evaluations, factorisations;
    };
    std::vector<Counts> before;
    for (const auto& module : processor->getChain()->getModules())
        if (auto* pedal = dynamic_cast<nq::ampsim::CircuitPedalModule*> (module.get());
            pedal != nullptr && pedal->getCurrentEngine() != nullptr)
            before.push_back ({ pedal->getCurrentEngine(), pedal->getCurrentEngine()->getEvaluationCount(),
                                pedal->getCurrentEngine()->getFactorisationCount() });
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::size_t played = 0;
    for (; played + (std::size_t)block <= input.size(); played += (std::size_t)block)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + played, block);
        processor->processBlock (buffer, midi);
    }
    for (const auto& c : before)
    {
        const auto evaluations = c.engine->getEvaluationCount() - c.evaluations;
        if (evaluations == 0)
            continue;
        const double inner = (double)played * c.engine->getFactor();
        std::printf ("%-20s %8.3f evaluations %8.3f factorisations per inner sample (x%d)\n",
                     c.engine->getRecordId().c_str(), (double)evaluations / inner,
                     (double)(c.engine->getFactorisationCount() - c.factorisations) / inner, c.engine->getFactor());
    }
}

Figure median (int preset, const std::vector<float>& input, int runs, const char* bypassed = nullptr)
{
    std::vector<Figure> all;
    for (int r = 0; r < runs; ++r)
        all.push_back (render (preset, input, bypassed));
    return nq::bench::medianOf (all);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int runs = 5, only = -2;
    bool defaultOnly = false, bypassedOnly = false, flow = false;
    const char* dumpPath = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--preset") == 0 && i + 1 < argc)
            only = std::atoi (argv[++i]);
        else if (std::strcmp (argv[i], "--default") == 0)
            defaultOnly = true;
        else if (std::strcmp (argv[i], "--bypassed") == 0)
            defaultOnly = bypassedOnly = true;
        else if (std::strcmp (argv[i], "--flow") == 0)
            flow = true;
        else if (std::strcmp (argv[i], "--dump") == 0 && i + 1 < argc)
            dumpPath = argv[++i];
    }
    const auto input = nq::bench::guitarLike (rate, seconds);
    if (flow)
    {
        printCircuitFlow (only >= 0 ? only : -1, input);
        return 0;
    }
    if (dumpPath != nullptr)
    {
        std::FILE* file = std::fopen (dumpPath, "wb");
        if (file == nullptr)
        {
            std::fprintf (stderr, "cannot write %s\n", dumpPath);
            return 1;
        }
        (void)render (only >= 0 ? only : -1, input, bypassedOnly ? "overdrive" : nullptr, file);
        return std::fclose (file) == 0 ? 0 : 1;
    }
    if (only == -2)
    {
        if (!bypassedOnly)
        {
            const auto f = median (-1, input, runs);
            std::printf ("default rig: %.1f x real time (thread CPU), %.1f x (wall)\n", f.cpu, f.wall);
        }
        // The same rig without its circuit overdrive: the amp, cabinet and effects alone.
        const auto g = median (-1, input, runs, "overdrive");
        std::printf ("default rig, overdrive bypassed: %.1f x real time (thread CPU), %.1f x (wall)\n", g.cpu, g.wall);
    }
    if (defaultOnly)
        return 0;

    std::vector<nq::bench::NamedSpeed> rows;
    nq::ampsim::AmpSimProcessor names;
    const auto& presets = names.getPresetManager()->getPresets();
    for (int p = 0; p < (int)presets.size(); ++p)
        if (only < 0 || only == p)
            rows.push_back ({ presets[(std::size_t)p].name.toStdString(), median (p, input, runs) });
    nq::bench::printSlowestFirst (std::move (rows), "factory preset");
    return 0;
}
