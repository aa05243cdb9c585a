/*
 * Plays the subtractive synth through MIDI and measures what comes out: pitch from zero crossings,
 * levels from magnitudes, and the number of sounding voices. pureSine() reduces the sound to one
 * sine, so that a test need only change the settings it is about. The last two tests go beneath
 * the processor: PlainVoice is a simple model of one voice that reads the same parameter atomics,
 * and SynthVoice and SynthEngine must equal it bit for bit. The model uses the library's own
 * oscillators, filter and envelopes and only spells out how they are driven.
 */
#include "EffectTesting.h"

#include "nq/plugins/instruments/SubtractiveSynthProcessor.h"
#include "nq/plugins/instruments/SynthEngine.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

using namespace nq::test::effects;
using nq::plugins::SubtractiveSynthProcessor;

namespace
{
/** A synth with plain sines on oscillator 1 only, the filter wide open and instant envelopes, so the pitch can be
    counted. */
std::unique_ptr<SubtractiveSynthProcessor> pureSine (double sampleRate)
{
    auto synth = std::make_unique<SubtractiveSynthProcessor>();
    setPlain (*synth, "osc1Wave", 0.0f);
    setPlain (*synth, "oscMix", 0.0f);
    setPlain (*synth, "cutoff", 20000.0f);
    setPlain (*synth, "filterEnvAmount", 0.0f);
    setPlain (*synth, "ampAttack", 1.0f);
    setPlain (*synth, "ampSustain", 1.0f);
    setPlain (*synth, "masterGain", 0.0f);
    prepare (*synth, sampleRate, 512);
    return synth;
}

juce::AudioBuffer<float> render (juce::AudioProcessor& synth, juce::MidiBuffer midi, int samples)
{
    // A new AudioBuffer holds undefined samples, hence the clear. The length may exceed the block
    // size told to prepare, as with 16384 after 512, so oversized blocks are covered too.
    juce::AudioBuffer<float> out (2, samples);
    out.clear();
    synth.processBlock (out, midi);
    return out;
}

juce::MidiBuffer messages (std::initializer_list<std::pair<int, juce::MidiMessage>> events)
{
    juce::MidiBuffer midi;
    for (const auto& [at, m] : events)
        midi.addEvent (m, at);
    return midi;
}

/** Frequency from upward zero crossings, interpolated, over the part of the buffer from `from`. */
double measuredHz (const juce::AudioBuffer<float>& audio, int from, double sampleRate)
{
    const auto* x = audio.getReadPointer (0);
    // The first crossing only marks the start, so crossings counts whole periods, which together
    // span last - first samples. With fewer than two crossings the result is 0 and no division
    // takes place.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = from + 1; i < audio.getNumSamples(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // A straight line between the two samples gives the crossing. For x[i - 1] = -0.25 and
            // x[i] = 0.75 the fraction is -0.25 / -1.0 = 0.25, so t lies a quarter of a sample
            // after i - 1.
            const auto t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
}
} // namespace

TEST (SubtractiveSynth, PlaysEqualTemperedPitchAtBothRates)
{
    struct Case
    {
        double sampleRate;
        int note;
        double hz;
    };
    // Note 60 lies nine semitones below 440 Hz: 440 * 2^(-9/12) = 261.63. Measuring from sample
    // 2000 leaves the onset out.
    for (const auto c : { Case { 44100.0, 69, 440.0 }, Case { 48000.0, 69, 440.0 }, Case { 44100.0, 60, 261.63 },
                          Case { 48000.0, 60, 261.63 } })
    {
        auto synth = pureSine (c.sampleRate);
        const auto out =
            render (*synth, messages ({ { 0, juce::MidiMessage::noteOn (1, c.note, (juce::uint8)127) } }), 16384);
        EXPECT_NEAR (measuredHz (out, 2000, c.sampleRate), c.hz, 0.02) << c.sampleRate << " Hz, note " << c.note;
    }

    // oscillator 2 alone at the default detune of 7 cents
    auto synth = pureSine (48000.0);
    setPlain (*synth, "osc2Wave", 0.0f);
    setPlain (*synth, "oscMix", 1.0f);
    const auto out = render (*synth, messages ({ { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8)127) } }), 16384);
    // Seven cents are a ratio of 2^(7/1200) = 1.00405.
    EXPECT_NEAR (measuredHz (out, 2000, 48000.0) / 440.0, 1.00405, 1.0e-4);
}

