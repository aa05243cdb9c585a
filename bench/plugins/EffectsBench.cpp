// Nanoseconds per sample of each built-in effect, made through the catalogue as the engine makes it,
// at 48 kHz in blocks of 64 and 512, with the worst block beside the average.
#include "nq/plugins/PluginCatalog.h"
#include "nq/plugins/effects/reverb/ConvolutionReverbProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <random>
#include <thread>

namespace
{

// The tube delay loop and the noise source below count their samples with a literal 48000, so
// their durations in seconds hold only while this rate stays the same.
constexpr double sampleRate = 48000.0;

using Setup = std::function<void (juce::AudioProcessor&)>;

// Sets a parameter found by its ID to a value in its own units, which is converted to the 0 to 1
// the host call expects. An ID that matches nothing changes nothing and reports nothing, so a
// renamed parameter would leave its case measuring the default setting.
void set (juce::AudioProcessor& plugin, const juce::String& id, float plainValue)
{
    for (auto* parameter : plugin.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->getParameterID() == id)
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
}

/** A convolution switches to its response on the audio thread once the background loader is done. */
void waitForResponse (juce::AudioProcessor& plugin, int block)
{
    auto* convolution = dynamic_cast<nq::plugins::ConvolutionReverbProcessor*> (&plugin);
    // Other effects need no wait. A convolution with nothing loaded must leave here too, or it
    // would run the loop below to its limit.
    if (convolution == nullptr || !convolution->isLoaded())
        return;

    juce::AudioBuffer<float> silence (2, block);
    juce::MidiBuffer midi;
    // The switch happens inside processBlock, so blocks have to be run for the wait to end. The
    // buffer is cleared on each pass because the effect writes its output into it, and the yield
    // gives the loader thread processor time. The limit ends the wait even if no response arrives.
    for (int i = 0; i < 1000000 && convolution->getPlayingResponseSamples() <= 1; ++i)
    {
        silence.clear();
        plugin.processBlock (silence, midi);
        std::this_thread::yield();
    }
}

/** A three-second stereo response in a temporary file, written once. */
juce::File threeSecondResponse()
{
    // Static, so the file lasts until the program exits, when the destructor of TemporaryFile
    // deletes it. Each later call returns the same file.
    static const juce::TemporaryFile file (".wav");
    // The initialiser of a static runs once, on the first call, which keeps later calls from
    // writing the file again.
    static const bool written = [&]
    {
        juce::AudioBuffer<float> response (2, static_cast<int> (3 * sampleRate));
        // A fixed seed gives the same response on every run, so figures can be compared.
        std::mt19937 random (2);
        std::normal_distribution<float> gauss (0.0f, 0.3f);
        // The noise decays by exp (-2.3 t): to about 0.1 (-20 dB) after one second and about 0.001
        // (-60 dB) at the end of the three.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < response.getNumSamples(); ++i)
                response.setSample (
                    c, i, gauss (random) * std::exp (-2.3f * static_cast<float> (i) / static_cast<float> (sampleRate)));
        juce::WavAudioFormat wav;
        auto stream = file.getFile().createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
        if (writer == nullptr)
            return false;
        // The writer owns the stream once it has been created, so the unique_ptr must let go or
        // the stream would be deleted twice. On the failure path above, the stream is still ours
        // and is freed here.
        stream.release();
        // The writer is destroyed as the lambda returns, which completes the WAV file before
        // anyone is given its path.
        return writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples());
    }();
    juce::ignoreUnused (written);
    return file.getFile();
}

