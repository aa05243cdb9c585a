/*
 * Puts a set of DSP classes through two checks: no heap allocation once prepared, and finite
 * output on silence, noise and DC. cases() pairs a name with a factory; the factory uses adapt to
 * wrap the class in an Adapter, so both tests can drive it through Harness in the order prepare,
 * configure, process, with reset where the test needs it. Audio is handled in place, and meters
 * and detectors write their readings into the block so that the same finite check covers them.
 * Tests build their own harness from the factory, so no DSP state passes from one to another. A
 * new class is covered by adding an entry to cases().
 */
#include "nq/test/AllocationCounter.h"

#include "nq/dsp/analysis/LoudnessMeter.h"
#include "nq/dsp/analysis/PitchDetector.h"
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

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>
#include "nq/dsp/generators/Lcg32.h"

using namespace nq::dsp;

namespace
{
constexpr double rate = 48000.0;
// Sizes the test buffers, the scratch buffers in Adapter and the PitchDetector preparation alike.
// A block handed to process must not be longer than this, because wetOut writes as many samples
// into scratch as it receives.
constexpr std::size_t block = 512;

/** One real-time class behind a uniform face: prepare (may allocate), then
    settings, reset and processing of a stereo block in place. */
struct Harness
{
    // Factories return unique_ptr<Harness>, so an Adapter is destroyed through this base and its
    // object and vectors are released only because the destructor is virtual.
    virtual ~Harness() = default;
    virtual void prepare() = 0;
    // Some adapters ignore the variant (the fractional delay line, the meters, the pitch detector
    // and tracker), so for them both passes run with the same settings.
    virtual void configure (int variant) = 0; // 0 defaults-ish, 1 extreme settings
    virtual void reset() = 0;
    virtual void process (std::span<float> left, std::span<float> right) = 0;
};

// Owns the object by value and keeps the three callables under their own types, so a lambda is
// called directly. T must be default constructible and have a reset() method, because the reset
// override calls it by name.
template <typename T, typename Prepare, typename Configure, typename Process>
struct Adapter final : Harness
{
    T object;
    Prepare prepareFn;
    Configure configureFn;
    Process processFn;
    // Allocated during construction, which puts it before any allocation counting. The parentheses
    // matter: braces around block would make a vector holding the single value 512.
    std::vector<float> scratchLeft = std::vector<float> (block), scratchRight = std::vector<float> (block);