TEST (SubtractiveSynth, PitchWheelAndModWheelReachTheVoices)
{
    struct Case
    {
        int wheel;
        double semitones;
    };
    // The centre is 8192 and the range two semitones. The top value gives (16383 - 8192) / 8192 *
    // 2 = 1.99976, just short of 2.
    for (const auto c : { Case { 0, -2.0 }, Case { 8192, 0.0 }, Case { 16383, 1.99976 } })
    {
        auto synth = pureSine (48000.0);
        // the wheel moves before the note: the note starts bent
        const auto out = render (*synth,
                                 messages ({ { 0, juce::MidiMessage::pitchWheel (1, c.wheel) },
                                             { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8)127) } }),
                                 16384);
        EXPECT_NEAR (synth->getVoice (0).getPitchBend(), c.semitones, 1.0e-5) << c.wheel;
        EXPECT_NEAR (measuredHz (out, 2000, 48000.0), 440.0 * std::pow (2.0, c.semitones / 12.0), 0.05) << c.wheel;
    }

    // mod wheel 127: a 5.5 Hz vibrato of half a semitone; other controllers change nothing
    auto synth = pureSine (48000.0);
    render (*synth,
            messages ({ { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8)127) },
                        { 1, juce::MidiMessage::controllerEvent (1, 7, 0) },
                        { 2, juce::MidiMessage::controllerEvent (1, 74, 0) } }),
            64);
    EXPECT_EQ (synth->getVoice (0).getModulationDepth(), 0.0);
    const auto out = render (*synth, messages ({ { 0, juce::MidiMessage::controllerEvent (1, 1, 127) } }), 48000);
    EXPECT_EQ (synth->getVoice (0).getModulationDepth(), 1.0);

    // the local pitch over 32-sample windows swings between about -0.5 and +0.5 semitone
    double lowest = 1.0e9, highest = 0.0;
    for (int start = 0; start + 2400 <= 48000; start += 1200)
    {
        // A window of 1200 samples is 25 ms: about 11 periods of 440 Hz, enough to count, but only
        // about a seventh of a vibrato cycle (48000 / 5.5 = 8727 samples). Averaging over it
        // flattens the peaks slightly, which the tolerance of 0.06 semitones allows for.
        juce::AudioBuffer<float> window (1, 1200);
        window.copyFrom (0, 0, out, 0, start, 1200);
        const auto hz = measuredHz (window, 0, 48000.0);
        lowest = std::min (lowest, hz);
        highest = std::max (highest, hz);
    }
    EXPECT_NEAR (12.0 * std::log2 (highest / 440.0), 0.5, 0.06);
    EXPECT_NEAR (12.0 * std::log2 (lowest / 440.0), -0.5, 0.06);
}

TEST (SubtractiveSynth, ReleaseFromHalfLevelEndsInHalfTheReleaseTime)
{
    auto synth = pureSine (48000.0);
    setPlain (*synth, "ampSustain", 0.5f);
    setPlain (*synth, "ampDecay", 1.0f);
    // Attack and decay take 1 ms each, so this call ends well inside the sustain at 0.5. The
    // release then falls as steeply as it would from full level, which is why half the level takes
    // half the time.
    render (*synth, messages ({ { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8)127) } }), 4800);
    EXPECT_EQ (synth->countActiveVoices(), 1);

    // release 200 ms from 0.5: silent after 100 ms (4800 samples), the voice freed in that call
    const auto out = render (*synth, messages ({ { 0, juce::MidiMessage::noteOff (1, 69) } }), 4900);
    EXPECT_GT (out.getMagnitude (0, 0, 4700), 0.1f);
    EXPECT_EQ (out.getMagnitude (0, 4801, 99), 0.0f);
    EXPECT_EQ (synth->countActiveVoices(), 0);
}

