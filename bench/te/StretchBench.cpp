// Prints what stretching costs per engine option (ns per output sample at 48 kHz, for a
// speed ratio of 0.8 and for a pitch change of +3 semitones, and how many clips one core
// stretches in real time), and how long a thumbnail of a 10-minute stereo file takes to
// build and to reopen from the cache.

#include "nq/te/model/AudioFile.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/render/SmartThumbnail.h"
#include "nq/te/playback/TimeStretcher.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double rate = 48000.0;

// Keeps the engine from initialising its device manager by itself; the thumbnails need no audio
// device.
struct NoDevices : nq::te::EngineBehaviour
{
    bool autoInitialiseDeviceManager() override { return false; }
};

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** Stereo material with tones, a beat and noise, so the stretcher has transients and partials to handle. */
juce::AudioBuffer<float> material (int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    // The fixed seed makes the material the same on each call, so timings of different runs
    // compare like with like.
    juce::Random random (1);
    for (int i = 0; i < samples; ++i)
    {
        auto t = i / rate;
        // A decay that restarts every 0.5 s: it is 1 at the beat and exp (-3), about 0.05, 0.1 s
        // later. It shapes the noise into short hits.
        auto beat = std::exp (-std::fmod (t, 0.5) * 30.0);
        // The parts add up to at most 0.2 + 0.1 + 0.2 * 0.5 = 0.4, which leaves headroom to judge
        // the peak printed by benchStretcher().
        auto v = 0.2 * std::sin (2.0 * M_PI * 220.0 * t) + 0.1 * std::sin (2.0 * M_PI * 661.0 * t) +
                 0.2 * beat * (random.nextFloat() - 0.5);
        b.setSample (0, i, (float)v);
        b.setSample (1, i, (float)(v * 0.8));
    }
    return b;
}

void benchStretcher()
{
    constexpr int inputLength = (int)(20 * rate);
    auto input = material (inputLength);
    struct Case
    {
        const char* name;
        double ratio, pitch;
    };
    // Each case changes one thing: the first the length alone, the second the pitch alone, since a
    // ratio of 1.0 keeps the output as long as the input.
    const Case cases[] = { { "ratio 0.8", 0.8, 0.0 }, { "pitch +3", 1.0, 3.0 } };
    const std::pair<const char*, nq::te::TimeStretcher::EngineOption> engines[] = {
        { "faster (R2)", nq::te::TimeStretcher::EngineOption::faster },
        { "finer (R3)", nq::te::TimeStretcher::EngineOption::finer }
    };
    std::printf ("stretcher, 20 s of stereo at 48 kHz, one thread\n");
    for (auto& [engineName, engine] : engines)
        for (auto& c : cases)
        {
            // speed ratio 0.8 plays the source in 1 / 0.8 of its time
            auto outputLength = (int)std::lround (inputLength / c.ratio);
            // The clock starts once the length is known. For ratio 0.8 the 960000 input samples
            // become 1200000 output samples, and the cost is spread over those.
            auto start = std::chrono::steady_clock::now();
            auto out = nq::te::TimeStretcher::stretch (input, 0, inputLength, outputLength, {}, c.pitch, rate, engine);
            auto seconds = secondsSince (start);
            auto nsPerSample = seconds * 1.0e9 / outputLength;
            // One second of a clip costs nsPerSample * 48000 ns, and the clips per core are how
            // often that fits into a second: 100 ns per sample gives about 208. The peak shows at
            // a glance whether the output is silent.
            std::printf ("  %-12s %-10s %8.1f ns per output sample, %6.1f clips per core in real time (peak %.2f)\n",
                         engineName, c.name, nsPerSample, 1.0e9 / (nsPerSample * rate),
                         out.getMagnitude (0, out.getNumSamples()));
        }
}

bool waitFor (const nq::te::SmartThumbnail& t)
{
    // Runs the message loop instead of sleeping, so messages posted to this thread are delivered
    // while it waits. It gives up after 60000 rounds of about 1 ms, roughly a minute, and the
    // return value tells whether loading finished.
    for (int i = 0; i < 60000 && !t.isFullyLoaded(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return t.isFullyLoaded();
}

void benchThumbnail()
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto folder = juce::File::createTempFile ("nq_stretch_bench");
    folder.createDirectory();
    auto file = folder.getChildFile ("ten-minutes.wav");
    {
        // This block ends the writer's life, and so completes the file, before the engine opens
        // it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
        // Ten seconds written 60 times make the 10 minutes without holding them in memory. Both
        // tones complete whole cycles in 10 s and the beat repeats every 0.5 s, so they continue
        // evenly across the joins.
        auto chunk = material ((int)(10 * rate));
        for (int i = 0; i < 60; ++i)
            writer->writeFromAudioSampleBuffer (chunk, 0, chunk.getNumSamples());
    }
    {
        nq::te::Engine engine ("NqTeStretchBench", nullptr, std::make_unique<NoDevices>());
        juce::Component view;
        auto start = std::chrono::steady_clock::now();
        {
            // The inner block destroys this thumbnail before the second is made, so the second
            // cannot share a live one. Its destruction falls within the build time.
            nq::te::SmartThumbnail thumbnail (engine, nq::te::AudioFile (engine, file), view, nullptr);
            if (!waitFor (thumbnail))
                std::printf ("thumbnail did not load\n");
        }
        auto built = secondsSince (start);
        start = std::chrono::steady_clock::now();
        // Only the construction is timed, with no waitFor(). The "loaded" answer below is
        // therefore taken without running the message loop, and "no" means that the reopening time
        // does not cover a complete thumbnail.
        nq::te::SmartThumbnail again (engine, nq::te::AudioFile (engine, file), view, nullptr);
        auto reopened = secondsSince (start);
        std::printf ("thumbnail of a 10-minute stereo 16-bit WAV: built in %.0f ms, "
                     "reopened from the cache in %.3f ms (loaded: %s)\n",
                     built * 1000.0, reopened * 1000.0, again.isFullyLoaded() ? "yes" : "no");
    }
    folder.deleteRecursively();
}
} // namespace

int main()
{
    // The stretcher runs first and needs no message loop; JUCE's GUI side is initialised only
    // inside benchThumbnail().
    benchStretcher();
    benchThumbnail();
    return 0;
}
