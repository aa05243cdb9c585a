/*
 * Runs the dynamics, filter and nonlinear classes through one common harness and checks two
 * real-time promises: no heap allocation after prepare, and finite output for silence, noise and
 * DC. cases() lists the classes, and each entry builds an Adapter that hides the class behind
 * Subject. The fixture picks an entry by index and prepares it, then the test body configures,
 * processes and resets it. Two separate tests at the end check the allocation counter itself and a
 * prepare that must not allocate.
 */
#include "nq/test/AllocationCounter.h"
#include "DynamicsFiltersSignals.h"

#include "nq/dsp/dynamics/Compressor.h"
#include "nq/dsp/dynamics/DeEsser.h"
#include "nq/dsp/dynamics/DizoStage.h"
#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/dynamics/Expander.h"
#include "nq/dsp/dynamics/Limiter.h"
#include "nq/dsp/dynamics/MultibandCompressor.h"
#include "nq/dsp/dynamics/NoiseGate.h"
#include "nq/dsp/dynamics/PeakWindowLimiter.h"
#include "nq/dsp/dynamics/SlidingMaximum.h"
#include "nq/dsp/dynamics/TransientShaper.h"
#include "nq/dsp/dynamics/TubeCompressor.h"
#include "nq/dsp/filters/AutoFilter.h"
#include "nq/dsp/filters/BandSplitter.h"
#include "nq/dsp/filters/DynamicEq.h"
#include "nq/dsp/filters/GraphicEq.h"
#include "nq/dsp/filters/OnePole.h"
#include "nq/dsp/filters/ParametricEq.h"
#include "nq/dsp/filters/StateVariableFilter.h"
#include "nq/dsp/nonlinear/Bitcrusher.h"
#include "nq/dsp/nonlinear/Clipper.h"
#include "nq/dsp/nonlinear/HalfbandOversampler.h"
#include "nq/dsp/nonlinear/TapeSaturation.h"
#include "nq/dsp/nonlinear/TubeStage.h"
#include "nq/dsp/nonlinear/Waveshaper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace nq::dsp;
namespace sig = nq::test::signals;

constexpr double sampleRate = 48000.0;
// Largest block the tests pass. It is also the size given to those prepare() calls that take one,
// so raising it in only one place would break their contract.
constexpr std::size_t maxBlock = 512;

/** One real-time class driven the way its owner drives it. `configure` runs
    the setters with values that change from call to call. */
struct Subject
{
    // Needed because the fixture owns an Adapter through a unique_ptr to Subject and deletes it
    // through this base.
    virtual ~Subject() = default;
    virtual void prepare() = 0;
    // The settings are a pure function of `call`, mostly remainders with different divisors. Every
    // run is therefore repeatable, while the combinations keep shifting from call to call.
    virtual void configure (int call) = 0;
    virtual void process (std::span<float> left, std::span<float> right) = 0;
    virtual void reset() = 0;
};

// Holds the object under test together with the three callables that know its real interface. The
// classes share no base and their setters differ, so the virtual calls end here and the rest is
// resolved at compile time.
template <typename T, typename Prepare, typename Configure, typename Process>
struct Adapter final : Subject
{
    Adapter (Prepare p, Configure c, Process r) : prepareFn (p), configureFn (c), processFn (r) {}
    void prepare() override { prepareFn (object); }
    void configure (int call) override { configureFn (object, call); }
    void process (std::span<float> l, std::span<float> r) override { processFn (object, l, r); }
    // The check depends on T, so for a class without reset() the call is dropped instead of
    // failing to compile. Such a subject simply ignores the reset.
    void reset() override
    {
        if constexpr (requires { object.reset(); }) // stateless shapers have nothing to reset
            object.reset();
    }

    // Default-constructed inside the adapter, so T needs a default constructor. Everything else it
    // needs has to come from prepareFn.
    T object;
    Prepare prepareFn;
    Configure configureFn;
    Process processFn;
};

// Only T is written at the call. The types of the three lambdas are deduced, since they cannot be
// named.
template <typename T, typename Prepare, typename Configure, typename Process>
std::unique_ptr<Subject> make (Prepare p, Configure c, Process r)
{
    return std::make_unique<Adapter<T, Prepare, Configure, Process>> (p, c, r);
}

