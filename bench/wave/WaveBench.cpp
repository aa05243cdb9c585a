// Prints Ondrel's two headline figures through the processor (48 kHz, blocks of 256, 10 s, one thread, x real
// time by thread CPU time, median of five runs, wall clock beside it): 16 voices of the default state, and one
// voice of the heaviest factory sound. With --table: the voice engine per block size, voice count and kernel
// build, with the worst block; compile time per filter character and output-stage build time. With --presets:
// one voice of every factory preset for one second, slowest first. --default or --heaviest: that figure alone.
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/presets/FactoryPreset.h"
#include "nq/wave/engine/VoiceEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
using namespace nq::wave;
using Clock = std::chrono::steady_clock;

engine::EngineSettings heavySound()
{
    engine::EngineSettings s;
    // Three oscillators with eight unison voices each make 24 per note, reading tables 0, 4 and 8.
    for (int k = 0; k < 3; ++k)
        s.oscillators[static_cast<std::size_t> (k)] = {
            .table = k * 4, .position = 0.5f, .level = 0.5f, .unison = 8, .detune = 0.3f, .spread = 1.0f
        };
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
    // Both are multiples of real time: 2.0 means twice as fast as playback. The first covers the
    // whole run, the second the slowest single block.
    double realTime, worstBlockRealTime;
};

// Renders two seconds of held notes through one or more engines on the calling thread. Engines and
// filter banks are made before the clock starts, so their cost is left out.
Figures run (const engine::EngineSettings& s, bool tube, int voices, int instances, int block)
{
    constexpr double rate = 48000.0;
    std::vector<std::unique_ptr<engine::VoiceEngine>> engines;
    for (int i = 0; i < instances; ++i)
    {
        auto e = std::make_unique<engine::VoiceEngine>();
        e->setSettings (s);
        // Compiled anew for each engine, because prepare takes the bank over by move.
        auto bank = engine::compileFilterBank (circuit::characterComponents (0), rate);
        e->prepare (rate, std::move (*bank),
                    std::make_unique<engine::OutputStage> (rate, engine::OutputStageSpec { .mode = tube ? 2 : 0 }));
        // The notes lie three semitones apart, so eight voices run from 48 to 69.
        for (int v = 0; v < voices; ++v)
            e->noteOn (48 + 3 * v, 0.8f);
        engines.push_back (std::move (e));
    }
    std::vector<float> l (static_cast<std::size_t> (block)), r (static_cast<std::size_t> (block));
    // Both block sizes in the table divide the 96,000 samples evenly: 3,000 blocks of 32 or 375 of
    // 256.
    const int blocks = static_cast<int> (2.0 * rate) / block; // two seconds of audio
    double worst = 0.0;
    const auto start = Clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        // One measurement spans all engines, since they share the thread and must together finish
        // within the block.
        const auto t0 = Clock::now();
        for (auto& e : engines)
            e->render (l, r);
        worst = std::max (worst, std::chrono::duration<double> (Clock::now() - t0).count());
    }
    const double elapsed = std::chrono::duration<double> (Clock::now() - start).count();
    // For a block of 256 the available time is 5.33 ms; a worst block of 1 ms therefore gives
    // about 5.3.
    return { 2.0 / elapsed, (block / rate) / worst };
}
// Counts the CPU time of the calling thread alone, so time in which other programs hold the
// processor does not slow the figure.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

// The factory sound that costs most for one voice (three unison oscillators through the "Vintage" filter
// character and the tube output stage); --presets shows the ranking it was chosen from.
constexpr const char* heaviestPreset = "Power Brass";

struct Timing
{
    double cpu, wall; // x real time
    double evaluations; // Newton evaluations per filter-model sample
};

/** Plays the notes (spread over processors of eight voices each) for the given seconds of audio. */
Timing play (const std::string& preset, int notes, double seconds)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    std::vector<std::unique_ptr<nq::wave::WaveProcessor>> processors;
    // One processor per eight notes, rounded up: 16 notes make two processors and a single note
    // makes one.
    for (int first = 0; first < notes; first += 8)
    {
        auto p = std::make_unique<nq::wave::WaveProcessor>();
        // An empty name keeps the default state. The preset is loaded before prepareToPlay, so
        // neither step falls into the timed part.
        if (!preset.empty())
        {
            const auto& list = p->getPresetManager().getPresets();
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].name == juce::String (preset))
                    (void)p->getPresetManager().load (static_cast<int> (i));
        }
        p->setPlayConfigDetails (0, 2, rate, block);
        p->prepareToPlay (rate, block);
        processors.push_back (std::move (p));
    }
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi, none;
    const int blocks = static_cast<int> (seconds * rate) / block;
    const double cpu0 = threadSeconds();
    const auto wall0 = Clock::now();
    for (int b = 0; b < blocks; ++b)
        for (std::size_t k = 0; k < processors.size(); ++k)
        {
            midi.clear();
            // The notes start in the first block and are held to the end. Processor k takes notes
            // 8k to 8k + 7: for 16 notes the second gets n = 8 to 15, which are MIDI notes 60 to
            // 81.
            if (b == 0)
                for (int n = static_cast<int> (k) * 8; n < std::min (notes, static_cast<int> (k + 1) * 8); ++n)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * n, static_cast<juce::uint8> (100)), 0);
            processors[k]->processBlock (buffer, b == 0 ? midi : none);
        }
    const double cpu = threadSeconds() - cpu0;
    const double wall = std::chrono::duration<double> (Clock::now() - wall0).count();
    // Computed from the blocks really rendered, because the division above rounds down. One second
    // gives 187 blocks, or 0.997 s of audio.
    const double audio = blocks * block / rate;
    double evaluations = 0.0, modelSamples = 0.0;
    // Models without evaluations took no part and are left out, or they would pull the mean down.
    // Each of the others counts with the full number of samples. If none ran, the result is 0 and
    // not a division by zero.
    for (auto& p : processors)
        if (const auto* bank = p->getEngine().getActiveBank())
            for (const auto& m : bank->models)
                if (m.evaluations > 0)
                {
                    evaluations += static_cast<double> (m.evaluations);
                    modelSamples += blocks * block;
                }
    return { audio / cpu, audio / wall, modelSamples > 0.0 ? evaluations / modelSamples : 0.0 };
}