/** Peak the tube delay holds at 110 % feedback from 20 s to 30 s, fed half a second of noise (50 ms echo). */
void printTubeDelaySettledLevels()
{
    // Each drive gets a new instance, so no echoes carry over from the drive before.
    for (const float drive : { 0.0f, 6.0f, 12.0f, 24.0f })
    {
        juce::PluginDescription description;
        description.pluginFormatName = "NQ";
        description.uniqueId = 0x4E51000F;
        auto plugin = nq::plugins::PluginCatalog::createInstance (description);
        set (*plugin, "feedback", 110.0f);
        set (*plugin, "mix", 100.0f);
        set (*plugin, "drive", drive);
        set (*plugin, "sync", 0.0f);
        set (*plugin, "time", 50.0f); // a short echo reaches its level well within 20 s
        plugin->setRateAndBufferSizeDetails (sampleRate, 512);
        plugin->prepareToPlay (sampleRate, 512);

        // Seeded inside the loop, so every drive is fed the same noise and only the drive differs.
        std::mt19937 random (3);
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        // The input is decided per block by its first sample: the blocks starting at 0 to 23552
        // carry noise, 47 blocks or 24064 samples, and from 24064 on the input is silent. What
        // sounds after that is the feedback alone, which at 50 ms has gone round about 400 times
        // by 20 s.
        for (int start = 0; start < 30 * 48000; start += 512)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    block.setSample (c, i, start < 24000 ? uniform (random) : 0.0f);
            plugin->processBlock (block, midi);
            // 20 s is sample 960000, exactly the start of block 1875, so no earlier sound enters
            // the peak. Only the first channel is read.
            if (start >= 20 * 48000)
                peak = juce::jmax (peak, block.getMagnitude (0, 0, 512));
        }
        // The floor of -200 dB gives a finite figure if the delay has fallen silent.
        std::printf ("Tube Delay settled level at drive %2.0f dB, 110 %% feedback: %+.1f dBFS\n", drive,
                     juce::Decibels::gainToDecibels (peak, -200.0f));
    }
}

// Measures one effect in one setting: a new instance is made, set up, prepared and then fed noise,
// one block per iteration. The counters come from the clock readings around processBlock alone,
// while the time the library reports also includes copying the input.
void measure (benchmark::State& state, juce::int32 uniqueId, const Setup& setup, int block)
{
    juce::PluginDescription description;
    description.pluginFormatName = "NQ";
    description.uniqueId = uniqueId;
    auto plugin = nq::plugins::PluginCatalog::createInstance (description);
    // An unknown ID marks only this benchmark as failed, and the others still run.
    if (plugin == nullptr)
    {
        state.SkipWithError ("not in the catalogue");
        return;
    }

    // The settings are in place before prepareToPlay, so the effect is prepared with them. The
    // wait comes after it, because it calls processBlock.
    setup (*plugin);
    plugin->setRateAndBufferSizeDetails (sampleRate, block);
    plugin->prepareToPlay (sampleRate, block);
    waitForResponse (*plugin, block);

    // processBlock reads its input and writes its output in the same buffer, which therefore needs
    // as many channels as the larger of the two counts.
    const auto channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> source (channels, 48000);
    // The same seed each time, so all cases with the same channel count hear the same second of
    // noise.
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.8f, 0.8f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (c, i, uniform (random));

    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    double totalNs = 0.0, worstNs = 0.0;
    int offset = 0;
    std::int64_t samples = 0;

    for (auto _ : state)
    {
        // Goes back to the start when a whole block no longer fits. Blocks of 64 fill the second
        // exactly, 750 times; blocks of 512 fit 93 times and leave the last 384 samples unused.
        if (offset + block > source.getNumSamples())
            offset = 0;
        // The last block's output is still in the buffer, so fresh input is copied over it;
        // otherwise the effect would be processing its own output again and again.
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, source, c, offset, block);
        offset += block;

        const auto start = std::chrono::steady_clock::now();
        plugin->processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        const auto ns = std::chrono::duration<double, std::nano> (end - start).count();
        totalNs += ns;
        worstNs = juce::jmax (worstNs, ns);
        // Counts a block once whatever its number of channels, so the figures are per sample of
        // time and not per channel.
        samples += block;
    }

    state.counters["ns/sample"] = samples > 0 ? totalNs / static_cast<double> (samples) : 0.0;
    // The slowest single block spread over its samples: 6400 ns for a block of 64 reads as 100,
    // directly comparable with the average.
    state.counters["worst block ns/sample"] = worstNs / block;
}

// One row of the table: an effect by its catalogue number and the setting to measure it in.
// Several rows may share a number and differ only in their setup.
struct Case
{
    const char* name;
    juce::int32 uniqueId;
    // Run on a new instance at each call of measure. The library may call that several times while
    // it settles the iteration count, so a setup has to be repeatable.
    Setup setup;
};

