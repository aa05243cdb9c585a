#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/chain/DeviceRow.h"
#include "nq/ampsim/chain/RigModules.h"
#include "nq/ampsim/chain/RigPlans.h"
#include "nq/ampsim/chain/SimpleChainLists.h"

#include "nq/plugins/graph/GraphDocument.h"
#include "nq/plugins/ui/ChainModel.h"

#include <functional>
#include <memory>
#include <vector>

namespace nq::ampsim
{
/**
    The rig's signal processing: owns the module pool, adds its parameters and bypass switches, keeps
    the user's routing graph with its own undo history, stores it with the simple-chain lists in the
    plug-in state, compiles it into the plan the audio thread runs, and serves the device row.
    The routing graph is the authority; the "stomps" and "post" lists mirror it while it is a simple
    chain. The chain keeps the routing document and its storing itself and hands the other roles to
    its parts: the pool (RigModules), the lists (SimpleChainLists), the plans (RigPlans) and the row
    (DeviceRow). Message thread, except process (audio thread) and the wake calls (any thread).
*/
class RigChain
    : public plugins::ui::ChainModel
    , private juce::ValueTree::Listener
    , private juce::AudioProcessorParameter::Listener
{
public:
    /** Called when the selected module changes. */
    std::function<void()> onSelectionChanged;
    /** Called after every plan rebuild. */
    std::function<void()> onRoutingChanged;

    /** Defers storing and rebuilding to the end of the outermost batch; batches nest. */
    class Batch;

    /** "gate", "overdrive", "delay", "reverb": seeds a state without stomps and the reset to the simple chain. */
    static const juce::StringArray& defaultStomps();

    explicit RigChain (std::vector<std::unique_ptr<Module>> pool);
    ~RigChain() override;

    // Construction and attachment
    /** The modules' parameters and bypass switches in pool order; once, before the tree exists. */
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) { pool.addParameters (layout); }
    /** Attaches the modules, loads the routing from the state (or the default chain) and compiles. */
    void attach (juce::AudioProcessorValueTreeState& state);

    // Lookups
    Module* findModule (const juce::String& id) const { return pool.findModule (id); }
    const std::vector<std::unique_ptr<Module>>& getModules() const noexcept { return pool.getModules(); }
    plugins::PlainValue bypassFor (const Module& module) const { return pool.bypassFor (module); }
    const routing::ModuleAccess& moduleAccess() const noexcept { return pool.moduleAccess(); }
    juce::RangedAudioParameter* getBypassParameter (const juce::String& id) const
    {
        return pool.getBypassParameter (id);
    }
    Module* getAmpFor (const Module& cab) const { return planner.getAmpFor (cab); }
    std::vector<Module*> getCabsFor (const Module& amp) const { return planner.getCabsFor (amp); }
    juce::String nodeForModule (const juce::String& moduleId) const;
    Module* moduleForNode (const juce::String& nodeId) const;
    routing::EdgeDescription describeEdge (const plugins::graph::Edge& edge) const;
    bool isSimpleChain() const;
    plugins::graph::GraphDocument& getRoutingDocument() noexcept { return document; }
    juce::UndoManager& getRoutingUndo() noexcept { return undo; }
    const std::vector<plugins::graph::Issue>& getRoutingIssues() const noexcept { return planner.getIssues(); }
    const juce::StringArray& getIdleNodes() const noexcept { return planner.getIdleNodes(); }
    bool hasRoutingCycle() const noexcept { return planner.hasCycle(); }
    const juce::String& getSelectedModuleId() const noexcept { return row.getSelectedId(); }

    // Simple-chain lists
    /** A state property split at ",", blank entries removed; empty while not attached. */
    juce::StringArray readGroup (const juce::String& propertyName) const { return lists.readGroup (propertyName); }
    /** Keeps pool ids of first copies that fit the list (effects as stomps, stereo ones as post), once
        each, up to 8 stomps or 4 post effects, in order. */
    juce::StringArray sanitised (const juce::StringArray& list, bool isPost) const
    {
        return lists.sanitised (list, isPost);
    }
    juce::StringArray getStomps() const { return lists.getStomps(); }
    juce::StringArray getPost() const { return lists.getPost(); }
    /** Rebuild the simple chain with a new list; nothing while the routing is free. */
    void setStomps (const juce::StringArray& list);
    void setPost (const juce::StringArray& list);