void headline (const char* label, const std::string& preset, int notes)
{
    std::vector<Timing> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back (play (preset, notes, 10.0));
    // Sorted by CPU factor, so index 2 of the five is the median, the front the slowest run and
    // the back the fastest. Wall time and evaluations are taken from that same median run and are
    // not medians themselves.
    std::sort (runs.begin(), runs.end(), [] (const Timing& a, const Timing& b) { return a.cpu < b.cpu; });
    std::printf (
        "%-34s %7.1f x real time (CPU, median of 5; runs %.1f..%.1f), wall %.1f; %.2f evaluations per model sample\n",
        label, runs[2].cpu, runs.front().cpu, runs.back().cpu, runs[2].wall, runs[2].evaluations);
}

void rankPresets()
{
    struct Row
    {
        std::string name;
        double cpu;
    };
    std::vector<Row> rows;
    // One run per preset is enough for a ranking. A low factor means a costly sound, so the
    // ascending sort puts the slowest first.
    for (const auto& p : nq::wave::presets::factoryPresets())
        rows.push_back ({ p.name, play (p.name, 1, 1.0).cpu });
    std::sort (rows.begin(), rows.end(), [] (const Row& a, const Row& b) { return a.cpu < b.cpu; });
    for (const auto& r : rows)
        std::printf ("%-24s %7.1f x real time\n", r.name.c_str(), r.cpu);
}

// Declared here because main calls it and its definition follows main, in the same unnamed
// namespace opened again.
int engineTable();
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc > 1 && std::strcmp (argv[1], "--presets") == 0)
    {
        rankPresets();
        return 0;
    }
    if (argc > 1 && std::strcmp (argv[1], "--table") == 0)
        return engineTable();
    std::printf ("kernel build: %s\n",
                 nq::wave::engine::activeKernelPath() == nq::wave::engine::KernelPath::avx2 ? "avx2" : "baseline");
    // --default or --heaviest runs one of the two figures alone (for a profiler).
    const bool only = argc > 1;
    // Without an argument the first test is true and argv[1] is not touched. An option that
    // matches neither name prints the kernel line alone.
    if (!only || std::strcmp (argv[1], "--default") == 0)
        headline ("16 voices, default state", {}, 16);
    // The temporary string lives until the whole call has ended, so the pointer from c_str stays
    // valid inside headline.
    if (!only || std::strcmp (argv[1], "--heaviest") == 0)
        headline ((std::string ("1 voice, \"") + heaviestPreset + "\"").c_str(), heaviestPreset, 1);
    return 0;
}

namespace
{
int engineTable()
{
    const engine::EngineSettings plain;
    const auto heavy = heavySound();
    std::printf ("sound    kernel    block voices  x real time  worst block (x real time)\n");
    for (auto path : { engine::KernelPath::baseline, engine::KernelPath::avx2 })
    {
        // A kernel build that cannot be forced is left out of the table.
        if (!engine::forceKernelPath (path))
            continue;
        for (int sound = 0; sound < 2; ++sound)
            for (int block : { 32, 256 })
                for (int voices : { 1, 4, 8, 16 })
                {
                    // An engine gets at most eight voices, so 16 voices run as two engines with
                    // the same eight notes each. The heavy sound is also the one that gets the
                    // tube output stage.
                    const auto f =
                        run (sound == 0 ? plain : heavy, sound == 1, std::min (voices, 8), voices > 8 ? 2 : 1, block);
                    std::printf ("%-8s %-9s %5d %6d %12.1f %12.1f\n", sound == 0 ? "default" : "heavy",
                                 path == engine::KernelPath::avx2 ? "avx2" : "baseline", block, voices, f.realTime,
                                 f.worstBlockRealTime);
                }
    }
    for (double rate : { 48000.0, 96000.0 })
        for (int c = 0; c < 7; ++c)
        {
            const auto t0 = Clock::now();
            // The time printed below covers this call. The cost per sample comes from the bank
            // itself, and a failed compile prints zeros there.
            const auto bank = engine::compileFilterBank (circuit::characterComponents (c), rate);
            std::printf ("compile character %d at %.0f Hz: %.1f ms; model %.0f ns and %.2f evaluations per sample\n", c,
                         rate, std::chrono::duration<double, std::milli> (Clock::now() - t0).count(),
                         bank ? (*bank)->nanosecondsPerSample : 0.0, bank ? (*bank)->evaluationsPerSample : 0.0);
        }
    for (int mode : { 0, 1, 2 })
    {
        const auto t0 = Clock::now();
        // The constructor does the building, so the time from t0 to the print is the build time.
        const engine::OutputStage stage (48000.0, engine::OutputStageSpec { .mode = mode });
        std::printf ("output stage mode %d build: %.1f ms, %.1f ns per sample\n", mode,
                     std::chrono::duration<double, std::milli> (Clock::now() - t0).count(),
                     stage.getNanosecondsPerSample());
    }
    return 0;
}
} // namespace
