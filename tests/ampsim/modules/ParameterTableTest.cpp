#include "../cab/ModuleTestHost.h"

#include "nq/ampsim/ModuleFactory.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/pedals/CircuitPedalModule.h"
#include "nq/ampsim/routing/RoutingNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
constexpr int blockSize = 256;
constexpr int blocks = 6;

/** A guitar-like test signal through the module, stereo, block by block, as an offline render runs
    it: the engines a module builds on the message thread are built before the first block. */
std::vector<float> render (Module& module)
{
    module.setNonRealtime (true);
    module.prepare (48000.0, blockSize);
    module.updateOnMessageThread();
    juce::AudioBuffer<float> buffer (2, blockSize * blocks);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = i / 48000.0;
        const auto x = (float)(0.4 * std::sin (2.0 * std::numbers::pi * 196.0 * t) +
                               0.2 * std::sin (2.0 * std::numbers::pi * 2900.0 * t));
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, 0.7f * x);
    }
    for (int b = 0; b < blocks; ++b)
    {
        float* left = buffer.getWritePointer (0, b * blockSize);
        float* right = buffer.getWritePointer (1, b * blockSize);
        if (auto* mixer = dynamic_cast<routing::MixingModule*> (&module))
            mixer->mix ({ left, right }, { right, nullptr }, left, right, blockSize);
        else if (auto* panner = dynamic_cast<routing::PanningModule*> (&module))
            panner->pan (left, right, true, blockSize);
        else
            module.process (juce::dsp::AudioBlock<float> (buffer).getSubBlock ((size_t)(b * blockSize), blockSize));
    }
    std::vector<float> out;
    for (int c = 0; c < 2; ++c)
        out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return out;
}
} // namespace

// A module the tree has not reached yet (or a parameter the tree lacks) plays the table's defaults:
// the fallback and the default are one number, so a device never sounds different before attaching.
TEST (ParameterTables, AModuleBeforeItsTreePlaysExactlyItsDefaults)
{
    // The second amp: the host holds the rig's one quality choice, which the first amp would add again.
    const std::pair<const char*, int> kinds[] { { "input", 0 },
                                                { "output", 0 },
                                                { "gate", 0 },
                                                { "compressor", 0 },
                                                { "wah", 0 },
                                                { "chorus", 0 },
                                                { "phaser", 0 },
                                                { "eq", 0 },
                                                { "delay", 0 },
                                                { "reverb", 0 },
                                                { "mix", 0 },
                                                { "pan", 0 },
                                                { "amp", 1 },
                                                { "cab", 0 },
                                                { "overdrive", 0 },
                                                { "fuzz", 0 },
                                                { "vintage-phaser", 0 },
                                                { "tremolo", 0 },
                                                { "custom-pedal", 0 } };
    for (const auto& [id, index] : kinds)
    {
        auto loose = createModule (id, index);
        ASSERT_NE (loose, nullptr) << id;
        ModuleTestHost host { makeModules (createModule (id, index)) };
        // The cabinet renders its responses only once it has a tree (which keeps its response files),
        // so it gets one that lacks its parameters: each of them reads its default there too.
        ModuleTestHost bare { makeModules() };
        if (juce::String (id) == "cab")
            loose->attach (bare.tree());
        const auto unattached = render (*loose);
        const auto attached = render (host.module<Module>());
        ASSERT_EQ (unattached.size(), attached.size());
        float worst = 0.0f, loudest = 0.0f;
        for (size_t i = 0; i < attached.size(); ++i)
        {
            worst = std::max (worst, std::abs (unattached[i] - attached[i]));
            loudest = std::max (loudest, std::abs (attached[i]));
        }
        EXPECT_GT (loudest, 0.01f) << id << " passes the signal";
        EXPECT_LT (worst, 1.0e-4f) << id;
    }
}

namespace
{
/** A tree of the module's own parameters only, without the rig's quality switch. */
class TreeWithoutQuality final : public nq::test::BareProcessor<>
{
public:
    explicit TreeWithoutQuality (Module& module) : BareProcessor (BusesProperties())
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        module.addParameters (layout);
        state = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "rig", std::move (layout));
        module.attach (*state);
    }
    const juce::String getName() const override { return "rig"; }

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState> state;
};

/** The quality a cabinet asks its responses for and the one a circuit pedal's engine plays, as
    they play live. */
int liveQualityOf (Module& module)
{
    module.setNonRealtime (false);
    if (auto* cab = dynamic_cast<CabModule*> (&module))
        return cab->currentRequest().quality;
    auto& pedal = dynamic_cast<CircuitPedalModule&> (module);
    pedal.prepare (48000.0, blockSize);
    pedal.updateOnMessageThread();
    const auto* engine = pedal.getCurrentEngine();
    return engine != nullptr ? engine->key.quality : -1;
}
} // namespace

// Live, a cabinet and a circuit pedal follow the rig's quality switch; before a tree is attached,
// or in one without the switch, they play the switch's default (Standard), never another quality.
TEST (ParameterTables, ACabinetAndACircuitPedalWithoutTheRigsQualityPlayItsDefault)
{
    for (const auto* id : { "cab", "overdrive" })
    {
        SCOPED_TRACE (id);
        ModuleTestHost host { makeModules (createModule (id, 0)) };
        auto& attached = host.module<Module>();
        const int standard = liveQualityOf (attached);
        EXPECT_EQ (standard, 1) << "the switch's default";
        auto* quality = host.parameter (AmpModule::qualityParameterId());
        quality->setValueNotifyingHost (quality->convertTo0to1 (2.0f));
        EXPECT_EQ (liveQualityOf (attached), 2) << "the attached module follows the switch";

        auto loose = createModule (id, 0);
        EXPECT_EQ (liveQualityOf (*loose), standard) << "before a tree is attached";
        auto lacking = createModule (id, 0);
        const TreeWithoutQuality tree (*lacking);
        EXPECT_EQ (liveQualityOf (*lacking), standard) << "in a tree without the quality switch";
    }
}
