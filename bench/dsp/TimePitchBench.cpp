// Nanoseconds per sample of the library's delay, modulation, reverb, pitch,
// meter and generator classes at 48 kHz, blocks of 64 and 512, with the worst
// block, beside JUCE's dsp classes doing the same job; and one FFT each.
#include "nq/dsp/analysis/Fft.h"
#include "nq/dsp/analysis/LoudnessMeter.h"
#include "nq/dsp/analysis/PitchTracker.h"
#include "nq/dsp/analysis/TruePeakMeter.h"
#include "nq/dsp/delay/FractionalDelayLine.h"
#include "nq/dsp/delay/StereoDelay.h"
#include "nq/dsp/delay/TubeDelay.h"
#include "nq/dsp/envelopes/Adsr.h"
#include "nq/dsp/generators/Oscillator.h"
#include "nq/dsp/generators/SignalGenerator.h"
#include "nq/dsp/generators/SineOscillator.h"
#include "nq/dsp/modulation/Chorus.h"
#include "nq/dsp/modulation/Phaser.h"
#include "nq/dsp/modulation/RotarySpeaker.h"
#include "nq/dsp/modulation/Tremolo.h"
#include "nq/dsp/pitch/PitchShifter.h"
#include "nq/dsp/reverb/FdnReverb.h"
#include "nq/dsp/reverb/RoomReverb.h"
#include "nq/dsp/spatial/StereoEnhancer.h"

#include "BlockBench.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace nq::dsp;
using namespace nq::bench;

/** Wet-only processors write to separate outputs; the copy back is part of the cost. */
template <typename T, typename Setup>
std::function<BlockFn()> wetOnly (Setup setup)
{
    // The returned factory holds its own copy of setup, so it stays usable after wetOnly has
    // returned. Calling it twice gives two unrelated processors, with no delay tail or reverb
    // state carried from one to the other.
    return [setup]
    {
        // std::function needs a copyable callable, so the processor and scratch sit behind shared
        // pointers. Copies of the block function therefore advance the same processor instead of
        // duplicating its state, and the last copy to go frees both.
        auto p = std::make_shared<T>();
        // One allocation serves both channels: left from element 0, right from element maxBlock.
        // It is made here, so the block function itself allocates no scratch.
        auto scratch = std::make_shared<std::vector<float>> (2 * maxBlock);
        setup (*p);
        return BlockFn (
            [p, scratch] (float* l, float* r, std::size_t n)
            {
                // n must not exceed maxBlock. With n = 64 the left output takes elements 0 to 63
                // and the right takes maxBlock to maxBlock + 63; a longer block would run the left
                // into the right's half and the right past the end of the vector.
                std::span<float> outL (scratch->data(), n), outR (scratch->data() + maxBlock, n);
                p->process (std::span<const float> (l, n), std::span<const float> (r, n), outL, outR);
                std::copy (outL.begin(), outL.end(), l);
                std::copy (outR.begin(), outR.end(), r);
            });
    };
}

