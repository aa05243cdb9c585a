// Nanoseconds per sample of the library's dynamics, filter and nonlinear
// classes at 48 kHz, blocks of 64 and 512, with the worst block, beside
// JUCE's dsp classes doing the same job.
#include "nq/dsp/dynamics/Compressor.h"
#include "nq/dsp/dynamics/DeEsser.h"
#include "nq/dsp/dynamics/DizoStage.h"
#include "nq/dsp/dynamics/Expander.h"
#include "nq/dsp/dynamics/Limiter.h"
#include "nq/dsp/dynamics/MultibandCompressor.h"
#include "nq/dsp/dynamics/NoiseGate.h"
#include "nq/dsp/dynamics/PeakWindowLimiter.h"
#include "nq/dsp/dynamics/TransientShaper.h"
#include "nq/dsp/dynamics/TubeCompressor.h"
#include "nq/dsp/filters/AutoFilter.h"
#include "nq/dsp/filters/DynamicEq.h"
#include "nq/dsp/filters/GraphicEq.h"
#include "nq/dsp/filters/ParametricEq.h"
#include "nq/dsp/filters/StateVariableFilter.h"
#include "nq/dsp/nonlinear/Bitcrusher.h"
#include "nq/dsp/nonlinear/HalfbandOversampler.h"
#include "nq/dsp/nonlinear/TapeSaturation.h"
#include "nq/dsp/nonlinear/TubeStage.h"
#include "nq/dsp/nonlinear/Waveshaper.h"

#include "BlockBench.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace nq::dsp;
using namespace nq::bench;