TEST (SubtractiveSynth, SeventeenthNoteStealsAndThePedalHoldsNoteOffs)
{
    auto synth = pureSine (44100.0);
    juce::MidiBuffer midi;
    // The 17 notes start on samples 0 to 16, so they overlap. The count stays at 16 because the
    // last note takes over a voice that is still sounding.
    for (int n = 0; n < 17; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + n, (juce::uint8)100), n);
    render (*synth, midi, 64);
    EXPECT_EQ (synth->countActiveVoices(), 16);

    auto pedal = pureSine (44100.0);
    render (*pedal,
            messages ({ { 0, juce::MidiMessage::controllerEvent (1, 64, 127) },
                        { 1, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) },
                        { 10, juce::MidiMessage::noteOff (1, 60) } }),
            64);
    // One second is five times the default release of 200 ms. A note-off that got past the pedal
    // would have freed the voice by now; after the pedal is lifted, the same length is enough for
    // the release to end.
    render (*pedal, {}, 44100);
    EXPECT_EQ (pedal->countActiveVoices(), 1) << "the pedal holds the note-off";
    render (*pedal, messages ({ { 0, juce::MidiMessage::controllerEvent (1, 64, 0) } }), 44100);
    EXPECT_EQ (pedal->countActiveVoices(), 0);
}

TEST (SubtractiveSynth, MasterRampsIn960SamplesOnlyAfterTheFirstPrepare)
{
    auto synth = std::make_unique<SubtractiveSynthProcessor>();
    setPlain (*synth, "osc1Wave", 0.0f);
    setPlain (*synth, "oscMix", 0.0f);
    setPlain (*synth, "ampAttack", 1.0f);
    setPlain (*synth, "ampSustain", 1.0f);
    prepare (*synth, 48000.0, 512);

    // silence in, nothing sounding: exactly zero
    const auto quiet = render (*synth, {}, 512);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (quiet.getMagnitude (ch, 0, 512), 0.0f);

    auto fresh = std::make_unique<SubtractiveSynthProcessor>();
    prepare (*fresh, 48000.0, 2048);
    prepare (*fresh, 48000.0, 2048); // a second prepare does not fade again
    setPlain (*fresh, "masterGain", 0.0f);
    // the same note through a synth whose ramp has settled: the ratio is the ramp
    const auto a = render (*fresh, messages ({ { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8)127) } }), 2000);
    // This synth plays 2000 silent samples first, which takes it past the ramp of 960. Both synths
    // then get the same note with the same settings, so they differ only by the ramp.
    auto settled = std::make_unique<SubtractiveSynthProcessor>();
    prepare (*settled, 48000.0, 2048);
    setPlain (*settled, "masterGain", 0.0f);
    render (*settled, {}, 2000);
    const auto b = render (*settled, messages ({ { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8)127) } }), 2000);

    int compared = 0;
    for (int i = 50; i < 950; ++i)
        if (std::abs (b.getSample (0, i)) > 0.05f)
        {
            ASSERT_NEAR (a.getSample (0, i) / b.getSample (0, i), (i + 1) / 960.0f, 2.0e-3f) << i;
            ++compared;
        }
    // Without this count the loop could skip every sample and still pass.
    EXPECT_GT (compared, 100);
    for (int i = 960; i < 2000; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}

TEST (SubtractiveSynth, FilterCutoffIsHeldBelowNyquist)
{
    // a saw through cutoff 20000 with +4 octaves stays finite and audible at both rates
    for (const auto rate : { 44100.0, 48000.0 })
    {
        auto synth = std::make_unique<SubtractiveSynthProcessor>();
        setPlain (*synth, "cutoff", 20000.0f);
        // Four octaves above 20000 Hz would be 20000 * 2^4 = 320000 Hz, far beyond half of either
        // sample rate.
        setPlain (*synth, "filterEnvAmount", 4.0f);
        setPlain (*synth, "resonance", 1.0f);
        prepare (*synth, rate, 512);
        const auto out =
            render (*synth, messages ({ { 0, juce::MidiMessage::noteOn (1, 40, (juce::uint8)127) } }), 8192);
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << rate;
        EXPECT_GT (out.getMagnitude (0, 0, 8192), 0.01f);
        // An unstable filter can grow for a while before it reaches infinity, so the level is
        // bounded as well.
        EXPECT_LT (out.getMagnitude (0, 0, 8192), 4.0f);
    }
}