// Builds the table that registerEntries receives below. An entry pairs a display name with a
// factory, and the factory builds and prepares a processor before handing back the function that
// plays one block. Stereo processors go through wetOnly, inPlace or juceProcessor; those with
// another calling form, such as per-sample, mono or read-only ones, spell out their own lambda.
std::vector<Entry> entries()
{
    return {
        { "nq FractionalDelayLine (2 lines, 10.5 ms)",
          []
          {
              // The two lines live in one shared array, one per channel, so their histories stay
              // apart and survive from block to block.
              auto lines = std::make_shared<std::array<delay::FractionalDelayLine, 2>>();
              // 4800 samples are 100 ms at 48 kHz, well beyond the 504.5 samples read below.
              for (auto& l : *lines)
                  l.prepare (4800);
              return BlockFn (
                  [lines] (float* l, float* r, std::size_t n)
                  {
                      for (std::size_t i = 0; i < n; ++i)
                      {
                          (*lines)[0].push (l[i]);
                          (*lines)[1].push (r[i]);
                          // 504.5 / 48000 is about 10.5 ms. The half sample falls between two
                          // stored values, so the read has to interpolate; a whole number could
                          // hide that cost. The push comes first, so the line already holds the
                          // current input when it is read.
                          l[i] = (*lines)[0].read (504.5f);
                          r[i] = (*lines)[1].read (504.5f);
                      }
                  });
          },
          false },
        { "JUCE dsp::DelayLine Lagrange3rd (2 channels, 10.5 ms)",
          juceProcessor<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>> (
              [] (auto& d)
              {
                  // The same capacity and delay as the entry above, to keep the pair comparable.
                  // The maximum has to come first, because JUCE limits setDelay to the maximum in
                  // force at that moment.
                  d.setMaximumDelayInSamples (4800);
                  d.setDelay (504.5f);
              }),
          false },
        { "nq StereoDelay (modulated, ducking)", wetOnly<delay::StereoDelay> (
                                                     [] (auto& d)
                                                     {
                                                         d.prepare (sampleRate);
                                                         // Fields not assigned here keep the defaults of
                                                         // Settings. Modulation depth and ducking are given
                                                         // non-zero values so that the entry does the work
                                                         // its name promises.
                                                         delay::StereoDelay::Settings s;
                                                         s.modDepth = 0.5f;
                                                         s.ducking = 0.5f;
                                                         d.setSettings (s);
                                                     }) },
        { "nq StereoDelay (five-field form)", wetOnly<delay::StereoDelay> (
                                                  [] (auto& d)
                                                  {
                                                      d.prepare (sampleRate);
                                                      // The braced values are matched by position, so
                                                      // their order matters.
                                                      d.setSettings ({ 0.375f, 0.35f, false, 120.0f, 6000.0f });
                                                  }) },
        { "nq TubeDelay", wetOnly<delay::TubeDelay> ([] (auto& d) { d.prepare (sampleRate); }) },
        { "nq Chorus (3 voices)", inPlace<modulation::Chorus> ([] (auto& c) { c.prepare (sampleRate); }) },
        { "JUCE dsp::Chorus", juceProcessor<juce::dsp::Chorus<float>> (
                                  [] (auto& c)
                                  {
                                      // These values are fixed here, while the nq Chorus above
                                      // runs on whatever it holds after prepare. A change to its
                                      // defaults alters what the two figures compare.
                                      c.setRate (0.8f);
                                      c.setDepth (0.5f);
                                      c.setCentreDelay (12.0f);
                                      c.setMix (0.5f);
                                  }) },
        { "nq Phaser (6 stages)", inPlace<modulation::Phaser> ([] (auto& p) { p.prepare (sampleRate); }) },
        { "JUCE dsp::Phaser (6 stages)", juceProcessor<juce::dsp::Phaser<float>> (
                                             [] (auto& p)
                                             {
                                                 p.setRate (0.4f);
                                                 p.setDepth (0.7f);
                                                 p.setCentreFrequency (800.0f);
                                                 p.setFeedback (0.3f);
                                                 p.setMix (0.5f);
                                             }) },
        { "nq Tremolo", inPlace<modulation::Tremolo> ([] (auto& t) { t.prepare (sampleRate); }) },
        { "nq RotarySpeaker", inPlace<modulation::RotarySpeaker> (
                                  [] (auto& r)
                                  {
                                      r.prepare (sampleRate);
                                      r.setSpeed (modulation::RotarySpeaker::Speed::Fast);
                                  }) },
        { "nq StereoEnhancer (bass mono, enhance)", inPlace<spatial::StereoEnhancer> (
                                                        [] (auto& e)
                                                        {
                                                            e.prepare (sampleRate);
                                                            e.setWidth (1.4f);
                                                            e.setBassMonoHz (120.0f);
                                                            e.setEnhance (0.4f);
                                                        }) },
        { "nq FdnReverb", wetOnly<reverb::FdnReverb> ([] (auto& r) { r.prepare (sampleRate); }) },
        { "nq RoomReverb (Hall)", wetOnly<reverb::RoomReverb> ([] (auto& r) { r.prepare (sampleRate); }) },
        { "JUCE dsp::Reverb", juceProcessor<juce::dsp::Reverb> (
                                  [] (auto& r)
                                  {
                                      juce::dsp::Reverb::Parameters p;
                                      p.roomSize = 0.7f;
                                      // JUCE's default parameters mix dry signal into the output.
                                      // Full wet and no dry gives a wet-only result, like the nq
                                      // reverbs above.
                                      p.wetLevel = 1.0f;
                                      p.dryLevel = 0.0f;
                                      r.setParameters (p);
                                  }) },
        { "nq PitchShifter (+5 semitones)", inPlace<pitch::PitchShifter> (
                                                [] (auto& p)
                                                {
                                                    p.prepare (sampleRate);
                                                    // Five semitones up is a ratio of 2^(5/12), about
                                                    // 1.335.
                                                    p.setSemitones (5.0f);
                                                    // 60 ms is 2880 samples at 48 kHz, so a grain spans
                                                    // many blocks of 64 or 512.
                                                    p.setGrainMs (60.0f);
                                                }) },
        { "nq PitchTracker (mono)",
          []
          {
              auto t = std::make_shared<analysis::PitchTracker>();
              t->prepare (sampleRate);
              // The tracker reads the left channel through a const span and leaves both buffers as
              // they were; the right is ignored.
              return BlockFn ([t] (float* l, float*, std::size_t n) { t->process (std::span<const float> (l, n)); });
          } },
        { "nq LoudnessMeter",
          []
          {
              auto m = std::make_shared<analysis::LoudnessMeter>();
              m->prepare (sampleRate);
              return BlockFn (
                  [m] (float* l, float* r, std::size_t n)
                  {
                      m->process (std::span<const float> (l, n), std::span<const float> (r, n));
                      // Reading the integrated value once per block puts the cost of that query
                      // into the figure, and DoNotOptimize keeps the compiler from dropping the
                      // result.
                      benchmark::DoNotOptimize (m->getIntegratedLufs());
                  });
          } },
        { "nq TruePeakMeter (2 channels)",
          []
          {
              // process takes a single channel, so left and right have a meter of their own;
              // sharing one would mix their histories.
              auto m = std::make_shared<std::array<analysis::TruePeakMeter, 2>>();
              return BlockFn (
                  [m] (float* l, float* r, std::size_t n)
                  {
                      benchmark::DoNotOptimize ((*m)[0].process (std::span<const float> (l, n)));
                      benchmark::DoNotOptimize ((*m)[1].process (std::span<const float> (r, n)));
                  });
          },
          false },
        { "nq SineOscillator",
          []
          {
              auto o = std::make_shared<generators::SineOscillator>();
              o->prepare (sampleRate);
              // Fills the left channel alone, so the figure is for one channel, as in the JUCE
              // oscillator entry below.
              return BlockFn ([o] (float* l, float*, std::size_t n) { o->process (std::span (l, n)); });
          },
          false },
        { "JUCE dsp::Oscillator (sine)",
          []
          {
              // No table size is passed, so JUCE calls std::sin for each sample instead of reading
              // a lookup table.
              auto o = std::make_shared<juce::dsp::Oscillator<float>> ([] (float x) { return std::sin (x); });
              // The spec promises one channel and blocks of at most maxBlock, which matches the
              // mono block built below.
              o->prepare ({ sampleRate, static_cast<juce::uint32> (maxBlock), 1 });
              o->setFrequency (440.0f);
              return BlockFn (
                  [o] (float* l, float*, std::size_t n)
                  {
                      // AudioBlock wants an array of channel pointers and copies no audio, so the
                      // oscillator works directly on l.
                      float* channels[] = { l };
                      juce::dsp::AudioBlock<float> block (channels, 1, n);
                      o->process (juce::dsp::ProcessContextReplacing<float> (block));
                  });
          },
          false },
        { "nq Oscillator (saw)",
          []
          {
              auto o = std::make_shared<generators::Oscillator>();
              o->prepare (sampleRate);
              // 110 Hz gives a period of about 436 samples at 48 kHz, so a block of 64 often holds
              // no saw edge while one of 512 holds at least one.
              o->setFrequency (110.0);
              return BlockFn (
                  [o] (float* l, float*, std::size_t n)
                  {
                      for (std::size_t i = 0; i < n; ++i)
                          l[i] = o->nextSample();
                  });
          },
          false },
        { "nq SignalGenerator (pink)",
          inPlace<generators::SignalGenerator> (
              [] (auto& g)
              {
                  g.prepare (sampleRate);
                  g.setType (generators::SignalGenerator::Type::Pink);
              }),
          false },
        { "nq Adsr",
          []
          {
              auto a = std::make_shared<envelopes::Adsr>();
              a->prepare (sampleRate);
              // The note starts before the first block and is never released here, so once attack
              // and decay have passed, the remaining blocks measure the held stage.
              a->noteOn();
              return BlockFn (
                  [a] (float* l, float*, std::size_t n)
                  {
                      for (std::size_t i = 0; i < n; ++i)
                          l[i] *= a->nextValue();
                  });
          },
          false },
    };
}