    Adapter (Prepare p, Configure c, Process f) : prepareFn (p), configureFn (c), processFn (f) {}
    void prepare() override { prepareFn (object); }
    void configure (int variant) override { configureFn (object, variant); }
    void reset() override { object.reset(); }
    // Passes the adapter itself, not just the object, so that a process callable such as wetOut
    // can also reach the scratch buffers.
    void process (std::span<float> l, std::span<float> r) override { processFn (*this, l, r); }
};

// T comes first because the caller must spell it out, while the callable types are deduced from
// the arguments; lambda types have no name that could be written.
template <typename T, typename Prepare, typename Configure, typename Process>
std::unique_ptr<Harness> adapt (Prepare p, Configure c, Process f)
{
    return std::make_unique<Adapter<T, Prepare, Configure, Process>> (p, c, f);
}

const auto inPlace = [] (auto& a, std::span<float> l, std::span<float> r) { a.object.process (l, r); };
// Serves classes whose process reads one pair of spans and writes another. The result goes to
// scratch first and is then copied over the input, so the caller finds the output in the block it
// passed, as it does with the in-place classes.
const auto wetOut = [] (auto& a, std::span<float> l, std::span<float> r)
{
    const auto n = l.size();
    // These spans cover the first n scratch samples, so n may be at most the 512 samples allocated
    // there.
    std::span<float> outL (a.scratchLeft.data(), n), outR (a.scratchRight.data(), n);
    a.object.process (std::span<const float> (l), std::span<const float> (r), outL, outR);
    std::copy (outL.begin(), outL.end(), l.begin());
    std::copy (outR.begin(), outR.end(), r.begin());
};
const auto prepareAtRate = [] (auto& o) { o.prepare (rate); };

// Holds a factory instead of a finished harness: GoogleTest copies parameter values, which a
// unique_ptr would not allow, and a factory also gives fresh state whenever it is called.
struct Case
{
    std::string name;
    std::function<std::unique_ptr<Harness>()> make;
};

// Builds names and factories; no DSP object exists until a test calls make(). Names become test
// name suffixes, so they must be unique and made of letters, digits or underscores.
std::vector<Case> cases()
{
    std::vector<Case> all;
    all.push_back ({ "FractionalDelayLine", []
                     {
                         return adapt<delay::FractionalDelayLine> (
                             [] (auto& o) { o.prepare (4800); }, [] (auto&, int) {},
                             [] (auto& a, std::span<float> l, std::span<float> r)
                             {
                                 for (std::size_t i = 0; i < l.size(); ++i)
                                 {
                                     // The sample is pushed before reading, so the line already
                                     // holds the newest input. The delay steps through 100.5,
                                     // 101.5 up to 106.5 and jumps back, which keeps the read half
                                     // way between two samples and well inside the 4800 given to
                                     // prepare.
                                     a.object.push (l[i] + r[i]);
                                     l[i] = r[i] = a.object.read (100.5f + static_cast<float> (i % 7));
                                 }
                             });
                     } });
    all.push_back ({ "StereoDelay", []
                     {
                         return adapt<delay::StereoDelay> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 // Variant 0 passes a default-constructed Settings, so the class's
                                 // own defaults are what gets tested. The braces for variant 1
                                 // fill members by position, so reordering members in Settings
                                 // changes what this case exercises, possibly without a compile
                                 // error. The same holds for the other brace-filled cases below.
                                 delay::StereoDelay::Settings s;
                                 if (v == 1)
                                     s = { 0.0001f, 2.0f, true, 0.0f, 1.0e6f, 3.0f, 2.0f, 50.0f, 5.0f };
                                 o.setSettings (s);
                             },
                             wetOut);
                     } });
    all.push_back ({ "TubeDelay", []
                     {
                         return adapt<delay::TubeDelay> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 delay::TubeDelay::Settings s;
                                 if (v == 1)
                                     s = { 0.003f, 1.1f, 24.0f, 20000.0f, 1.0f };
                                 o.setSettings (s);
                             },
                             wetOut);
                     } });
    all.push_back ({ "Chorus", []
                     {
                         return adapt<modulation::Chorus> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 modulation::Chorus::Settings s;
                                 if (v == 1)
                                     s = { 0.1f, 1.0f, 20.0f, 0.95f, 0.5f, 1.0f, 1 };
                                 o.setSettings (s);
                             },
                             inPlace);
                     } });
    all.push_back ({ "Phaser", []
                     {
                         return adapt<modulation::Phaser> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 modulation::Phaser::Settings s;
                                 if (v == 1)
                                     s = { 12, 20000.0f, 1.0f, 10.0f, 0.95f, 0.5f, 1.0f };
                                 o.setSettings (s);
                             },
                             inPlace);
                     } });
    all.push_back ({ "Tremolo", []
                     {
                         return adapt<modulation::Tremolo> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 modulation::Tremolo::Settings s;
                                 // Both variants choose a shape explicitly and leave the other
                                 // settings at their defaults, so the shape is all that differs
                                 // between the passes.
                                 s.shape = v == 1 ? 2 : 1;
                                 o.setSettings (s);
                             },
                             inPlace);
                     } });
    all.push_back ({ "RotarySpeaker", []
                     {
                         return adapt<modulation::RotarySpeaker> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 // Speed and drive change with the variant; the four settings
                                 // after them are the same in both passes.
                                 o.setSpeed (v == 1 ? modulation::RotarySpeaker::Speed::Fast
                                                    : modulation::RotarySpeaker::Speed::Slow);
                                 o.setDriveDb (v == 1 ? 24.0f : 0.0f);
                                 o.setDepth (2.0f);
                                 o.setBalance (0.3f);
                                 o.setWidth (1.0f);
                                 o.setMix (1.0f);
                             },
                             inPlace);
                     } });
    all.push_back ({ "StereoEnhancer", []
                     {
                         return adapt<spatial::StereoEnhancer> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 o.setWidth (v == 1 ? 2.0f : 1.3f);
                                 o.setEnhance (v == 1 ? 1.0f : 0.3f);
                                 // A million hertz is far above the 24 kHz Nyquist limit of this
                                 // rate, so the class has to cope with a frequency no filter can
                                 // use. Bad coefficients would show up as non-finite samples in
                                 // the second test.
                                 o.setBassMonoHz (v == 1 ? 1.0e6f : 120.0f);
                             },
                             [] (auto& a, std::span<float> l, std::span<float> r)
                             {
                                 // The correlation is read after the block so that the getter
                                 // falls under the allocation count too. Its value is discarded,
                                 // so nothing here checks that it is finite.
                                 a.object.process (l, r);
                                 (void)a.object.getCorrelation();
                             });
                     } });
    all.push_back ({ "FdnReverb", []
                     {
                         return adapt<reverb::FdnReverb> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 reverb::FdnReverb::Settings s;
                                 // The values 250, 20 and 1.5 equal the upper limits for
                                 // pre-delay, decay and size that the FdnReverb tests in
                                 // ReverbTest.cpp see applied, so this variant runs at the edge of
                                 // the range.
                                 if (v == 1)
                                     s = { 250.0f, 20.0f, 1.5f, 1.0e6f, 0.0f, 1.0f, 1.0f, 1.0f };
                                 o.setSettings (s);
                             },
                             wetOut);
                     } });
    all.push_back ({ "RoomReverb", []
                     {
                         return adapt<reverb::RoomReverb> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 reverb::RoomReverb::Settings s;
                                 if (v == 1)
                                 {
                                     // Members are assigned by name here, so those not listed keep
                                     // their defaults. Profile 3 is the one with the longest
                                     // lines, as the line length test in ReverbTest.cpp shows, and
                                     // size 1.5 stretches them further.
                                     s.profile = 3;
                                     s.size = 1.5f;
                                     s.decaySeconds = 30.0f;
                                     s.bassDecay = 2.0f;
                                     s.modulation = 1.0f;
                                     s.ducking = 1.0f;
                                     s.early = 0.5f;
                                 }
                                 o.setSettings (s);
                             },
                             wetOut);
                     } });
    all.push_back ({ "PitchShifter", []
                     {
                         return adapt<pitch::PitchShifter> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 // Variant 1 shifts up two octaves, a frequency ratio of 4, with
                                 // short grains and strong feedback; variant 0 shifts down five
                                 // semitones with longer grains. Together they cover both
                                 // directions.
                                 o.setSemitones (v == 1 ? 24.0f : -5.0f);
                                 o.setGrainMs (v == 1 ? 20.0f : 60.0f);
                                 o.setFeedback (v == 1 ? 0.9f : 0.2f);
                                 o.setMix (v == 1 ? 1.0f : 0.5f);
                             },
                             inPlace);
                     } });
    all.push_back ({ "PitchTracker", []
                     {
                         return adapt<analysis::PitchTracker> (
                             prepareAtRate, [] (auto&, int) {},
                             [] (auto& a, std::span<float> l, std::span<float> r)
                             {
                                 a.object.process (l);
                                 // The readings go into the first sample of both channels, where
                                 // the finite check will see them. The rest of the block is still
                                 // the input, which is finite by construction.
                                 l[0] = r[0] = a.object.getFrequencyHz() + a.object.getClarity();
                             });
                     } });
    all.push_back ({ "LoudnessMeter", []
                     {
                         return adapt<analysis::LoudnessMeter> (
                             prepareAtRate, [] (auto&, int) {},
                             [] (auto& a, std::span<float> l, std::span<float> r)
                             {
                                 a.object.process (l, r);
                                 // Adding the readings lets one sample stand for all four: a NaN
                                 // or an infinity in any of them makes the sum non-finite. Silence
                                 // is the hard case, since the logarithm of zero energy would be
                                 // minus infinity.
                                 l[0] = a.object.getMomentaryLufs() + a.object.getShortTermLufs() +
                                        a.object.getIntegratedLufs() + a.object.getTruePeakDb();
                             });
                     } });
    all.push_back ({ "TruePeakMeter", []
                     {
                         // The prepare step is empty for this meter. process returns the reading,
                         // which replaces the first left sample after the block has been measured;
                         // the right channel is left untouched.
                         return adapt<analysis::TruePeakMeter> ([] (auto&) {}, [] (auto&, int) {},
                                                                [] (auto& a, std::span<float> l, std::span<float>)
                                                                { l[0] = a.object.process (l); });
                     } });
    all.push_back ({ "PitchDetector", []
                     {
                         // Adapter::reset calls reset() on whatever it holds, so this wrapper
                         // supplies an empty one. The reset step therefore does nothing to the
                         // detector.
                         struct Detector
                         {
                             analysis::PitchDetector detector;
                             void reset() {}
                         };
                         // The detector is prepared with the same block length that detect
                         // receives below, so the two must change together.
                         return adapt<Detector> ([] (auto& o) { o.detector.prepare (rate, block, 30.0, 1200.0); },
                                                 [] (auto&, int) {},
                                                 [] (auto& a, std::span<float> l, std::span<float>)
                                                 {
                                                     const auto p = a.object.detector.detect (l);
                                                     // The result may be empty, as when no pitch is
                                                     // found; that case is written as 0, which counts as
                                                     // finite.
                                                     l[0] = p ? p->frequencyHz : 0.0f;
                                                 });
                     } });
    all.push_back ({ "SineOscillator", []
                     {
                         // 23000 Hz lies just under the 24000 Hz Nyquist limit, so variant 1 runs
                         // with a phase step of almost half a cycle per sample.
                         return adapt<generators::SineOscillator> (
                             prepareAtRate, [] (auto& o, int v) { o.setFrequency (v == 1 ? 23000.0 : 440.0); },
                             [] (auto& a, std::span<float> l, std::span<float> r)
                             {
                                 a.object.process (l);
                                 // The generator overwrites the left channel, so the test signal
                                 // has no effect on it. Copying to the right makes both channels
                                 // carry output instead of leftover input.
                                 std::copy (l.begin(), l.end(), r.begin());
                             });
                     } });
    all.push_back ({ "Oscillator", []
                     {
                         return adapt<generators::Oscillator> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 o.setWaveform (v == 1 ? generators::Waveform::Triangle : generators::Waveform::Square);
                                 o.setFrequency (v == 1 ? 20000.0 : 110.0);
                             },
                             [] (auto& a, std::span<float> l, std::span<float> r)
                             {
                                 // Drawn one sample at a time, because nextSample is the call
                                 // under test here.
                                 for (std::size_t i = 0; i < l.size(); ++i)
                                     l[i] = r[i] = a.object.nextSample();
                             });
                     } });
    all.push_back ({ "SignalGenerator", []
                     {
                         return adapt<generators::SignalGenerator> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 o.setType (v == 1 ? generators::SignalGenerator::Type::Pink
                                                   : generators::SignalGenerator::Type::Sweep);
                                 o.setLevelDb (0.0f);
                                 o.setFrequencyHz (1000.0f);
                                 // Half a second is 24000 samples. Both tests run past that
                                 // without a reset (60 blocks are 30720 samples, 200 blocks are
                                 // 102400), so what happens at the end of the sweep is covered.
                                 o.setSweepSeconds (0.5f);
                             },
                             inPlace);
                     } });
    all.push_back ({ "Adsr", []
                     {
                         return adapt<envelopes::Adsr> (
                             prepareAtRate,
                             [] (auto& o, int v)
                             {
                                 // Zero attack and release are the edge case: a step worked out as
                                 // level divided by time would divide by zero. At 48 kHz the 5 ms
                                 // attack of variant 0 is 240 samples, which fits before the
                                 // release at sample 256.
                                 o.setAttackMs (v == 1 ? 0.0 : 5.0);
                                 o.setDecayMs (20.0);
                                 o.setSustainLevel (0.5f);
                                 o.setReleaseMs (v == 1 ? 0.0 : 50.0);
                                 // The note is started here and not in process, so it begins once
                                 // per configure. Later blocks repeat noteOff on an envelope that
                                 // has already been released.
                                 o.noteOn();
                             },
                             [] (auto& a, std::span<float> l, std::span<float> r)
                             {
                                 for (std::size_t i = 0; i < l.size(); ++i)
                                 {
                                     // Releasing in the middle of the block puts the change of
                                     // stage inside a run of samples, not at a block boundary.
                                     if (i == l.size() / 2)
                                         a.object.noteOff();
                                     // The envelope scales the left input and the product is
                                     // copied to the right, so a bad envelope value reaches both
                                     // channels even though the right input is dropped.
                                     l[i] *= a.object.nextValue();
                                     r[i] = l[i];
                                 }
                             });
                     } });
    return all;
}