// Generic, so one lambda serves every class that has a process() taking two spans.
const auto stereo = [] (auto& o, std::span<float> l, std::span<float> r) { o.process (l, r); };
// Hands over the left block only and leaves the right one as it was, so the checks on the right
// channel then see just the input.
const auto perChannel = [] (auto& o, std::span<float> l, std::span<float>) { o.process (l); };

struct Case
{
    std::string name;
    // A factory rather than a finished object: each test gets a fresh instance, and no state
    // passes from one test to another.
    std::function<std::unique_ptr<Subject>()> create;
};

// The position in this list is the test parameter, and the name becomes part of the test's name.
// Names therefore have to be unique and use only letters, digits and underscores, which is why the
// two sizes of GraphicEq are called GraphicEq10 and GraphicEq30. To cover another class, add an
// entry here; the suite takes its size from the list.
std::vector<Case> cases()
{
    using namespace dynamics;
    using namespace filters;
    using namespace nonlinear;
    return {
        { "Compressor",
          []
          {
              return make<Compressor> ([] (auto& o) { o.prepare (sampleRate, 10.0); },
                                       [] (auto& o, int k)
                                       {
                                           o.setThresholdDb (-20.0f - k % 7);
                                           o.setRatio (2.0f + k % 5);
                                           // Runs from 0 to 8, so a knee of no width comes up as
                                           // well; the attack below likewise includes 0.
                                           o.setKneeDb (k % 9);
                                           o.setAttackMs (k % 3);
                                           o.setReleaseMs (50.0 + k);
                                           o.setMakeupGainDb (k % 4);
                                           o.setAutoMakeup (k % 2 == 0);
                                           o.setDetectorHighPassHz (k % 3 == 0 ? 0.0f : 80.0f + k);
                                           // Makes the look-ahead jump while audio runs: it climbs
                                           // by 37 samples a call, reaches 481 at k = 13 and falls
                                           // back to 18 at k = 14.
                                           o.setLookaheadSamples (static_cast<std::size_t> (k * 37 % 500));
                                           o.setMix (0.5f + 0.1f * (k % 6));
                                       },
                                       stereo);
          } },
        { "Limiter",
          []
          {
              return make<Limiter> ([] (auto& o) { o.prepare (sampleRate, 5.0); },
                                    [] (auto& o, int k)
                                    {
                                        o.setCeilingDb (-0.1f * (k % 10));
                                        o.setReleaseMs (20.0 + k);
                                        // With divisors 2 and 3, the first four calls already go
                                        // through all four combinations of these two switches.
                                        o.setTruePeak (k % 2 == 0);
                                        o.setAutoRelease (k % 3 == 0);
                                    },
                                    stereo);
          } },
        { "PeakWindowLimiter",
          []
          {
              // peakInWindow() is read as part of configure, so the allocation count covers this
              // getter too. Its value is not checked.
              return make<PeakWindowLimiter> ([] (auto& o) { o.prepare (sampleRate, 2.0); },
                                              [] (auto& o, int k)
                                              {
                                                  o.setCeilingDb (-0.5f * (k % 4));
                                                  o.setReleaseMs (30.0 + k);
                                                  (void)o.peakInWindow();
                                              },
                                              stereo);
          } },
        { "NoiseGate",
          []
          {
              return make<NoiseGate> ([] (auto& o) { o.prepare (sampleRate); },
                                      [] (auto& o, int k)
                                      {
                                          o.setThresholdDb (-50.0f + k % 20);
                                          o.setHysteresisDb (k % 8);
                                          o.setAttackMs (1.0 + k % 3);
                                          o.setReleaseMs (40.0 + k);
                                          // Runs from 0 to 59 ms, so a gate without any hold is
                                          // included.
                                          o.setHoldMs (k % 60);
                                      },
                                      [] (auto& o, std::span<float> l, std::span<float> r) { o.process (l, r); });
          } },
        { "Expander",
          []
          {
              return make<Expander> ([] (auto& o) { o.prepare (sampleRate); },
                                     [] (auto& o, int k)
                                     {
                                         o.setThresholdDb (-40.0f + k % 10);
                                         // Starts at 1, the ratio at which an expander leaves the
                                         // level alone, and goes up to 9.
                                         o.setRatio (1.0f + k % 9);
                                         o.setRangeDb (10.0f + k % 30);
                                         o.setAttackMs (1.0 + k % 5);
                                         o.setReleaseMs (50.0 + k);
                                     },
                                     stereo);
          } },
        { "DeEsser",
          []
          {
              return make<DeEsser> ([] (auto& o) { o.prepare (sampleRate); },
                                    [] (auto& o, int k)
                                    {
                                        o.setFrequencyHz (4000.0f + 100.0f * (k % 30));
                                        o.setThresholdDb (-30.0f + k % 10);
                                        o.setRangeDb (6.0f + k % 10);
                                        o.setListen (k % 5 == 0);
                                    },
                                    stereo);
          } },
        { "TransientShaper",
          []
          {
              return make<TransientShaper> ([] (auto& o) { o.prepare (sampleRate); },
                                            [] (auto& o, int k)
                                            {
                                                // Attack and sustain move in opposite directions
                                                // through their full range: -1 and 1 at k = 0, both
                                                // about 0 at k = 10, then 1 and -1 at k = 20.
                                                o.setAttack (-1.0f + 0.1f * (k % 21));
                                                o.setSustain (1.0f - 0.1f * (k % 21));
                                                o.setOutputDb (-(k % 6));
                                            },
                                            stereo);
          } },
        { "TubeCompressor",
          []
          {
              return make<TubeCompressor> ([] (auto& o) { o.prepare (sampleRate, maxBlock); },
                                           [] (auto& o, int k)
                                           {
                                               o.setThresholdDb (-24.0f + k % 10);
                                               o.setRatio (2.0f + k % 6);
                                               o.setAttackMs (5.0 + k % 10);
                                               o.setReleaseMs (80.0 + k);
                                               o.setDriveDb (k % 12);
                                               o.setCharacter (-1.0f + 0.2f * (k % 11));
                                               o.setOutputDb (-(k % 4));
                                               // Eleven steps of 0.1 take in both ends, fully dry
                                               // at k = 0 and fully wet at k = 10.
                                               o.setMix (0.1f * (k % 11));
                                               o.setDetectorHighPassHz (k % 2 ? 100.0f : 0.0f);
                                           },
                                           stereo);
          } },
        { "MultibandCompressor",
          []
          {
              return make<MultibandCompressor> (
                  [] (auto& o) { o.prepare (sampleRate); },
                  [] (auto& o, int k)
                  {
                      // The three ranges, 100 to 149, 900 to 1099 and 5000 to 5990 Hz, never
                      // overlap, so the crossovers stay in ascending order for every k.
                      o.setCrossovers ({ 100.0f + k % 50, 900.0f + k % 200, 5000.0f + 10.0f * (k % 100) });
                      // The values are matched to the members of Band by position, so reordering
                      // that struct would silently change what is set here.
                      MultibandCompressor::Band b { -30.0f + k % 10, 2.0f + k % 4, 5.0, 100.0, 2.0f,
                                                    k % 7 == 0,      k % 5 == 0 };
                      // Only one of the four bands changes per call, while the crossovers move
                      // every time. It takes four calls until each band has been set.
                      o.setBand (static_cast<std::size_t> (k % 4), b);
                  },
                  stereo);
          } },
        { "DizoStage",
          []
          {
              return make<DizoStage> ([] (auto& o) { o.prepare (sampleRate); },
                                      [] (auto& o, int k)
                                      {
                                          // Gives 0, 0.3, 0.6, 0 and then starts again. The amount
                                          // thus drops from 0.6 straight to 0 and stays there for
                                          // two calls before it rises.
                                          o.setAmount (k % 4 == 3 ? 0.0f : 0.3f * (k % 4));
                                          (void)o.getBoostDb();
                                      },
                                      stereo);
          } },
        { "StateVariableFilter",
          []
          {
              return make<StateVariableFilter> ([] (auto& o) { o.prepare (sampleRate); },
                                                [] (auto& o, int k)
                                                {
                                                    o.setMode (static_cast<StateVariableFilter::Mode> (k % 3));
                                                    // Climbs 50 Hz per call. The largest k used by these
                                                    // tests is 115, which gives 5800 Hz, well below half
                                                    // the sample rate.
                                                    o.setCutoff (50.0 * (1 + k % 300), 0.1f * (k % 11));
                                                },
                                                perChannel);
          } },
        { "BandSplitter",
          []
          {
              return make<BandSplitter> ([] (auto& o) { o.prepare (sampleRate); },
                                         [] (auto& o, int k)
                                         {
                                             const float f[] = { 200.0f + k % 100, 2000.0f, 8000.0f };
                                             // Passes one, two or three crossovers in turn, so the
                                             // number of bands changes while running. The span
                                             // points into a local array and is valid only during
                                             // this call.
                                             o.setCrossovers (std::span (f, 1 + k % 3));
                                         },
                                         [] (auto& o, std::span<float> l, std::span<float>)
                                         {
                                             // Takes the second band, which exists even with a
                                             // single crossover, so the index suits all three
                                             // counts.
                                             for (auto& x : l)
                                                 x = o.processSample (x)[1];
                                         });
          } },
        { "GraphicEq10",
          []
          {
              // The remainder that picks the band has to match the count given to prepare(), here
              // 10. Over 40 calls each band is set four times, to 0 dB at least once and to other
              // gains as well.
              return make<GraphicEq> (
                  [] (auto& o) { o.prepare (sampleRate, 10); },
                  [] (auto& o, int k)
                  { o.setGainDb (static_cast<std::size_t> (k % 10), k % 3 == 0 ? 0.0f : -12.0f + k % 24); },
                  stereo);
          } },
        { "GraphicEq30",
          []
          {
              // Same class with 30 bands. As 30 is a multiple of 3, bands 0, 3, 6 and so on always
              // get 0 dB here and the others never do, which gives a steady mix of flat and active
              // bands.
              return make<GraphicEq> (
                  [] (auto& o) { o.prepare (sampleRate, 30); },
                  [] (auto& o, int k)
                  { o.setGainDb (static_cast<std::size_t> (k % 30), k % 3 == 0 ? 0.0f : -12.0f + k % 24); },
                  stereo);
          } },
        { "ParametricEq",
          []
          {
              return make<ParametricEq> ([] (auto& o) { o.prepare (sampleRate); },
                                         [] (auto& o, int k)
                                         {
                                             ParametricEq::Settings s;
                                             // The shift yields 12, 24 and 48 in turn. The low cut
                                             // is on for even k and the high cut for multiples of
                                             // 3, so both, one or neither may be active.
                                             s.lowCut = { k % 2 == 0, 40.0f + k % 80, 12 << (k % 3) };
                                             s.highCut = { k % 3 == 0, 15000.0f, 12 << (k % 3) };
                                             // Adding b gives neighbouring bands different choices
                                             // within one call. The remainders by 4 and 3 together
                                             // take 12 calls to repeat, so each band meets every
                                             // pairing. The sum is unsigned, but its remainder is
                                             // converted to float before -6 is added, so the gain
                                             // runs from -6 to 5 without wrapping.
                                             for (std::size_t b = 0; b < 8; ++b)
                                                 s.bands[b] = { true,
                                                                static_cast<std::int32_t> ((k + b) % 4),
                                                                static_cast<std::int32_t> ((k + b) % 3),
                                                                100.0f * (b + 1) + k % 50,
                                                                -6.0f + (k + b) % 12,
                                                                0.5f + 0.1f * (k % 10) };
                                             o.setSettings (s);
                                         },
                                         stereo);
          } },
        { "DynamicEq",
          []
          {
              return make<DynamicEq> ([] (auto& o) { o.prepare (sampleRate); },
                                      [] (auto& o, int k)
                                      {
                                          // The first flag is false on every fifth call, so a band
                                          // is also switched while audio runs. As 4 and 5 share no
                                          // factor, this reaches each band in turn.
                                          o.setBand (static_cast<std::size_t> (k % 4),
                                                     { k % 5 != 0, 300.0f + 100.0f * (k % 40), 1.0f + 0.1f * (k % 10),
                                                       -3.0f + k % 6, -30.0f + k % 12, -6.0f + k % 12 });
                                      },
                                      stereo);
          } },
        { "AutoFilter",
          []
          {
              return make<AutoFilter> ([] (auto& o) { o.prepare (sampleRate); },
                                       [] (auto& o, int k)
                                       {
                                           // Filled in completely and handed over in one call, so
                                           // the filter gets one consistent set of values per
                                           // block.
                                           AutoFilter::Settings s;
                                           s.mode = static_cast<StateVariableFilter::Mode> (k % 3);
                                           s.cutoffHz = 200.0f + 50.0f * (k % 40);
                                           s.resonance = 0.1f * (k % 10);
                                           s.rateHz = 0.5f + k % 5;
                                           s.lfoDepthOct = 0.5f * (k % 5);
                                           s.envelopeOct = 0.5f * (k % 3);
                                           s.stereoPhase = 0.25f;
                                           s.mix = 0.1f * (k % 11);
                                           o.setSettings (s);
                                       },
                                       stereo);
          } },
        { "OnePole",
          []
          {
              return make<OnePole> (
                  [] (auto& o)
                  {
                      // This class is set up through public members instead of a prepare(). Rate
                      // and mode are assigned first, so that they are in place when setCutoff()
                      // runs.
                      o.sampleRate = sampleRate;
                      o.mode = OnePole::highPass;
                      o.setCutoff (10.0);
                  },
                  [] (auto& o, int k) { o.setCutoff (10.0 + k * 100.0); },
                  [] (auto& o, std::span<float> l, std::span<float>)
                  {
                      for (auto& x : l)
                          x = o.processSample (x);
                  });
          } },
        { "Waveshaper",
          []
          {
              // There is nothing to prepare, so this step is empty; the class is ready once
              // constructed.
              return make<Waveshaper> ([] (auto&) {},
                                       [] (auto& o, int k)
                                       {
                                           o.setShape (static_cast<ShapeType> (k % 3));
                                           o.setDriveDb (k % 24);
                                           o.setOutputDb (-(k % 12));
                                       },
                                       perChannel);
          } },
        { "Clipper",
          []
          {
              return make<Clipper> ([] (auto&) {},
                                    [] (auto& o, int k)
                                    {
                                        o.setCeilingDb (-(k % 12));
                                        // Covers both ends of the range, 0 at k = 0 and about 1 at
                                        // k = 10.
                                        o.setSoftness (0.1f * (k % 11));
                                    },
                                    perChannel);
          } },
        { "TubeStage",
          []
          {
              return make<TubeStage> ([] (auto& o) { o.prepare (sampleRate); },
                                      [] (auto& o, int k)
                                      {
                                          o.setDriveDb (k % 24);
                                          o.setBias (-1.0f + 0.2f * (k % 11));
                                      },
                                      perChannel);
          } },
        { "TapeSaturation",
          []
          {
              return make<TapeSaturation> ([] (auto& o) { o.prepare (sampleRate, maxBlock); },
                                           [] (auto& o, int k)
                                           {
                                               o.setDriveDb (k % 18);
                                               o.setBias (0.1f * (k % 11));
                                               o.setBumpDb (k % 6);
                                               o.setToneHz (3000.0f + 500.0f * (k % 30));
                                               o.setOutputDb (-(k % 6));
                                               o.setMix (0.1f * (k % 11));
                                           },
                                           stereo);
          } },
        { "Bitcrusher",
          []
          {
              return make<Bitcrusher> ([] (auto& o) { o.prepare (sampleRate); },
                                       [] (auto& o, int k)
                                       {
                                           o.setBits (4.0f + k % 24);
                                           // Is 0 whenever k is a multiple of 48, which includes
                                           // the very first call, so the setter's answer to a rate
                                           // of zero is exercised too.
                                           o.setRateHz (1000.0f * (k % 48));
                                           o.setMix (0.1f * (k % 11));
                                       },
                                       stereo);
          } },
        { "HalfbandOversampler8",
          []
          {
              return make<HalfbandOversampler> ([] (auto& o) { o.prepare (8, maxBlock); }, [] (auto&, int) {},
                                                [] (auto& o, std::span<float> l, std::span<float>)
                                                {
                                                    // The order matters: downsample() is given only the
                                                    // output block, so it works on what upsample() left
                                                    // inside the object. Halving the samples in between
                                                    // stands for the processing an owner would do at the
                                                    // high rate.
                                                    auto up = o.upsample (l);
                                                    for (auto& x : up)
                                                        x *= 0.5f;
                                                    o.downsample (l);
                                                });
          } },
    };
}

