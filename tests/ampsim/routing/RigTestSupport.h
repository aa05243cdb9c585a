/*
 * Supplies the fake devices and the host that the routing tests run on, so that results follow
 * from simple arithmetic and call counts. makeTestModule turns a kind and a copy index into a
 * device, and RigHost fills a whole pool with them, builds the parameter tree and attaches the
 * chain. Tests can also use the devices without a host, in which case they run at unity gain. The
 * counters are plain integers, meant for tests that call the rig and read the results on one
 * thread.
 */
#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/chain/ModulePool.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/routing/RoutingCatalog.h"
#include "nq/ampsim/routing/RoutingNodes.h"
#include "nq/plugins/ParameterTable.h"
#include "nq/test/BareProcessor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace nq::ampsim::test
{
/** A device for routing tests: passes audio scaled by its "level", reports a set latency and counts
    what the rig calls. */
class TestModule : public Module
{
public:
    explicit TestModule (ModuleInfo moduleInfo) : info (std::move (moduleInfo)) {}

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override
    {
        // The id joins device and parameter, as in "amp.level". The default of 1 lets audio pass
        // unchanged until a test moves it.
        layout.add (nq::plugins::ParameterTable::makeParameter (
            parameterId (info.id, "level"),
            nq::plugins::ParameterSpec::number ("level", info.name + " Level", { 0.0f, 2.0f }, 1.0f)));
    }
    void attach (juce::AudioProcessorValueTreeState& state) override
    {
        // The atomic belongs to the state, so the state has to outlive every call to process.
        level = state.getRawParameterValue (parameterId (info.id, "level"));
    }
    void prepare (double sampleRate, int) override
    {
        preparedRate = sampleRate;
        ++prepares;
    }
    void reset() override { ++resets; }
    void process (juce::dsp::AudioBlock<float> block) noexcept override
    {
        ++processes;
        lastBlockSize = (int)block.getNumSamples();
        // A vector without reserve has capacity 0 and records nothing; with reserve (8) the first
        // eight sizes are kept and later ones dropped.
        if (blockSizes.size() < blockSizes.capacity())
            blockSizes.push_back (lastBlockSize);
        // Without attach there is no level and the gain is 1. Skipping the multiplication at 1
        // leaves samples bit for bit as they were, which exact comparisons rely on.
        const auto gain = level != nullptr ? level->load() : 1.0f;
        if (gain != 1.0f)
            block.multiplyBy (gain);
        // The hook runs after the gain, so whatever it adds is not scaled by the level.
        if (onProcess != nullptr)
            onProcess (block);
    }
    void processBypassed (juce::dsp::AudioBlock<float>) override { ++bypassedBlocks; }
    int getLatencySamples() const override { return latency.load(); }
    plugins::ui::PanelDescription describe() override { return {}; }

    std::atomic<int> latency { 0 };
    int prepares = 0, resets = 0, processes = 0, bypassedBlocks = 0, lastBlockSize = 0;
    double preparedRate = 0.0;
    std::vector<int> blockSizes; // filled up to its reserved capacity, so that process never allocates
    std::function<void (juce::dsp::AudioBlock<float>)> onProcess;

private:
    ModuleInfo info;
    std::atomic<float>* level = nullptr;
};

/** A mixer that adds its inputs; a mono input feeds both sides. */
class TestMixer final : public routing::MixingModule
{
public:
    explicit TestMixer (int index)
        : info (ModuleInfo::forCopy ("mix", index, "Mixer", "", ModuleInfo::Type::routing, true))
    {
    }
    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout&) override {}
    void attach (juce::AudioProcessorValueTreeState&) override {}
    void prepare (double, int) override {}
    void reset() override {}
    void process (juce::dsp::AudioBlock<float>) noexcept override {}
    plugins::ui::PanelDescription describe() override { return {}; }
    void mix (routing::MixSource a, routing::MixSource b, float* left, float* right, int numSamples) noexcept override
    {
        ++mixes;
        for (int i = 0; i < numSamples; ++i)
        {
            // Both sums are complete before the outputs are written, so an output may be the same
            // buffer as an input. A mono 0.5 and a stereo pair of 0.25 and -0.25 give 0.75 left
            // and 0.25 right; a source without a left channel adds nothing.
            float l = 0.0f, r = 0.0f;
            for (auto& source : { a, b })
                if (source.left != nullptr)
                {
                    l += source.left[i];
                    r += source.right != nullptr ? source.right[i] : source.left[i];
                }
            left[i] = l;
            right[i] = r;
        }
    }
    int mixes = 0;

private:
    ModuleInfo info;
};