// The order fixes the number printed in a failure message: 0 is silence, 1 noise, 2 DC.
enum class Signal
{
    Silence,
    FullScaleNoise,
    Dc
};

// The generator state is passed by reference so that noise runs on from block to block instead of
// repeating. Only the noise case advances it. The right buffer must be at least as long as the
// left, whose size drives the loop.
void fill (std::vector<float>& left, std::vector<float>& right, Signal signal, std::uint32_t& state)
{
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        switch (signal)
        {
            case Signal::Silence: left[i] = right[i] = 0.0f; break;
            case Signal::Dc: left[i] = right[i] = 1.0f; break;
            case Signal::FullScaleNoise:
                state = nq::dsp::generators::Lcg32::advance (state);
                // Dropping the low 8 bits leaves a 24-bit number, which a float holds exactly.
                // Scaling maps 0 to -1, 8388608 to 0 and 16777215 to just under 1, so full scale
                // is reached without going past it.
                left[i] = static_cast<float> (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
                // A second draw for the right channel makes the two sides differ, so stereo paths
                // get more than a mono signal.
                state = nq::dsp::generators::Lcg32::advance (state);
                right[i] = static_cast<float> (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
                break;
        }
    }
}

class RealTimeTimePitch : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (RealTimeTimePitch, ProcessingResetAndSettersDoNotAllocate)
{
    // The harness, its preparation and the buffers come before the counter because they are
    // allowed to allocate. Everything after it, the setters and reset included, must not.
    auto harness = GetParam().make();
    harness->prepare();
    std::vector<float> left (block), right (block);
    std::uint32_t state = 1;
    nq::test::AllocationCounter counter;
    for (int variant = 0; variant < 2; ++variant)
    {
        harness->configure (variant);
        // There is no reset between the signals, so the silent blocks run while delay lines and
        // feedback paths still hold sound from the noise and DC. Per variant this makes 60 blocks,
        // or 0.64 s.
        for (const auto signal : { Signal::FullScaleNoise, Signal::Dc, Signal::Silence })
            for (int b = 0; b < 20; ++b)
            {
                fill (left, right, signal, state);
                harness->process (left, right);
            }
        // The reset falls inside the counted stretch, and the second variant is configured
        // afterwards without another prepare. Changing to extreme settings must therefore manage
        // with the memory reserved at the start.
        harness->reset();
    }
    // The count is read once for both variants, so a failure names the class but not the call that
    // allocated.
    EXPECT_EQ (counter.count(), 0u) << GetParam().name;
}

TEST_P (RealTimeTimePitch, OutputStaysFiniteOnSilenceNoiseAndDc)
{
    for (int variant = 0; variant < 2; ++variant)
        for (const auto signal : { Signal::Silence, Signal::FullScaleNoise, Signal::Dc })
        {
            // A new harness for each pairing of variant and signal keeps a NaN caught in one
            // feedback path from failing the next combination, and lets each signal meet freshly
            // prepared state.
            auto harness = GetParam().make();
            harness->prepare();
            harness->configure (variant);
            std::vector<float> left (block), right (block);
            std::uint32_t state = 7;
            for (int b = 0; b < 200; ++b) // about two seconds
            {
                fill (left, right, signal, state);
                harness->process (left, right);
                // The check runs after each block and stops at the first bad sample. In a
                // recursive filter one NaN spoils what follows, so the first position is the
                // useful one.
                for (std::size_t i = 0; i < block; ++i)
                    ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i]))
                        << GetParam().name << " variant " << variant << " signal " << static_cast<int> (signal)
                        << " block " << b << " sample " << i;
            }
        }
}

// The case name replaces the default numeric index, so a single class can be picked with a test
// filter such as one ending in /Chorus.
INSTANTIATE_TEST_SUITE_P (TimeAndPitchClasses, RealTimeTimePitch, ::testing::ValuesIn (cases()),
                          [] (const ::testing::TestParamInfo<Case>& tested) { return tested.param.name; });