TEST (SubtractiveSynth, BlocksAllocateNothingWhilePlaying)
{
    auto synth = std::make_unique<SubtractiveSynthProcessor>();
    prepare (*synth, 48000.0, 256);
    juce::MidiBuffer midi;
    for (int n = 0; n < 128; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1 + n % 16, n, (juce::uint8)100), n % 256);
    juce::AudioBuffer<float> audio (2, 256);

    // The notes and the audio buffer are made before counting starts. There is no warm-up block:
    // the very first one must already do without allocating, even with 128 notes for 16 voices,
    // which forces steals. The second block covers plain playing without events.
    nq::test::AllocationCounter counter;
    synth->processBlock (audio, midi);
    juce::MidiBuffer none;
    synth->processBlock (audio, none);
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (SubtractiveSynth, PrepareAtTheSameRateKeepsNotesAndANewRateSilencesThem)
{
    auto synth = pureSine (48000.0);
    render (*synth, messages ({ { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8)100) } }), 512);
    ASSERT_EQ (synth->countActiveVoices(), 1);

    // Preparing again with an unchanged rate must not cut off a held note; the render that follows
    // sends no new note, so its sound can only be the old one.
    prepare (*synth, 48000.0, 512);
    EXPECT_EQ (synth->countActiveVoices(), 1);
    EXPECT_GT (render (*synth, {}, 512).getMagnitude (0, 0, 512), 0.1f);

    prepare (*synth, 44100.0, 512);
    EXPECT_EQ (synth->countActiveVoices(), 0);
    EXPECT_EQ (render (*synth, {}, 512).getMagnitude (0, 0, 512), 0.0f);
}

namespace
{
/** The voice written the plain way, one sample at a time, with every control value worked out
    afresh at each control step: the rendered voice must match it to the bit. */
struct PlainVoice
{
    nq::dsp::generators::Oscillator osc1, osc2;
    nq::dsp::filters::StateVariableFilter filter;
    nq::dsp::envelopes::Adsr amp, filterEnv;
    // The bend is in semitones, modDepth runs from 0 to 1, and vibratoPhase counts cycles and is
    // kept in 0 to 1. prepare() leaves them alone, so they carry over to a new sample rate.
    double rate = 48000.0, noteHz = 440.0, bend = 0.0, modDepth = 0.0, vibratoPhase = 0.0;
    float velocity = 1.0f;

    void prepare (double newRate)
    {
        rate = newRate;
        osc1.prepare (rate);
        osc2.prepare (rate);
        filter.prepare (rate);
        amp.prepare (rate);
        filterEnv.prepare (rate);
    }

    // Runs at the start of each rendered block, so a changed parameter takes effect there and not
    // in the middle. It sets the frequencies without bend or vibrato; the first control step in
    // render() adds those.
    void apply (const nq::plugins::SynthParameters& p)
    {
        osc1.setWaveform ((nq::dsp::generators::Waveform) (int)p.osc1Wave->load());
        osc2.setWaveform ((nq::dsp::generators::Waveform) (int)p.osc2Wave->load());
        osc1.setFrequency (noteHz);
        osc2.setFrequency (noteHz * std::pow (2.0, (double)p.osc2Detune->load() / 1200.0));
        amp.setAttackMs (p.ampAttack->load());
        amp.setDecayMs (p.ampDecay->load());
        amp.setSustainLevel (p.ampSustain->load());
        amp.setReleaseMs (p.ampRelease->load());
        filterEnv.setAttackMs (p.filterAttack->load());
        filterEnv.setDecayMs (p.filterDecay->load());
        filterEnv.setSustainLevel (p.filterSustain->load());
        filterEnv.setReleaseMs (p.filterRelease->load());
    }