/** A pan node that copies a mono input to both sides. */
class TestPanner final : public routing::PanningModule
{
public:
    explicit TestPanner (int index)
        : info (ModuleInfo::forCopy ("pan", index, "Pan", "", ModuleInfo::Type::routing, true))
    {
    }
    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout&) override {}
    void attach (juce::AudioProcessorValueTreeState&) override {}
    void prepare (double, int) override {}
    void reset() override {}
    void process (juce::dsp::AudioBlock<float>) noexcept override {}
    plugins::ui::PanelDescription describe() override { return {}; }
    void pan (float* left, float* right, bool stereo, int numSamples) noexcept override
    {
        // A stereo input is left as it is; only a mono one needs its right side filled, whose old
        // content is overwritten.
        if (!stereo)
            std::copy_n (left, numSamples, right);
    }

private:
    ModuleInfo info;
};

/** The test stand-in of every pool kind: effects that run in stereo after the cab are stereo. */
inline std::unique_ptr<Module> makeTestModule (const juce::String& kind, int index)
{
    using Type = ModuleInfo::Type;
    // Mixers and pans need their own classes, because the rig asks for the mixing and panning
    // interfaces, which TestModule lacks.
    if (kind == "mix")
        return std::make_unique<TestMixer> (index);
    if (kind == "pan")
        return std::make_unique<TestPanner> (index);
    // Any kind not named below counts as an effect, so new pedals in the pool need no entry here.
    auto type = Type::effect;
    if (kind == "input")
        type = Type::input;
    else if (kind == "output")
        type = Type::output;
    else if (kind == "amp")
        type = Type::amp;
    else if (kind == "cab")
        type = Type::cab;
    // This flag decides which effects may stand after the cab; the others are mono and are
    // accepted only before the amp.
    const bool stereo = juce::StringArray { "chorus", "phaser", "delay", "reverb", "eq" }.contains (kind);
    const auto name = kind.substring (0, 1).toUpperCase() + kind.substring (1);
    return std::make_unique<TestModule> (ModuleInfo::forCopy (kind, index, name.toRawUTF8(), "A device", type, stereo));
}

/** A bare processor owning a rig chain over test modules and its parameter tree. */
class RigHost final : public nq::test::BareProcessor<>
{
public:
    /** seed writes state properties before the chain attaches (a stored state). */
    explicit RigHost (std::function<void (juce::ValueTree&)> seed = {}, const ModuleMaker& maker = makeTestModule)
        : BareProcessor (BusesProperties()), chain (std::make_unique<RigChain> (buildModulePool (maker)))
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // The parameters have to be collected first, because the state takes the finished layout
        // in its constructor.
        chain->addParameters (layout);
        state = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "rig", std::move (layout));
        // Seeding comes between the two steps: the state must exist to be written to, and attach
        // reads the stored lists and routing from it.
        if (seed != nullptr)
            seed (state->state);
        chain->attach (*state);
    }
    // Members are destroyed in reverse order, which would end the state first. The chain goes
    // before it here, as its devices hold pointers into the state.
    ~RigHost() override { chain.reset(); }

    const juce::String getName() const override { return "rig"; }
    RigChain& rig() { return *chain; }
    juce::AudioProcessorValueTreeState& tree() { return *state; }
    // The id must be in the pool, since the result of the lookup is dereferenced. Mixers and pans
    // throw std::bad_cast, as they are not TestModules.
    TestModule& module (const juce::String& id) { return dynamic_cast<TestModule&> (*chain->findModule (id)); }
    // A property that is missing reads as an empty string, the same as one stored empty.
    juce::String property (const char* name) const { return state->state.getProperty (name).toString(); }

private:
    std::unique_ptr<RigChain> chain;
    std::unique_ptr<juce::AudioProcessorValueTreeState> state;
};

/** The ids of modules, joined with " ". */
inline juce::String idsOf (const std::vector<Module*>& modules)
{
    // The order of the vector is kept, and an empty vector gives an empty string.
    juce::StringArray ids;
    for (auto* module : modules)
        ids.add (module->getInfo().id);
    return ids.joinIntoString (" ");
}
} // namespace nq::ampsim::test