// The table of everything measured. Setups give values in the parameters' own units and run before
// the effect is prepared.
std::vector<Case> cases()
{
    // An empty lambda and not an empty Setup, because measure calls it without a check and an
    // empty std::function would throw.
    const Setup defaults = [] (juce::AudioProcessor&) {};
    const Setup allThirtyBands = [] (juce::AudioProcessor& p)
    {
        // Odd bands go to -3 and even bands to 3, so none of the 30 is left at zero.
        for (int i = 1; i <= 30; ++i)
            set (p, "band" + juce::String (i), i % 2 == 0 ? 3.0f : -3.0f);
    };

    const Setup allEqBands = [] (juce::AudioProcessor& p)
    {
        // Each prefix is joined with "Gain", giving IDs such as "band5Gain" and "lowMidGain", so
        // all eight bands are moved.
        for (const auto* prefix : { "band5", "low", "band6", "lowMid", "band7", "highMid", "band8", "high" })
            set (p, juce::String (prefix) + "Gain", 4.0f);
        set (p, "hpOn", 1.0f);
        set (p, "hpSlope", 2.0f);
        set (p, "lpOn", 1.0f);
        set (p, "lpSlope", 2.0f);
    };

    return {
        { "Gain", 0x4E510001, defaults },
        { "Trim", 0x4E5100F0, defaults },
        { "Compressor", 0x4E510003, defaults },
        { "Compressor 10 ms look-ahead", 0x4E510003,
          [] (auto& p)
          {
              set (p, "lookahead", 10.0f);
              set (p, "schighpass", 100.0f);
          } },
        { "Graphic EQ 10", 0x4E51000D, defaults },
        { "Graphic EQ 30", 0x4E51000E, defaults },
        { "Graphic EQ 30 every band moved", 0x4E51000E, allThirtyBands },
        { "Clipper", 0x4E510009, defaults },
        { "Clipper 8x", 0x4E510009,
          [] (auto& p)
          {
              // A choice and not the factor itself: the value 3 belongs to the case named 8x.
              set (p, "oversampling", 3.0f);
              set (p, "input", 12.0f);
          } },
        { "Tube Compressor", 0x4E51000A, defaults },
        { "Tube Compressor keyed", 0x4E51000A,
          [] (auto& p)
          {
              // measure fills every channel with its own noise, inputs beyond the main pair
              // included, so a key input is not silent.
              set (p, "sidechain", 1.0f);
              set (p, "schighpass", 100.0f);
              set (p, "mix", 50.0f);
          } },
        { "EQ", 0x4E510002, defaults },
        { "EQ all bands, both 48 dB cuts", 0x4E510002, allEqBands },
        { "Multiband Compressor", 0x4E51000B, defaults },
        { "Multiband Compressor keyed", 0x4E51000B,
          [] (auto& p)
          {
              set (p, "sidechain", 1.0f);
              // The noise has an RMS of 0.8 / sqrt (3) = 0.46, about -6.7 dBFS, well above a
              // threshold of -40 dB.
              set (p, "lowThreshold", -40.0f);
              set (p, "highThreshold", -40.0f);
          } },
        { "Limiter", 0x4E510004, defaults },
        { "Limiter true peak, auto release", 0x4E510004,
          [] (auto& p)
          {
              set (p, "truepeak", 1.0f);
              set (p, "autorelease", 1.0f);
              set (p, "input", 12.0f);
          } },
        { "Dizo", 0x4E51000C, defaults },
        { "Dizo 100 %", 0x4E51000C, [] (auto& p) { set (p, "amount", 100.0f); } },
        { "Gate", 0x4E510008, defaults },
        { "Gate keyed", 0x4E510008, [] (auto& p) { set (p, "sidechain", 1.0f); } },
        { "Reverb Hall", 0x4E510006, defaults },
        { "Reverb Classic", 0x4E510006, [] (auto& p) { set (p, "profile", 0.0f); } },
        { "Reverb Cathedral", 0x4E510006,
          [] (auto& p)
          {
              set (p, "profile", 4.0f);
              set (p, "size", 150.0f);
              set (p, "decay", 20.0f);
          } },
        { "Delay", 0x4E510007, defaults },
        { "Delay drifting, ducked, ping-pong", 0x4E510007,
          [] (auto& p)
          {
              set (p, "moddepth", 100.0f);
              set (p, "ducking", 100.0f);
              set (p, "pingpong", 1.0f);
          } },
        { "Tube Delay", 0x4E51000F, defaults },
        { "Tube Delay 110 % feedback", 0x4E51000F,
          [] (auto& p)
          {
              set (p, "feedback", 110.0f);
              set (p, "drive", 24.0f);
              set (p, "wowflutter", 100.0f);
          } },
        { "Chorus", 0x4E510011, defaults },
        { "Flanger", 0x4E510012, defaults },
        { "Phaser", 0x4E510013, defaults },
        { "Phaser 12 stages", 0x4E510013, [] (auto& p) { set (p, "stages", 3.0f); } },
        { "Tremolo", 0x4E510014, defaults },
        { "Auto Filter", 0x4E510015, defaults },
        { "Auto Filter swept", 0x4E510015,
          [] (auto& p)
          {
              set (p, "lfodepth", 4.0f);
              set (p, "envelope", 4.0f);
              set (p, "mix", 50.0f);
          } },
        { "Bitcrusher", 0x4E510016, defaults },
        { "Transient Shaper", 0x4E510018,
          [] (auto& p)
          {
              set (p, "attack", 100.0f);
              set (p, "sustain", -100.0f);
          } },
        { "Tape", 0x4E510019, defaults },
        { "Tuner", 0x4E51001A, defaults },
        { "Expander", 0x4E51001C, defaults },
        { "Expander keyed", 0x4E51001C, [] (auto& p) { set (p, "sidechain", 1.0f); } },
        { "Rotary", 0x4E51001E, defaults },
        { "Rotary fast", 0x4E51001E,
          [] (auto& p)
          {
              set (p, "speed", 2.0f);
              set (p, "drive", 24.0f);
          } },
        { "Pitch Shifter", 0x4E51001F, [] (auto& p) { set (p, "semitones", 7.0f); } },
        { "Pitch Shifter 120 ms grains, feedback", 0x4E51001F,
          [] (auto& p)
          {
              set (p, "semitones", -12.0f);
              set (p, "grain", 120.0f);
              set (p, "feedback", 90.0f);
          } },
        { "Test Generator pink noise", 0x4E510020,
          [] (auto& p)
          {
              set (p, "on", 1.0f);
              set (p, "type", 2.0f);
          } },
        { "Stereo Enhancer", 0x4E510010,
          [] (auto& p)
          {
              set (p, "enhance", 100.0f);
              set (p, "bassmono", 120.0f);
          } },
        { "Distortion", 0x4E510005, defaults },
        { "Distortion tube, half mixed", 0x4E510005,
          [] (auto& p)
          {
              set (p, "shape", 2.0f);
              set (p, "mix", 50.0f);
              set (p, "drive", 40.0f);
          } },
        { "De-Esser", 0x4E510017, defaults },
        { "Meter", 0x4E51001B, defaults },
        { "Dynamic EQ", 0x4E51001D, defaults },
        { "Dynamic EQ every band moving", 0x4E51001D,
          [] (auto& p)
          {
              // The bands are numbered from 1 in the parameter IDs, so this builds "band1Range" to
              // "band4Threshold".
              for (int b = 1; b <= 4; ++b)
              {
                  set (p, "band" + juce::String (b) + "Range", -12.0f);
                  set (p, "band" + juce::String (b) + "Threshold", -50.0f);
              }
          } },
        { "Channel Strip", 0x4E510021, defaults },
        { "Channel Strip every stage on", 0x4E510021,
          [] (auto& p)
          {
              // First the switches of four stages, then the four EQ gains, which are moved away
              // from flat.
              for (const auto* id : { "gateOn", "eqHpOn", "satOn", "limOn" })
                  set (p, id, 1.0f);
              for (const auto* id : { "eqLowGain", "eqLowMidGain", "eqHighMidGain", "eqHighGain" })
                  set (p, id, 4.0f);
          } },
        { "Convolution Reverb without response", 0x4E510022, defaults },
        { "Convolution Reverb 3 s stereo response", 0x4E510022,
          [] (auto& p)
          {
              // Loading a response is not a parameter, so the setup needs the concrete type. The
              // load finishes in the background, which is why measure waits for it before timing.
              if (auto* c = dynamic_cast<nq::plugins::ConvolutionReverbProcessor*> (&p))
                  c->loadImpulseResponse (threeSecondResponse());
          } },
    };
}

} // namespace

// Prints the tube delay levels, then registers each case at both block sizes and runs those the
// command line selects.
int main (int argc, char** argv)
{
    // Lives until main returns, so JUCE is up for every processor made in the printout and in the
    // benchmarks.
    juce::ScopedJuceInitialiser_GUI juce;
    // Runs before the command line is read, so a filter does not skip it: each start renders four
    // times 30 s of audio first.
    printTubeDelaySettledLevels();

    // The name joins case and block size, as in "Gain/64". The case is captured by copy because
    // the table is a temporary that is gone when this loop ends, while the benchmarks run later.
    for (const auto& c : cases())
        for (const int block : { 64, 512 })
            benchmark::RegisterBenchmark ((std::string (c.name) + "/" + std::to_string (block)).c_str(),
                                          [c, block] (benchmark::State& state)
                                          { measure (state, c.uniqueId, c.setup, block); });

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