    void render (const nq::plugins::SynthParameters& p, float* out, int n)
    {
        if (!amp.isActive())
            return;
        apply (p);
        for (int i = 0; i < n; ++i)
        {
            // The oscillators are read before the control step, so a new pitch is heard from the
            // next sample on, while a new cutoff already filters this one. The first sample of a
            // block thus uses the unbent frequencies from apply(). The filter envelope advances on
            // each sample although only every 32nd value is used.
            const auto x = osc1.nextSample() * (1.0f - p.oscMix->load()) + osc2.nextSample() * p.oscMix->load();
            const auto e = filterEnv.nextValue();
            // Control steps count from the start of the block: a block of 37 has them at 0 and 32,
            // and the next block begins with another. The vibrato moves on by 32 samples per step,
            // even where only 5 follow.
            if (i % 32 == 0)
            {
                filter.setCutoff ((double)(p.cutoff->load() * std::exp2 (p.filterEnvAmount->load() * e)),
                                  p.resonance->load());
                vibratoPhase += 32 * 5.5 / rate;
                vibratoPhase -= std::floor (vibratoPhase);
                const auto ratio = std::pow (
                    2.0,
                    (0.5 * modDepth * std::sin (2.0 * juce::MathConstants<double>::pi * vibratoPhase) + bend) / 12.0);
                osc1.setFrequency (ratio * noteHz);
                osc2.setFrequency (std::pow (2.0, (double)p.osc2Detune->load() / 1200.0) * ratio * noteHz);
            }
            // The order of the factors matters, here and in the frequencies above: float products
            // round differently when regrouped, and the comparison is exact. The result is added,
            // so several voices can share one output.
            out[i] += amp.nextValue() * filter.processSample (x) * velocity;
        }
    }
};
} // namespace

TEST (SubtractiveSynth, VoiceRendersExactlyThePlainPerSampleVoice)
{
    // Settings held, then changed between blocks (cutoff, detune, resonance, wheels, waveforms),
    // blocks of odd lengths, a new sample rate with the same cutoff, and a release to the end.
    std::array<std::atomic<float>, 16> values;
    // In the order of SynthParameters; the steps below change waveforms (0, 1), detune (2), cutoff
    // (4), resonance (5) and filter envelope amount (6). PlainVoice never reads the last value,
    // the master gain, so the voice must leave it out too.
    const float defaults[] = { 1, 1, 7, 0.5f, 2000, 0.2f, 2, 5, 100, 0.8f, 200, 5, 300, 0.3f, 300, -9 };
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = defaults[i];
    nq::plugins::SynthParameters p { &values[0],  &values[1],  &values[2],  &values[3], &values[4],  &values[5],
                                     &values[6],  &values[7],  &values[8],  &values[9], &values[10], &values[11],
                                     &values[12], &values[13], &values[14], &values[15] };

    nq::plugins::SynthVoice voice (p);
    nq::plugins::SynthSound sound;
    PlainVoice plain;
    const auto prepareBoth = [&] (double rate)
    {
        voice.setCurrentPlaybackSampleRate (rate);
        plain.prepare (rate);
    };
    prepareBoth (48000.0);
    voice.startNote (57, 0.8f, &sound, 8192);
    // Note 57 is 12 semitones below 69, which gives 220 Hz.
    plain.noteHz = 440.0 * std::pow (2.0, -12 / 12.0);
    plain.velocity = 0.8f;
    plain.apply (p);
    plain.amp.noteOn();
    plain.filterEnv.noteOn();

    struct Step
    {
        int samples;
        std::function<void()> change;
    };
    const std::vector<Step> steps {
        { 256, {} },
        { 37, {} },
        { 1, [&] { values[4] = 800.0f; } },
        { 300,
          [&]
          {
              values[2] = -30.0f;
              values[5] = 0.9f;
          } },
        { 64,
          [&]
          {
              voice.pitchWheelMoved (12000);
              plain.bend = (12000 - 8192) / 8192.0 * 2.0;
          } },
        { 5000,
          [&]
          {
              // At 48000 Hz a control step moves the vibrato by 32 * 5.5 / 48000 = 0.00367 cycles.
              // The 157 steps of this block cover more than half a cycle, so the pitch goes
              // through a peak.
              voice.controllerMoved (1, 90);
              plain.modDepth = 90 / 127.0;
          } },
        { 700,
          [&]
          {
              voice.controllerMoved (1, 0);
              plain.modDepth = 0.0;
              values[0] = 2;
              values[1] = 3;
          } },
        { 480,
          [&]
          {
              voice.pitchWheelMoved (8192);
              plain.bend = 0.0;
              values[0] = 0;
              values[6] = 0.0f;
          } },
        // without the envelope the cutoff stays the same at the new rate: the filter must still be set anew
        { 333,
          [&]
          {
              prepareBoth (44100.0);
              voice.startNote (57, 0.8f, &sound, 8192);
              plain.amp.noteOn();
              plain.filterEnv.noteOn();
          } },
        { 20000,
          [&]
          {
              // 20000 samples at 44100 Hz are about 450 ms, longer than the release of 200 ms. The
              // voice ends inside this block, and the silence after it is compared as well.
              voice.stopNote (0.0f, true);
              plain.amp.noteOff();
              plain.filterEnv.noteOff();
          } },
    };
    for (const auto& step : steps)
    {
        if (step.change)
            step.change();
        juce::AudioBuffer<float> rendered (2, step.samples);
        // The voice adds to the buffer, so it has to start from zero like the expected samples.
        rendered.clear();
        std::vector<float> expected ((size_t)step.samples, 0.0f);
        voice.renderNextBlock (rendered, 0, step.samples);
        plain.render (p, expected.data(), step.samples);
        for (int i = 0; i < step.samples; ++i)
        {
            ASSERT_EQ (rendered.getSample (0, i), expected[(size_t)i])
                << "block of " << step.samples << ", sample " << i;
            ASSERT_EQ (rendered.getSample (1, i), expected[(size_t)i]);
        }
    }
    EXPECT_FALSE (plain.amp.isActive());
    EXPECT_EQ (voice.getCurrentlyPlayingNote(), -1);
}