// Times a forward complex transform in double precision. The transform object and the buffers are
// built before the loop, so their setup stays out of the figure.
void fftBench (benchmark::State& state)
{
    const auto size = static_cast<std::size_t> (state.range (0));
    analysis::Fft fft (size);
    std::vector<std::complex<double>> data (size);
    // juceFftBench calls noise with the same arguments, so both transforms are given the same kind
    // of input.
    const auto source = noise (size, 9, 0.5f);
    for (auto _ : state)
    {
        // forward works in place, so the input is written afresh on each pass; otherwise a pass
        // would transform the previous result. This refill is inside the timed loop and counts
        // towards the figure.
        for (std::size_t i = 0; i < size; ++i)
            data[i] = { source[i], 0.0 };
        fft.forward (data);
        benchmark::DoNotOptimize (data.data());
    }
    // The rate is points times iterations over time, and kInvert turns it into time per point. If
    // a 2048-point transform takes 20.48 us, that is 1e8 points per second, inverted to 1e-8 s,
    // which the console prints as 10n.
    state.counters["ns/point"] = benchmark::Counter (
        static_cast<double> (size), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The single-precision counterpart of fftBench, with the same sizes and counter, so the two can be
// read side by side with the difference in precision in mind.
void juceFftBench (benchmark::State& state)
{
    const auto size = static_cast<std::size_t> (state.range (0));
    // JUCE takes the order, not the size: 2048 has 11 trailing zero bits and gives order 11, 4096
    // gives 12. This holds for powers of two alone; 3000 has 3 trailing zeros and would give an
    // 8-point transform.
    juce::dsp::FFT fft (static_cast<int> (std::countr_zero (size)));
    std::vector<std::complex<float>> in (size), out (size);
    const auto source = noise (size, 9, 0.5f);
    for (auto _ : state)
    {
        // perform leaves in untouched and writes to out, so the refill is not needed for a correct
        // result, but it keeps the timed work in line with fftBench.
        for (std::size_t i = 0; i < size; ++i)
            in[i] = { source[i], 0.0f };
        // false selects the forward direction.
        fft.perform (in.data(), out.data(), false);
        benchmark::DoNotOptimize (out.data());
    }
    state.counters["ns/point"] = benchmark::Counter (
        static_cast<double> (size), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Initialising this constant runs the lambda during static initialisation, normally before main,
// so the benchmarks are registered by the time the library looks for them. The value itself
// carries no information.
const bool registered = []
{
    registerEntries (entries(), 0.5f);
    // Sizes added here should also be added to the JUCE line below to keep the pairs, and must be
    // powers of two for its order calculation.
    benchmark::RegisterBenchmark ("nq analysis::Fft forward (double)", fftBench)->Arg (2048)->Arg (4096);
    benchmark::RegisterBenchmark ("JUCE dsp::FFT forward (float)", juceFftBench)->Arg (2048)->Arg (4096);
    return true;
}();
} // namespace