    // The device row
    std::vector<plugins::ui::ChainItem> getChainItems() const override { return row.items(); }
    std::vector<plugins::ui::ChainOption> getChainOptions (const juce::String& slotId) const override
    {
        return row.options (slotId);
    }
    void addChainItem (const juce::String& slotId, const juce::String& moduleId) override
    {
        row.add (slotId, moduleId);
    }
    void removeChainItem (const juce::String& moduleId) override { row.remove (moduleId); }
    void moveChainItem (const juce::String& moduleId, int index) override { row.move (moduleId, index); }
    void selectChainItem (const juce::String& moduleId) override { row.select (moduleId); }
    /** The modules of the row: the simple chain's order, else the live plan's. */
    std::vector<Module*> orderedModules() const { return row.orderedModules(); }

    // Routing document upkeep
    void storeRouting();
    void loadFromState();
    void undoRouting();
    void redoRouting();

    // Processing
    /** The plans and their execution: live plan, tail, retired plans, the audio thread's reset. */
    RigPlans& plans() noexcept { return planner; }
    const RigPlans& plans() const noexcept { return planner; }
    /** Host not processing: buses for the block size; a rate not above 0 counts as 48000. */
    void prepare (double sampleRate, int blockSize);
    void prepareModule (Module& module) { planner.prepareModule (module); }
    /** Host not processing: resets the prepared modules and the delay rings. */
    void reset() { planner.reset(); }
    /** Audio thread. */
    void process (juce::AudioBuffer<float>& buffer) noexcept { planner.process (buffer); }
    void rebuildPlan();
    /** 10 Hz upkeep: module upkeep, retired plans freed, rebuild when a latency changed. */
    void updateOnMessageThread();
    /** The same upkeep on an offline rendering thread, without calling onRoutingChanged (the views
        belong to the message thread); true when it rebuilt the plan. */
    bool updateModulesOffline();
    void setNonRealtime (bool nonRealtime) { planner.setNonRealtime (nonRealtime); }
    /** The live plan's latency, 0 without one. */
    int getLatencySamples() const noexcept { return planner.getLatencySamples(); }
    bool isPausedForSilence() const noexcept { return planner.isPausedForSilence(); }
    void setSilencePauseEnabled (bool enabled) noexcept { planner.setSilencePauseEnabled (enabled); }
    void wakeFromSilence() noexcept { planner.wakeFromSilence(); }

    // Routing edits
    /** Adds a node for the lowest free copy of the type's device, named after it; "" when none is free. */
    juce::String addRoutingNode (const juce::String& type, juce::Point<float> position);
    /** Adds the next free copy 130 units lower and copies the source device's parameters to it. */
    juce::String duplicateRoutingNode (const juce::String& nodeId);
    /** The default simple chain, in one batch, with the routing undo history cleared. */
    void resetRoutingToSimpleChain();

private:
    RigModules pool;
    plugins::graph::NodeCatalog catalog;
    juce::UndoManager undo { 30000, 30 };
    plugins::graph::GraphDocument document;
    juce::ValueTree documentState; // listeners live on a tree object, not on the shared state
    SimpleChainLists lists;
    RigPlans planner;
    DeviceRow row;
    int batchDepth = 0;
    bool dirty = false;
    bool storing = false;

    juce::AudioProcessorValueTreeState* parameterState() const noexcept { return pool.getParameterState(); }
    void documentChanged();
    void writeGuarded (const juce::Identifier& property, const juce::var& value);
    void rebuildSimpleChainFromState();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    JUCE_DECLARE_NON_COPYABLE (RigChain)
};

class RigChain::Batch
{
public:
    explicit Batch (RigChain& chain);
    ~Batch();
    Batch (const Batch&) = delete;
    Batch& operator= (const Batch&) = delete;

private:
    RigChain& chain;
};
} // namespace nq::ampsim
