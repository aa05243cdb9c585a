// Brasko loaded as a VST3 plug-in, given a state whose pedal circuit is a built pedal in the stomps.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/pedals/CircuitCatalogs.h"
#include "nq/test/TemporaryHome.h"
#include "nq/test/Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>

namespace custompedalbundletest
{
/** The host's state of a plug-in whose component holds the processor state given. */
juce::MemoryBlock hostedState (const juce::MemoryBlock& processorState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (processorState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

/** Two seconds of a plucked-string-like test signal through the plug-in, rendered offline. */
std::vector<float> render (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    nq::test::Vst3Host::restoreState (plugin, state);
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (48000.0, 256);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 375; ++block)
    {
        for (int i = 0; i < 256; ++i)
        {
            const int n = block * 256 + i;
            const float envelope = std::exp (-(float)(n % 24000) / 6000.0f);
            const float x =
                0.4f * envelope * std::sin (2.0f * juce::MathConstants<float>::pi * 196.0f * (float)n / 48000.0f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < 256; ++i)
            out.push_back (buffer.getSample (0, i));
    }
    return out;
}

TEST (CustomPedalBundle, ABuiltPedalInTheStateIsHeardAndRestoresAlike)
{
    nq::test::useTemporaryHome();
    juce::MemoryBlock playing, bypassed;
    {
        nq::ampsim::AmpSimProcessor rig;
        nq::ampsim::pedal::buildTemplate (*rig.getPedalCircuit(), 5);
        ASSERT_TRUE (rig.applyPedalCircuit().has_value());
        ASSERT_TRUE (rig.getChain()->getStomps().contains ("custom-pedal"));
        // The whole rig plays: amplifier, cabinet and the other pedals build what an offline render
        // needs before the block it affects.
        rig.getStateInformation (playing);
        auto* bypass = rig.getParameterState().getParameter ("custom-pedal.bypass");
        ASSERT_NE (bypass, nullptr);
        bypass->setValueNotifyingHost (1.0f);
        rig.getStateInformation (bypassed);
        EXPECT_TRUE (juce::String (juce::AudioProcessor::getXmlFromBinary (playing.getData(), (int)playing.getSize())
                                       ->getStringAttribute ("pedalCircuit"))
                         .contains ("Analog delay"));
    }

    nq::test::Vst3Host host;
    const auto description = host.describe (nq::test::vst3BundleInBuildTree ("Brasko"));
    ASSERT_TRUE (description.has_value()) << description.error().message;
    std::vector<std::vector<float>> outputs;
    juce::StringArray circuits;
    for (const auto* state : { &playing, &playing, &bypassed })
    {
        auto plugin = host.instantiate (*description, 48000.0, 256);
        ASSERT_TRUE (plugin.has_value()) << plugin.error().message;
        outputs.push_back (render (**plugin, hostedState (*state)));
        juce::MemoryBlock restored;
        (*plugin)->getStateInformation (restored);
        circuits.add (restored.toString());
    }

    for (const auto& output : outputs)
        ASSERT_TRUE (std::all_of (output.begin(), output.end(),
                                  [] (float x) { return std::isfinite (x) && std::abs (x) < 8.0f; }));
    // The two restored instances hold the same rig and play it alike, sample for sample.
    EXPECT_EQ (circuits[0], circuits[1]);
    EXPECT_EQ (outputs[0], outputs[1]);
    const auto energy = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        double sum = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += std::pow ((double)a[i] - (double)b[i], 2.0);
        return sum;
    };
    const double pedal = energy (outputs[0], outputs[2]); // the echoes of the analog delay
    double level = 0.0;
    for (const auto x : outputs[2])
        level += (double)x * x;
    EXPECT_GT (level, 0.0);
    EXPECT_GT (pedal, 0.01 * level);
}
} // namespace custompedalbundletest
