// Runs the DSP benchmarks and then prints two tables: every case in ns per
// stereo sample (plain and tail, blocks of 64 and 512), and each of our
// classes beside its JUCE counterpart with the ratio ours / JUCE's.
#include "BlockBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
using nq::bench::caseName;

struct Pair
{
    // Both names must equal the registered entry names character for character, because the lookup
    // key is built from them with caseName. A pair that finds no match is left out of the table
    // without a message.
    std::string ours, juce;
};

// Ours first; the same JUCE class may stand beside several of ours.
const std::vector<Pair> pairs {
    { "nq Compressor (sample-rate form)", "JUCE dsp::Compressor" },
    { "nq Compressor (5 ms look-ahead)", "JUCE dsp::Compressor" },
    { "nq Limiter (5 ms, true peak)", "JUCE dsp::Limiter" },
    { "nq Limiter (5 ms)", "JUCE dsp::Limiter" },
    { "nq StateVariableFilter (2 channels)", "JUCE dsp::StateVariableTPTFilter" },
    { "nq HalfbandOversampler 2x round trip (2 channels)", "JUCE dsp::Oversampling 2x FIR round trip" },
    { "nq HalfbandOversampler 8x round trip (2 channels)", "JUCE dsp::Oversampling 8x FIR round trip" },
    { "nq FractionalDelayLine (2 lines, 10.5 ms)", "JUCE dsp::DelayLine Lagrange3rd (2 channels, 10.5 ms)" },
    { "nq Chorus (3 voices)", "JUCE dsp::Chorus" },
    { "nq Phaser (6 stages)", "JUCE dsp::Phaser (6 stages)" },
    { "nq FdnReverb", "JUCE dsp::Reverb" },
    { "nq RoomReverb (Hall)", "JUCE dsp::Reverb" },
    { "nq SineOscillator", "JUCE dsp::Oscillator (sine)" },
};

/** Keeps the console output and remembers each case's ns-per-sample figure. */
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Called by the library with each batch of finished runs. It prints them as usual and stores
    // one figure per full case name, which Finalize reads back once everything has run.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            // Aggregate rows such as mean or median are skipped, so only real iterations set a
            // figure. If a case is repeated under the same name, its last repetition stands.
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            for (const char* counter : { "ns/sample", "ns/point" })
                if (const auto it = run.counters.find (counter); it != run.counters.end())
                {
                    const std::string name = run.benchmark_name();
                    figures[name] = it->second.value;
                    // Several cases shrink to one entry, for example "nq FdnReverb / block 64" and
                    // "nq FdnReverb / tail / block 512", so the search keeps one table row for
                    // each, in the order first seen.
                    if (std::find (order.begin(), order.end(), entryOf (name)) == order.end())
                        order.push_back (entryOf (name));
                }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\nns per stereo sample at 48 kHz (flush-to-zero on)\n");
        std::printf ("%-60s %9s %9s %9s %9s\n", "case", "64", "512", "tail 64", "tail 512");
        for (const auto& entry : order)
            std::printf ("%-60s %9s %9s %9s %9s\n", entry.c_str(), cell (entry, 64, false).c_str(),
                         cell (entry, 512, false).c_str(), cell (entry, 64, true).c_str(),
                         cell (entry, 512, true).c_str());

        std::printf ("\nours beside JUCE's, ratio = ours / JUCE's\n");
        std::printf ("%-52s %-40s %6s %7s %7s %7s %7s %7s\n", "ours", "JUCE", "block", "ours", "JUCE", "ratio", "tail",
                     "ratio");
        for (const auto& p : pairs)
            for (const std::size_t block : { std::size_t { 64 }, std::size_t { 512 } })
            {
                // Each of the four keys may be absent, for instance after a filtered run. The row
                // needs both plain figures, and the two tail columns need both tail figures.
                const auto ours = find (caseName (p.ours, block, false));
                const auto juce = find (caseName (p.juce, block, false));
                const auto oursTail = find (caseName (p.ours, block, true));
                const auto juceTail = find (caseName (p.juce, block, true));
                if (!ours || !juce)
                    continue;
                std::printf ("%-52s %-40s %6zu %7.2f %7.2f %7.3f", p.ours.c_str(), p.juce.c_str(), block, *ours, *juce,
                             *ours / *juce);
                if (oursTail && juceTail)
                    std::printf (" %7.2f %7.3f", *oursTail, *oursTail / *juceTail);
                std::printf ("\n");
            }
        // The first letter picks the prefix: "analysis::Fft forward (double)" at 2048 is looked up
        // as "nq analysis::Fft forward (double)/2048", the other name with "JUCE " in front.
        for (const auto* fft : { "analysis::Fft forward (double)", "dsp::FFT forward (float)" })
            for (const int size : { 2048, 4096 })
                if (const auto v =
                        find (std::string (fft[0] == 'a' ? "nq " : "JUCE ") + fft + "/" + std::to_string (size)))
                    std::printf ("%-52s %6d %7.2f ns/point\n", fft, size, *v * 1.0e9); // the counter is in seconds
    }

private:
    // The order of the suffixes matters. "X / tail / block 64" also contains " / block ", which
    // would leave "X / tail" if it were tried first, and the bare "/" would leave a trailing
    // space. That last one is for names such as ".../2048".
    static std::string entryOf (const std::string& name)
    {
        for (const char* suffix : { " / tail / block ", " / block ", "/" })
            if (const auto at = name.rfind (suffix); at != std::string::npos)
                return name.substr (0, at);
        return name;
    }

    std::optional<double> find (const std::string& name) const
    {
        const auto it = figures.find (name);
        return it == figures.end() ? std::nullopt : std::optional<double> (it->second);
    }

    // Gives "-" where nothing was measured, as in the tail columns of an entry registered without
    // a tail case.
    std::string cell (const std::string& entry, std::size_t block, bool tail) const
    {
        const auto v = find (caseName (entry, block, tail));
        if (!v)
            return "-";
        char text[32];
        std::snprintf (text, sizeof text, "%.2f", *v);
        return text;
    }

    std::map<std::string, double> figures;
    std::vector<std::string> order;
};
} // namespace

int main (int argc, char** argv)
{
    // Initialize removes the flags it knows from argv, so whatever remains is unrecognised and
    // ends the program with 1 before anything is timed.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    SummaryReporter reporter;
    // The reporter collects the figures during this call and prints both tables at its end,
    // through Finalize.
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