class RealTimeDynamicsFilters : public ::testing::TestWithParam<std::size_t>
{
protected:
    // Prepares the subject before the test body starts, so the allocations that prepare() may make
    // fall outside the count. The table can go away afterwards, because the adapter holds its own
    // copies of the lambdas.
    void SetUp() override
    {
        const auto all = cases();
        name = all[GetParam()].name;
        subject = all[GetParam()].create();
        subject->prepare();
    }

    std::string name;
    std::unique_ptr<Subject> subject;
};

TEST_P (RealTimeDynamicsFilters, ProcessingResetAndSettersAllocateNothing)
{
    auto left = sig::noise (maxBlock, 1.0f, 1), right = sig::noise (maxBlock, 1.0f, 2);
    // Created after the noise buffers, so their memory is not counted. Anything added below that
    // allocates, even a helper of the test, would make it fail.
    nq::test::AllocationCounter counter;
    for (int call = 0; call < 40; ++call)
    {
        subject->configure (call);
        // Mixes full blocks with uneven ones: call 1 gives 14 samples and call 39 gives 508. The
        // added 1 rules out an empty block, and the remainder keeps the length within maxBlock.
        const std::size_t n = call % 4 == 0 ? maxBlock : static_cast<std::size_t> (1 + call * 13 % maxBlock);
        // Works in place on buffers that are not refilled, so each call receives what earlier
        // calls left behind.
        subject->process (std::span (left).first (n), std::span (right).first (n));
        // Resets after calls 9, 19, 29 and 39, inside the counted stretch, so that reset() is held
        // to the same rule as processing.
        if (call % 10 == 9)
            subject->reset();
    }
    EXPECT_EQ (counter.count(), 0u) << name;
}

