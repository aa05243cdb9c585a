/*
 * Spoils the parameters of each instrument one at a time, in four ways, and checks that what it
 * plays stays finite. Each test case makes one processor and keeps it for the whole run, so damage
 * left in its voices, filters or smoothing by one bad value would show in later renders. The loop
 * spoils a value, plays four blocks, puts the default back and plays again. The audio buffer also
 * arrives full of NaN, so input that leaks through fails the same check.
 */
#include "nq/piano/PianoProcessor.h"
#include "nq/wave/WaveProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
/** The instruments whose every parameter a host may set to a value that is not a number. */
struct Instrument
{
    const char* name;
    std::function<std::unique_ptr<nq::plugins::InternalPlugin>()> make;
};

const Instrument instruments[] = {
    { "Sostavo", [] { return std::make_unique<nq::piano::PianoProcessor>(); } },
    { "Ondrel", [] { return std::make_unique<nq::wave::WaveProcessor>(); } },
};

class HostValues : public testing::TestWithParam<Instrument>
{
};

TEST_P (HostValues, ValuesThatAreNotNumbersAndABufferOfThemNeverReachTheOutput)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    auto processor = GetParam().make();
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    auto& state = processor->getParameterState();

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    // A chord struck and let go; every block arrives filled with what the host left in it: not numbers.
    const auto play = [&]
    {
        // Both results start afresh with each call, so the peak read at the end of the test
        // belongs to the last call alone.
        bool finite = true;
        peak = 0.0f;
        for (int b = 0; b < 4; ++b)
        {
            // Filled anew for each block, because processBlock works in place and would otherwise
            // get its own previous output as input.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), nan, block);
            midi.clear();
            // Block 0 strikes all three notes at sample 0. Blocks 1, 2 and 3 send note-offs at
            // samples 7, 14 and 21, so the last two blocks release notes that have already been
            // let go.
            for (int note : { 48, 60, 64 })
                midi.addEvent (
                    b == 0 ? juce::MidiMessage::noteOn (1, note, 0.8f) : juce::MidiMessage::noteOff (1, note), 7 * b);
            processor->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                {
                    // A NaN cannot raise the peak, since std::max keeps its first argument when
                    // the comparison is false. This flag is therefore what catches it.
                    finite = finite && std::isfinite (buffer.getSample (c, i));
                    peak = std::max (peak, std::abs (buffer.getSample (c, i)));
                }
        }
        return finite;
    };

    const struct
    {
        const char* how;
        // Gets both routes to a value: the parameter object, as a host would set it, and the
        // atomic plain value that can be stored past it.
        std::function<void (juce::RangedAudioParameter&, std::atomic<float>&)> spoil;
    } values[] {
        { "sent normalised as not a number",
          [] (juce::RangedAudioParameter& p, std::atomic<float>&) { p.setValueNotifyingHost (nan); } },
        { "stored as not a number",
          [] (juce::RangedAudioParameter&, std::atomic<float>& plain) { plain.store (nan); } },
        { "stored as +infinity",
          [] (juce::RangedAudioParameter&, std::atomic<float>& plain) { plain.store (infinity); } },
        { "stored as -infinity",
          [] (juce::RangedAudioParameter&, std::atomic<float>& plain) { plain.store (-infinity); } },
    };
    for (auto* p : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        // Parameters of other kinds have no ID to look the plain value up by, so they are left
        // out.
        if (ranged == nullptr)
            continue;
        auto* plain = state.getRawParameterValue (ranged->paramID);
        ASSERT_NE (plain, nullptr) << ranged->paramID;
        for (const auto& v : values)
        {
            v.spoil (*ranged, *plain);
            EXPECT_TRUE (play()) << ranged->paramID << " " << v.how;
            // Both routes are restored. The direct store makes sure that the plain value is the
            // default again whatever the notification did, and convertFrom0to1 is needed because
            // the default is normalised.
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
            plain->store (ranged->convertFrom0to1 (ranged->getDefaultValue()));
            EXPECT_TRUE (play()) << ranged->paramID << " back at its default after " << v.how;
        }
    }
    // Every value the host spoiled is behind it, and the instrument still plays.
    EXPECT_TRUE (play());
    // Output that is merely finite could be silence, so the last chord must also be heard, above
    // about -80 dB.
    EXPECT_GT (peak, 1e-4f);
    processor->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Instruments, HostValues, testing::ValuesIn (instruments),
                          [] (const auto& test) { return std::string (test.param.name); });
} // namespace