// Builds the list without creating any processor: each entry only carries a maker, which runs when
// its case runs, so every call of the benchmark function starts from a fresh state. The two
// adapters differ in order. inPlace only constructs the object and applies the setup, so the setup
// itself has to call prepare; juceProcessor has already called prepare when the setup runs. Names
// must stay unique and agree with the pair table that prints ours beside JUCE's.
std::vector<Entry> entries()
{
    using namespace dynamics;
    using namespace filters;
    using namespace nonlinear;
    return {
        { "nq Compressor (5 ms look-ahead)", inPlace<Compressor> (
                                                 [] (auto& c)
                                                 {
                                                     // The noise peaks at 0.8, about -1.9 dB, far above
                                                     // this threshold, so the plain cases are timed with
                                                     // a signal that exceeds it. The other two compressor
                                                     // entries use the same value.
                                                     c.setThresholdDb (-24.0f);
                                                     c.prepare (sampleRate, 5.0);
                                                     // 240 samples are 5 ms at 48 kHz (0.005 * 48000),
                                                     // the same length that prepare was given on the line
                                                     // before. Change the two together, and the entry's
                                                     // name with them.
                                                     c.setLookaheadSamples (240);
                                                 }) },
        { "nq Compressor (sample-rate form)", inPlace<Compressor> (
                                                  [] (auto& c)
                                                  {
                                                      c.setThresholdDb (-24.0f);
                                                      // Without the second argument and without a
                                                      // look-ahead call; otherwise the setup equals that
                                                      // of the entry above, so the two figures can be
                                                      // compared directly.
                                                      c.prepare (sampleRate);
                                                  }) },
        { "JUCE dsp::Compressor", juceProcessor<juce::dsp::Compressor<float>> (
                                      [] (auto& c)
                                      {
                                          c.setThreshold (-24.0f);
                                          // Ratio, attack and release (in milliseconds) are
                                          // spelled out for JUCE's class, while the setups of ours
                                          // leave everything but the threshold and look-ahead at
                                          // the class's own defaults.
                                          c.setRatio (4.0f);
                                          c.setAttack (10.0f);
                                          c.setRelease (100.0f);
                                      }) },
        { "nq Limiter (5 ms, true peak)", inPlace<Limiter> (
                                              [] (auto& c)
                                              {
                                                  c.setCeilingDb (-1.0f);
                                                  // This call is the sole difference from the next
                                                  // entry, so the gap between the two figures is the
                                                  // cost of true-peak detection.
                                                  c.setTruePeak (true);
                                                  c.prepare (sampleRate, 5.0);
                                              }) },
        { "nq Limiter (5 ms)", inPlace<Limiter> (
                                   [] (auto& c)
                                   {
                                       c.setCeilingDb (-1.0f);
                                       c.prepare (sampleRate, 5.0);
                                   }) },
        { "nq PeakWindowLimiter (5 ms)", inPlace<PeakWindowLimiter> (
                                             [] (auto& c)
                                             {
                                                 c.setCeilingDb (-1.0f);
                                                 // Same ceiling and same 5 ms as the two Limiter
                                                 // entries, which keeps the three comparable.
                                                 c.prepare (sampleRate, 5.0);
                                             }) },
        { "JUCE dsp::Limiter", juceProcessor<juce::dsp::Limiter<float>> (
                                   [] (auto& c)
                                   {
                                       // JUCE takes this in decibels, matching the -1 dB ceiling
                                       // of our limiters; the release is in milliseconds.
                                       c.setThreshold (-1.0f);
                                       c.setRelease (100.0f);
                                   }) },
        { "nq NoiseGate (2 channels)",
          []
          {
              // One gate per channel, so that neither channel's state leaks into the other. The
              // array sits behind a shared_ptr because a std::function must be copyable: copies of
              // the block call then share the same gates, and the capture keeps them alive after
              // the maker has returned.
              auto g = std::make_shared<std::array<NoiseGate, 2>>();
              for (auto& x : *g)
                  x.prepare (sampleRate);
              // Each channel is passed twice, once as the writable span and once as the read-only
              // one, so both arguments refer to the same samples during the call.
              return BlockFn (
                  [g] (float* l, float* r, std::size_t n)
                  {
                      (*g)[0].process (std::span (l, n), std::span<const float> (l, n));
                      (*g)[1].process (std::span (r, n), std::span<const float> (r, n));
                  });
          } },
        { "nq Expander", inPlace<Expander> ([] (auto& c) { c.prepare (sampleRate); }) },
        { "nq DeEsser", inPlace<DeEsser> ([] (auto& c) { c.prepare (sampleRate); }) },
        { "nq TransientShaper", inPlace<TransientShaper> (
                                    [] (auto& c)
                                    {
                                        c.setAttack (0.5f);
                                        c.prepare (sampleRate);
                                    }) },
        { "nq TubeCompressor", inPlace<TubeCompressor> ([] (auto& c) { c.prepare (sampleRate, maxBlock); }) },
        { "nq MultibandCompressor", inPlace<MultibandCompressor> ([] (auto& c) { c.prepare (sampleRate); }) },
        { "nq DizoStage", inPlace<DizoStage> (
                              [] (auto& c)
                              {
                                  c.setAmount (0.7f);
                                  c.prepare (sampleRate);
                              }) },
        { "nq StateVariableFilter (2 channels)",
          []
          {
              // Again one object per channel, as process takes a single span here. JUCE's
              // counterpart handles both channels in one object, so both figures cover a full
              // stereo pair.
              auto f = std::make_shared<std::array<StateVariableFilter, 2>>();
              for (auto& x : *f)
              {
                  x.prepare (sampleRate);
                  // Called after prepare, with the same 800 Hz cutoff as the JUCE filter below;
                  // keep the two equal when changing either.
                  x.setCutoff (800.0, 0.5f);
              }
              return BlockFn (
                  [f] (float* l, float* r, std::size_t n)
                  {
                      (*f)[0].process (std::span (l, n));
                      (*f)[1].process (std::span (r, n));
                  });
          } },
        { "JUCE dsp::StateVariableTPTFilter", juceProcessor<juce::dsp::StateVariableTPTFilter<float>> (
                                                  [] (auto& f)
                                                  {
                                                      f.setCutoffFrequency (800.0f);
                                                      f.setResonance (1.0f);
                                                  }) },
        { "nq AutoFilter", inPlace<AutoFilter> (
                               [] (auto& f)
                               {
                                   f.prepare (sampleRate);
                                   // Starts from the default settings and changes the LFO depth
                                   // alone; the whole struct is then handed over at once.
                                   AutoFilter::Settings s;
                                   s.lfoDepthOct = 2.0f;
                                   f.setSettings (s);
                               }) },
        { "nq GraphicEq (30 bands, all in use)", inPlace<GraphicEq> (
                                                     [] (auto& eq)
                                                     {
                                                         eq.prepare (sampleRate, 30);
                                                         // Even bands get -3 dB and odd bands +3 dB, so none
                                                         // of the 30 is left at 0 dB and every band has a
                                                         // gain to apply. The limit must equal the band count
                                                         // given to prepare.
                                                         for (std::size_t b = 0; b < 30; ++b)
                                                             eq.setGainDb (b, b % 2 ? 3.0f : -3.0f);
                                                     }) },
        { "nq ParametricEq (cuts 48 dB, 8 bands)", inPlace<ParametricEq> (
                                                       [] (auto& eq)
                                                       {
                                                           ParametricEq::Settings s;
                                                           // Both cuts are switched on with 48 as their last
                                                           // value, the slope that the entry's name announces,
                                                           // so the figure includes them as well as the eight
                                                           // bands.
                                                           s.lowCut = { true, 40.0f, 48 };
                                                           s.highCut = { true, 16000.0f, 48 };
                                                           // The comma joins the two assignments into one
                                                           // statement, which is why the loop needs no braces;
                                                           // a semicolon in its place would push the second
                                                           // assignment out of the loop. The bands land at 100,
                                                           // 200 and so on up to 800 Hz, each with 2 dB of
                                                           // gain.
                                                           for (std::size_t b = 0; b < 8; ++b)
                                                               s.bands[b].gainDb = 2.0f,
                                                               s.bands[b].frequencyHz = 100.0f * (b + 1);
                                                           eq.setSettings (s);
                                                           eq.prepare (sampleRate);
                                                       }) },
        { "nq DynamicEq", inPlace<DynamicEq> (
                              [] (auto& eq)
                              {
                                  eq.prepare (sampleRate);
                                  // Four bands at 300, 600, 900 and 1200 Hz, alike in everything
                                  // else. The braces fill the band's fields by position, so
                                  // reordering those fields would change what is measured here.
                                  for (std::size_t b = 0; b < 4; ++b)
                                      eq.setBand (b, { true, 300.0f * (b + 1), 1.5f, 2.0f, -30.0f, -6.0f });
                              }) },
        { "nq TapeSaturation (4x)", inPlace<TapeSaturation> (
                                        [] (auto& t)
                                        {
                                            t.setDriveDb (6.0f);
                                            // maxBlock is 512, the longest block that
                                            // registerEntries uses; a longer block there would
                                            // need this raised too.
                                            t.prepare (sampleRate, maxBlock);
                                        }) },
        { "nq Bitcrusher",
          inPlace<Bitcrusher> (
              [] (auto& b)
              {
                  b.prepare (sampleRate);
                  b.setBits (8.0f);
                  // 12 kHz is a quarter of the 48 kHz sample rate. The false that closes this
                  // entry means that only its plain cases are registered, not the tail ones.
                  b.setRateHz (12000.0f);
              }),
          false },
        { "nq Waveshaper (2 channels)",
          []
          {
              // A single object serves left and then right, unlike the gate and filter entries
              // with their one object per channel. The entry is marked as having no state that
              // rings on, so it gets no tail case.
              auto w = std::make_shared<Waveshaper>();
              w->setDriveDb (12.0f);
              return BlockFn (
                  [w] (float* l, float* r, std::size_t n)
                  {
                      w->process (std::span (l, n));
                      w->process (std::span (r, n));
                  });
          },
          false },
        { "nq TubeStage at 2x (2 channels, with oversampling)",
          []
          {
              // Joins the oversampler and the tube stage of one channel, so that each channel
              // keeps its own history in both.
              struct Lane
              {
                  HalfbandOversampler o;
                  TubeStage t;
              };
              auto lanes = std::make_shared<std::array<Lane, 2>>();
              for (auto& lane : *lanes)
              {
                  lane.o.prepare (2, maxBlock);
                  // The stage works on the upsampled signal, so it is prepared for 96 kHz rather
                  // than 48 kHz. This factor has to follow the 2 given to the oversampler above.
                  lane.t.prepare (2.0 * sampleRate);
                  lane.t.setDriveDb (12.0f);
              }
              return BlockFn (
                  [lanes] (float* l, float* r, std::size_t n)
                  {
                      float* ch[] = { l, r };
                      for (std::size_t c = 0; c < 2; ++c)
                      {
                          // The order is fixed: downsample is told only where to write, so the
                          // stage has to work in place on what upsample returned, in between the
                          // two calls. For 512 samples in, it processes 1024.
                          auto up = (*lanes)[c].o.upsample (std::span<const float> (ch[c], n));
                          (*lanes)[c].t.process (up);
                          (*lanes)[c].o.downsample (std::span (ch[c], n));
                      }
                  });
          } },
        { "nq HalfbandOversampler 2x round trip (2 channels)",
          []
          {
              // Nothing happens between going up and coming down, so the figure is the price of
              // the resampling alone. Subtracting it from the TubeStage entry gives a rough idea
              // of what the stage itself costs.
              auto o = std::make_shared<std::array<HalfbandOversampler, 2>>();
              for (auto& x : *o)
                  x.prepare (2, maxBlock);
              return BlockFn (
                  [o] (float* l, float* r, std::size_t n)
                  {
                      float* ch[] = { l, r };
                      for (std::size_t c = 0; c < 2; ++c)
                      {
                          (*o)[c].upsample (std::span<const float> (ch[c], n));
                          (*o)[c].downsample (std::span (ch[c], n));
                      }
                  });
          },
          false },
        { "JUCE dsp::Oversampling 2x FIR round trip",
          []
          {
              // JUCE counts doubling stages, not the factor: 1 means 2^1 = 2x, on 2 channels. The
              // two trailing flags ask for maximum quality and a whole-sample latency.
              auto o = std::make_shared<juce::dsp::Oversampling<float>> (
                  2, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
              // Sizes the internal buffers for the longest block, which has to happen before the
              // first processSamplesUp. The class has no prepare taking a spec, so juceProcessor
              // can't be used for it.
              o->initProcessing (maxBlock);
              return BlockFn (
                  [o] (float* l, float* r, std::size_t n)
                  {
                      float* ch[] = { l, r };
                      // The block only wraps the two channel pointers without copying, so the
                      // result of processSamplesDown ends up directly in the caller's buffers.
                      juce::dsp::AudioBlock<float> block (ch, 2, n);
                      // The upsampled block it returns is ignored, because processSamplesDown
                      // reads from the object's own buffers.
                      o->processSamplesUp (block);
                      o->processSamplesDown (block);
                  });
          },
          false },
        { "nq HalfbandOversampler 8x round trip (2 channels)",
          []
          {
              // The same round trip at 8x: a block of 512 becomes 4096 samples per channel in
              // between. Here the factor itself is passed, where JUCE's class below takes a number
              // of stages.
              auto o = std::make_shared<std::array<HalfbandOversampler, 2>>();
              for (auto& x : *o)
                  x.prepare (8, maxBlock);
              return BlockFn (
                  [o] (float* l, float* r, std::size_t n)
                  {
                      float* ch[] = { l, r };
                      for (std::size_t c = 0; c < 2; ++c)
                      {
                          (*o)[c].upsample (std::span<const float> (ch[c], n));
                          (*o)[c].downsample (std::span (ch[c], n));
                      }
                  });
          },
          false },
        { "JUCE dsp::Oversampling 8x FIR round trip",
          []
          {
              // Three doubling stages, 2^3 = 8x, to match the 8 given to our oversampler; the
              // filter type and flags are those of the 2x entry.
              auto o = std::make_shared<juce::dsp::Oversampling<float>> (
                  2, 3, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
              o->initProcessing (maxBlock);
              return BlockFn (
                  [o] (float* l, float* r, std::size_t n)
                  {
                      float* ch[] = { l, r };
                      juce::dsp::AudioBlock<float> block (ch, 2, n);
                      o->processSamplesUp (block);
                      o->processSamplesDown (block);
                  });
          },
          false },
    };
}

// Exists for its initialiser, which runs during static initialisation and so registers the cases
// before main starts the benchmarks. The value itself carries no information.
const bool registered = []
{
    // 0.8 is the peak amplitude of the noise fed to every entry in this list, so changing it
    // shifts the level against all the thresholds set above.
    registerEntries (entries(), 0.8f);
    return true;
}();
} // namespace