TEST_P (RealTimeDynamicsFilters, SilenceNoiseAndDirectCurrentStayFinite)
{
    struct Signal
    {
        const char* what;
        // Returns the sample at a given position. The noise version captures its buffer by
        // reference, so that buffer has to outlive the table.
        std::function<float (std::size_t)> sample;
    };
    const auto noise = sig::noise (48000, 1.0f, 7);
    const Signal signals[] = { { "silence", [] (std::size_t) { return 0.0f; } },
                               { "full-scale noise", [&] (std::size_t i) { return noise[i]; } },
                               { "DC", [] (std::size_t) { return 1.0f; } } };
    for (const auto& s : signals)
    {
        // The first letter of the label serves as the call number: in ASCII, 115 for silence, 102
        // for noise and 68 for DC. Each signal so gets its own fixed settings, and renaming a
        // label changes them.
        subject->configure (s.what[0]);
        // Clears what the previous signal left in the subject, so that a failure belongs to the
        // signal named in the message.
        subject->reset();
        std::vector<float> left (maxBlock), right (maxBlock);
        for (std::size_t start = 0; start < noise.size(); start += maxBlock)
        {
            // Always fills a whole block. 48000 is not a multiple of 512, so the last block starts
            // at 47616 and runs past the end after 384 samples; the remainder wraps it to the
            // start of the noise instead of reading beyond it.
            for (std::size_t i = 0; i < maxBlock; ++i)
                left[i] = right[i] = s.sample ((start + i) % noise.size());
            subject->process (left, right);
            // Checked after every block and stops at the first bad one, so the reported start is
            // where the trouble began and not where it had spread to.
            ASSERT_TRUE (sig::allFinite (left) && sig::allFinite (right))
                << name << " on " << s.what << " at " << start;
        }
    }
}