TEST (SubtractiveSynth, EngineRunsVoicesSideBySideExactlyAsVoiceAfterVoice)
{
    // 1, 2, 5 and 9 voices: one lone filter, a group of four with empty lanes, a full group
    // and remainders; the sum in the framework's voice order, in blocks of odd lengths.
    std::array<std::atomic<float>, 16> values;
    const float defaults[] = { 1, 2, 13, 0.4f, 900, 0.7f, 1.5f, 3, 40, 0.6f, 30, 2, 80, 0.2f, 50, 0 };
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = defaults[i];
    nq::plugins::SynthParameters p { &values[0],  &values[1],  &values[2],  &values[3], &values[4],  &values[5],
                                     &values[6],  &values[7],  &values[8],  &values[9], &values[10], &values[11],
                                     &values[12], &values[13], &values[14], &values[15] };

    // Five voices are a group of four and one left over, nine are two groups and one left over,
    // and two leave half a group empty.
    for (const int voices : { 1, 2, 5, 9 })
    {
        nq::plugins::SynthEngine engine;
        for (int i = 0; i < voices; ++i)
            engine.addVoice (new nq::plugins::SynthVoice (p));
        engine.addSound (new nq::plugins::SynthSound());
        engine.setCurrentPlaybackSampleRate (44100.0);

        std::vector<PlainVoice> plain ((size_t)voices);
        juce::MidiBuffer notes;
        for (int i = 0; i < voices; ++i)
        {
            const auto note = 40 + 5 * i;
            // Note and velocity differ from voice to voice, so a mix-up between voices changes the
            // sum. The notes start at sample 0 because PlainVoice can start only at the beginning
            // of a block.
            notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (60 + i)), 0);
            auto& v = plain[(size_t)i];
            v.prepare (44100.0);
            v.noteHz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            // Taken from an equal message, so that the velocity is converted and rounded exactly
            // as for the engine.
            v.velocity = juce::MidiMessage::noteOn (1, note, (juce::uint8) (60 + i)).getFloatVelocity();
            v.apply (p);
            v.amp.noteOn();
            v.filterEnv.noteOn();
        }
        // 257 is eight control steps of 32 and a last one with a single sample; 3 is shorter than
        // one step.
        for (const int n : { 100, 64, 3, 257 })
        {
            juce::AudioBuffer<float> rendered (1, n);
            rendered.clear();
            engine.renderNextBlock (rendered, notes, 0, n);
            // The notes belong to the first block only; sent again, they would start anew in each
            // block.
            notes.clear();
            std::vector<float> expected ((size_t)n, 0.0f);
            // Float sums depend on their order, so the model adds its voices one after the other
            // from the first to the last.
            for (auto& v : plain)
                v.render (p, expected.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (rendered.getSample (0, i), expected[(size_t)i])
                    << voices << " voices, block of " << n << ", sample " << i;
        }
    }
}
