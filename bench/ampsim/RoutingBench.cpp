// Cost of the routing itself, with devices that do nothing: the executor's overhead in ns per sample and
// step for each step kind at 4, 32 and 128 steps (pan steps are left out: like mix steps they are one call of the
// module), the cost of a rig paused for silence, and the compile time of a 40-node graph.
#include "nq/ampsim/routing/PlanExecutor.h"
#include "nq/ampsim/routing/RoutingCatalog.h"
#include "nq/ampsim/routing/RoutingCompiler.h"
#include "nq/ampsim/routing/RoutingNodes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace nq::ampsim;
using namespace nq::ampsim::routing;

constexpr int block = 256;

/** A device that does nothing, of any type. */
class Idle final : public MixingModule
{
public:
    explicit Idle (ModuleInfo moduleInfo) : info (std::move (moduleInfo)) {}
    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout&) override {}
    void attach (juce::AudioProcessorValueTreeState&) override {}
    void prepare (double, int) override {}
    void reset() override {}
    // Leaves the audio untouched and does no work, so what is left to measure is the executor's
    // own handling of the step.
    void process (juce::dsp::AudioBlock<float>) noexcept override {}
    nq::plugins::ui::PanelDescription describe() override { return {}; }
    void mix (MixSource, MixSource, float*, float*, int) noexcept override {}

private:
    ModuleInfo info;
};

/** A plan of `count` steps of one kind on bus 0 and scratch bus 1. */
std::unique_ptr<RoutingPlan> planOf (StepKind kind, int count, Module& module)
{
    auto plan = std::make_unique<RoutingPlan>();
    // The steps are written straight into the plan's array, so `count` must fit in it; the largest
    // used here is 128.
    for (int i = 0; i < count; ++i)
    {
        auto& step = plan->steps[(size_t)i];
        step.kind = kind;
        step.module = &module;
        step.channels = 2;
        // The second bus and the delay fields are filled for every kind, so one function serves
        // them all.
        step.bus2 = 1;
        step.channels2 = 2;
        step.delayLine = (std::uint8_t) (i % delayLineCount);
        step.delaySamples = 100;
    }
    plan->stepCount = count;
    // All steps point to the same module, so it is listed once. The plan holds a plain pointer and
    // does not own it: the module must outlive the plan.
    plan->modules[0] = &module;
    plan->moduleCount = 1;
    return plan;
}

