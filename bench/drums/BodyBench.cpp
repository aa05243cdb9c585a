/*
 * Times a modal drum body on its own and then a whole kit that plays the same body on its snare.
 * One generated JSON text feeds both: the first benchmark parses it in memory, the second writes
 * it to a temporary folder that the kit is pointed to through an environment variable. Both render
 * block by block, strike again once 12000 samples have passed, and report seconds of audio per
 * second of measured time. The kit must be constructed while the variable is set, and destroyed
 * before its folder is deleted.
 */
#include "nq/drums/body/BodyData.h"
#include "nq/drums/body/ModalBody.h"
#include "nq/drums/engine/DrumKit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{
using namespace nq::drums;
// The 12000 samples between strokes are a quarter second only at this rate.
constexpr double sampleRate = 48000.0;

/** A body file of 2,048 modes from 60 Hz up, early parts and blooms on some, four hits with all three microphones. */
juce::String largeBodyText()
{
    constexpr int modes = 2048;
    juce::String text;
    text << "{\"source\": \"Benchmark body\", \"nonlinearity\": {\"glideMaxHz\": 900}, \"modes\": [";
    // Frequencies rise by 7 Hz a mode, from 60 Hz to 14389 Hz for mode 2047, which stays below
    // half the sample rate. Every third mode gets an early decay; the others have 0.
    for (int m = 0; m < modes; ++m)
        text << (m > 0 ? "," : "") << "{\"frequency\": " << (60.0 + 7.0 * m)
             << ", \"decayPerSecond\": " << (3.0 + 0.02 * m) << ", \"earlyDecay\": " << (m % 3 == 0 ? 40 : 0) << "}";
    text << "], \"zones\": [{\"notes\": [38, 40], \"kind\": \"drum\", \"hits\": [";
    // Writes one array entry per mode, so the entries line up with the modes list: value at each
    // multiple of every, 0.0 elsewhere. A step of 3 puts the early amplitudes on exactly the modes
    // that have an early decay, and bloom and rise share a step of 5.
    auto list = [] (double value, int every)
    {
        juce::String l ("[");
        for (int m = 0; m < modes; ++m)
            l << (m > 0 ? "," : "") << (m % every == 0 ? value : 0.0);
        return l + "]";
    };
    for (int h = 0; h < 4; ++h)
    {
        // The four hits peak at 0.25, 0.5, 0.75 and 1.0, and their power is the square: 0.0625,
        // 0.25, 0.5625 and 1.0.
        const double a = 0.25 * (h + 1);
        const juce::String excitation = "{\"amplitude\": " + list (0.01 * a, 1) +
                                        ", \"earlyAmplitude\": " + list (0.02 * a, 3) +
                                        ", \"bloom\": " + list (0.005 * a, 5) + ", \"rise\": " + list (0.01, 5) +
                                        ", \"phase\": " + list (0.3, 1) + ", \"peak\": " + juce::String (a) + "}";
        text << (h > 0 ? "," : "") << "{\"power\": " << a * a << ", \"peak\": " << a
             << ", \"mics\": {\"close\": " << excitation << ", \"second\": " << excitation
             << ", \"far\": " << excitation << "}}";
    }
    return text + "]}]}";
}

const BodyData& largeBody()
{
    // Parsed once, on the first call, and kept until the program ends, so the pointer given to
    // setBody stays valid. The dereference relies on the generated text parsing, so a change to
    // the format must be made in both places.
    static const BodyData body = *parseBody (largeBodyText());
    return body;
}

/** One body of 2,048 modes struck every quarter second; three microphones. */
void modalBody (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    ModalBody body;
    body.prepare (sampleRate);
    body.setBody (&largeBody());
    body.setKernelPath (state.range (1) != 0 ? nq::dsp::modal::KernelPath::avx2Fma
                                             : nq::dsp::modal::KernelPath::baseline);
    std::vector<float> close (static_cast<std::size_t> (block)), second (close.size()), far (close.size());
    double rendered = 0.0;
    // Large enough that the first iteration strikes. After that the check falls on block
    // boundaries: 188 blocks of 64 or 47 blocks of 256 both make 12032 samples between strokes.
    int sinceStroke = 1 << 30;
    for (auto _ : state)
    {
        if (sinceStroke >= 12000)
        {
            body.strike (38, 0.8f, 0.3f);
            sinceStroke = 0;
        }
        body.render (close.data(), second.data(), far.data(), block);
        rendered += block / sampleRate;
        sinceStroke += block;
        benchmark::DoNotOptimize (close.data());
    }
    state.counters["x_real_time"] = benchmark::Counter (rendered, benchmark::Counter::kIsRate);
}

/** The whole kit with that body on the snare, the snare struck every quarter second. */
void kitWithSnareBody (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    // createTempFile only picks an unused name; creating the bodies folder below makes this one as
    // its parent.
    const auto folder = juce::File::createTempFile ("kettavo-bench");
    folder.getChildFile ("bodies").createDirectory();
    folder.getChildFile ("bodies/body_snare.json").replaceWithText (largeBodyText());
    ::setenv ("KETTAVO_CONTENT", folder.getFullPathName().toRawUTF8(), 1);
    {
        DrumKit kit;
        ::unsetenv ("KETTAVO_CONTENT");
        kit.prepare (sampleRate, block);
        KitSettings settings;
        kit.setSettings (settings);
        kit.updateRoom (RoomShape(), settings.mics);
        std::vector<float> left (static_cast<std::size_t> (block)), right (left.size());
        double rendered = 0.0, worst = 0.0;
        int sinceStroke = 1 << 30;
        for (auto _ : state)
        {
            if (sinceStroke >= 12000)
            {
                kit.noteOn (38, 0.9f);
                sinceStroke = 0;
            }
            // The worst-block clock covers render alone; noteOn falls outside it but still counts
            // in the benchmark's own time.
            const auto start = std::chrono::steady_clock::now();
            kit.render (left.data(), right.data(), block);
            worst = std::max (worst, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
            rendered += block / sampleRate;
            sinceStroke += block;
            benchmark::DoNotOptimize (left.data());
        }
        state.counters["x_real_time"] = benchmark::Counter (rendered, benchmark::Counter::kIsRate);
        // In microseconds; a block of 256 samples at 48 kHz lasts about 5333.
        state.counters["worst_block_us"] = worst * 1e6;
        // A 0 here means the kit did not take up the body file, so the timings are of a snare
        // without it.
        state.counters["snare_has_body"] = kit.hasBodyFor (Piece::snare) ? 1 : 0;
    }
    folder.deleteRecursively();
}
} // namespace

// Four runs: blocks of 64 and 256, each on the baseline and the AVX2 loops.
BENCHMARK (modalBody)->ArgsProduct ({ { 64, 256 }, { 0, 1 } })->MinTime (1.0)->Unit (benchmark::kMillisecond);
BENCHMARK (kitWithSnareBody)->Arg (256)->MinTime (2.0)->Unit (benchmark::kMillisecond);