TEST (RealTimeDynamicsFiltersCounter, SeesTheAllocationsOfPrepare)
{
    // Guards the tests above against a counter that never counts.
    nonlinear::TapeSaturation tape;
    // Starts after the object is constructed, so what it sees comes from prepare() alone.
    nq::test::AllocationCounter counter;
    tape.prepare (sampleRate, maxBlock);
    EXPECT_GT (counter.count(), 0u);
}

TEST (RealTimeDynamicsFiltersCounter, SampleRateOnlyCompressorPrepareAllocatesNothing)
{
    // The piano and drum kit prepare their compressors with the rate alone, without look-ahead.
    dynamics::Compressor compressor;
    nq::test::AllocationCounter counter;
    compressor.prepare (44100.0);
    // The second call goes to a higher rate on the same object, so that preparing again is covered
    // as well as the first time.
    compressor.prepare (96000.0);
    EXPECT_EQ (counter.count(), 0u);
}

// Range leaves out its end, so the indices match the table exactly. The lambda returns the name as
// a string of its own, which stays valid after the temporary table is gone.
INSTANTIATE_TEST_SUITE_P (EveryClass, RealTimeDynamicsFilters, ::testing::Range<std::size_t> (0, cases().size()),
                          [] (const auto& param) { return cases()[param.param].name; });
} // namespace