void executorOverhead (benchmark::State& state)
{
    const auto kind = (StepKind)state.range (0);
    const auto steps = (int)state.range (1);
    // Declared before the executor, which holds the plan pointing to it, so it is destroyed after
    // the executor.
    Idle module (ModuleInfo::forCopy ("fx", 0, "Fx", "", ModuleInfo::Type::effect, true));
    PlanExecutor executor;
    executor.prepare (48000.0, block);
    // The buffer is processed in place, so each pass starts from what the last one left. With the
    // pause off, the steps are run even if that signal has faded.
    executor.setSilencePauseEnabled (false);
    executor.publish (planOf (kind, steps, module));
    juce::AudioBuffer<float> buffer (2, block);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            buffer.setSample (c, i, 0.1f);
    for (auto _ : state)
    {
        executor.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // Example: 1000 iterations of 256 samples and 4 steps are 1,024,000 units. If they take 1.024
    // ms, the counter shows 1 ns.
    const double samples = (double)state.iterations() * block;
    // Inverted rates give seconds per unit; units of 1e-9 make them nanoseconds.
    state.counters["ns/sample/step"] =
        benchmark::Counter (samples * steps / 1.0e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void pausedRig (benchmark::State& state)
{
    Idle module (ModuleInfo::forCopy ("fx", 0, "Fx", "", ModuleInfo::Type::effect, true));
    PlanExecutor executor;
    executor.prepare (48000.0, block);
    executor.publish (planOf (StepKind::process, 32, module));
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    // 562 blocks of silence, just under three seconds, to bring the executor into its pause before
    // timing starts.
    for (int i = 0; i < 48000 * 3 / block; ++i)
        executor.process (buffer);
    // Without this check the loop could time 32 running steps and pass them off as a paused rig.
    // After SkipWithError the loop below does not run.
    if (!executor.isPausedForSilence())
        state.SkipWithError ("the rig did not pause");
    for (auto _ : state)
        executor.process (buffer);
    // Share of real time at 48 kHz: seconds spent per second of audio.
    state.counters["realtime %"] = benchmark::Counter ((double)state.iterations() * block / 48000.0 / 100.0,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** 40 nodes: input, a long line of effects broken by four split-and-mix pairs, amp, cab, output. */
void compileFortyNodes (benchmark::State& state)
{
    std::vector<std::unique_ptr<Module>> modules;
    const auto add = [&] (const char* kind, int index, ModuleInfo::Type type, bool stereo = false)
    { modules.push_back (std::make_unique<Idle> (ModuleInfo::forCopy (kind, index, kind, "", type, stereo))); };
    add ("input", 0, ModuleInfo::Type::input);
    add ("output", 0, ModuleInfo::Type::output);
    add ("amp", 0, ModuleInfo::Type::amp);
    add ("cab", 0, ModuleInfo::Type::cab);
    const char* kinds[] = { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p" };
    // 16 kinds with two instances each make 32 effects. Kinds "a" to "g" are mono and "h" to "p"
    // stereo, so the graph mixes both widths.
    for (auto* kind : kinds)
        for (int index = 0; index < 2; ++index)
            add (kind, index, ModuleInfo::Type::effect, kind[0] > 'g');
    // One mix module for each of the three pairs built below, which pick theirs through the
    // "instance" parameter.
    for (int index = 0; index < 3; ++index)
        add ("mix", index, ModuleInfo::Type::routing, true);

    std::vector<const ModuleInfo*> infos;
    // The catalogue lists a kind once, whatever its number of instances, so only index 0 is passed
    // on. The pointers lead into the heap objects owned by `modules`, which must stay alive as
    // long as they are used.
    for (auto& m : modules)
        if (m->getInfo().index == 0)
            infos.push_back (&m->getInfo());
    const auto catalog = makeCatalog (infos);
    nq::plugins::graph::GraphDocument document ("brasko-routing", catalog, nullptr);
    ModuleAccess access;
    // A linear search over the 39 modules; an unknown id gives null. Lookups made by compile()
    // count towards its time.
    access.findModule = [&] (const juce::String& id) -> Module*
    {
        for (auto& m : modules)
            if (m->getInfo().id == id)
                return m.get();
        return nullptr;
    };
    access.bypassFor = [] (const Module&) { return nq::plugins::PlainValue(); };
    access.isStereo = [] (const Module& m) { return m.getInfo().isStereoCapable(); };

    auto previous = document.addNode ("input", {});
    juce::String previousPort = "out";
    int effect = 0;
    // Joins the open end of the line to the given node and makes that node's output the new open
    // end.
    const auto next = [&] (const juce::String& id, const juce::String& inPort, const juce::String& outPort)
    {
        document.connect ({ previous, previousPort, id, inPort });
        previous = id;
        previousPort = outPort;
    };
    const auto effectNode = [&]
    {
        // Two nodes in a row share a kind and differ in instance: effect 5 becomes "fx:c" with
        // instance 1. The counter must stay below 32, or the index leaves `kinds`.
        const auto id = document.addNode ("fx:" + juce::String (kinds[effect / 2]), {});
        document.setParameter (id, "instance", effect % 2);
        ++effect;
        return id;
    };
    // Each of the three pairs adds 7 nodes: split, mix, four effects on branch "a" and one on
    // branch "b". With the input that makes 22 nodes and 15 effects.
    for (int pair = 0; pair < 3; ++pair)
    {
        const auto split = document.addNode ("split", {}), mix = document.addNode ("mix", {});
        document.setParameter (mix, "instance", pair);
        next (split, "in", "a");
        for (int i = 0; i < 4; ++i)
            next (effectNode(), "in", "out");
        next (mix, "a", "out");
        auto side = effectNode();
        // Connected directly rather than through next(), so the open end stays at the mix and the
        // line goes on from there.
        document.connect ({ split, "b", side, "in" });
        document.connect ({ side, "out", mix, "b" });
    }
    // Adds 15 more effects, from 22 nodes to 37, which leaves room for amp, cab and output to make
    // 40. The second condition keeps effectNode() within its 32 modules.
    while ((int)document.getNodes().size() < 37 && effect < 32)
        next (effectNode(), "in", "out");
    next (document.addNode ("amp", {}), "in", "out");
    next (document.addNode ("cab", {}), "in", "out");
    next (document.addNode ("output", {}), "in", "out");

    // An untimed compile first, to make sure the loop measures a graph that yields a plan. The
    // node count is checked as well, since a node that was not added would make the graph smaller
    // than the name says.
    const auto first = compile (document, access);
    if (first.plan == nullptr || document.getNodes().size() != 40)
        state.SkipWithError ("the graph did not compile");
    for (auto _ : state)
        benchmark::DoNotOptimize (compile (document, access));
    state.counters["nodes"] = (double)document.getNodes().size();
}
} // namespace

// The kinds travel as integers and are cast back in the benchmark. Six kinds at three lengths give
// 18 runs.
BENCHMARK (executorOverhead)
    ->ArgNames ({ "kind", "steps" })
    ->ArgsProduct ({ { (int)StepKind::inputFold, (int)StepKind::process, (int)StepKind::copyLeftToRight,
                       (int)StepKind::copyBus, (int)StepKind::mix, (int)StepKind::delay },
                     { 4, 32, 128 } });
BENCHMARK (pausedRig);
BENCHMARK (compileFortyNodes)->Unit (benchmark::kMicrosecond);
