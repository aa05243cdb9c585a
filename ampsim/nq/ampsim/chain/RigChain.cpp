#include "nq/ampsim/chain/RigChain.h"

#include "nq/ampsim/routing/RoutingCatalog.h"
#include "nq/ampsim/routing/SimpleChain.h"

namespace nq::ampsim
{
namespace
{
const juce::Identifier routingProperty ("routing"), stompsProperty ("stomps"), postProperty ("post");

plugins::graph::NodeCatalog catalogFor (const std::vector<std::unique_ptr<Module>>& modules)
{
    std::vector<const ModuleInfo*> firstCopies;
    for (auto& module : modules)
        if (module->getInfo().index == 0)
            firstCopies.push_back (&module->getInfo());
    return routing::makeCatalog (firstCopies);
}
} // namespace

RigChain::Batch::Batch (RigChain& owner) : chain (owner) { ++chain.batchDepth; }

RigChain::Batch::~Batch()
{
    if (--chain.batchDepth == 0 && chain.dirty)
    {
        chain.dirty = false;
        chain.storeRouting();
        chain.rebuildPlan();
    }
}

const juce::StringArray& RigChain::defaultStomps()
{
    static const juce::StringArray stomps { "gate", "overdrive", "delay", "reverb" };
    return stomps;
}

RigChain::RigChain (std::vector<std::unique_ptr<Module>> modules)
    : pool (std::move (modules)), catalog (catalogFor (pool.getModules())), document ("brasko-routing", catalog, &undo),
      documentState (document.getState()), lists (pool, document), planner (pool, document), row (*this)
{
    documentState.addListener (this);
}

RigChain::~RigChain()
{
    documentState.removeListener (this);
    if (auto* parameters = parameterState())
    {
        parameters->state.removeListener (this);
        for (auto* parameter : parameters->processor.getParameters())
            parameter->removeListener (this);
    }
}

void RigChain::attach (juce::AudioProcessorValueTreeState& state)
{
    pool.attach (state);
    loadFromState();
    state.state.addListener (this);
    for (auto* parameter : state.processor.getParameters())
        parameter->addListener (this);
}

juce::String RigChain::nodeForModule (const juce::String& moduleId) const
{
    for (auto& node : document.getNodes())
        if (routing::moduleIdFor (document, node.id) == moduleId)
            return node.id;
    return {};
}

Module* RigChain::moduleForNode (const juce::String& nodeId) const
{
    const auto id = routing::moduleIdFor (document, nodeId);
    return id.isEmpty() ? nullptr : findModule (id);
}

routing::EdgeDescription RigChain::describeEdge (const plugins::graph::Edge& edge) const
{
    return routing::describeEdge (document, pool.moduleAccess(), edge);
}

bool RigChain::isSimpleChain() const { return routing::asSimpleChain (document).has_value(); }

void RigChain::setStomps (const juce::StringArray& list)
{
    if (!isSimpleChain())
        return;
    Batch batch (*this);
    routing::buildSimpleChain (document, sanitised (list, false), getPost());
}

void RigChain::setPost (const juce::StringArray& list)
{
    if (!isSimpleChain())
        return;
    Batch batch (*this);
    routing::buildSimpleChain (document, getStomps(), sanitised (list, true));
}

void RigChain::writeGuarded (const juce::Identifier& property, const juce::var& value)
{
    const auto wasStoring = std::exchange (storing, true);
    parameterState()->state.setProperty (property, value, nullptr);
    storing = wasStoring;
}

void RigChain::storeRouting()
{
    if (parameterState() == nullptr)
        return;
    writeGuarded (routingProperty, document.toJson());
    if (const auto chain = routing::asSimpleChain (document))
    {
        writeGuarded (stompsProperty, chain->stomps.joinIntoString (","));
        writeGuarded (postProperty, chain->post.joinIntoString (","));
    }
}

void RigChain::loadFromState()
{
    auto* parameters = parameterState();
    if (parameters == nullptr)
        return;
    Batch batch (*this);
    dirty = true;
    const auto text = parameters->state.getProperty (routingProperty).toString();
    if (text.isNotEmpty())
    {
        const auto loaded = document.loadJson (text);
        if (loaded)
        {
            undo.clearUndoHistory();
            return;
        }
        // Larger than any routing can be: the rig keeps what it plays, and the store below writes it back.
        if (loaded.error().code == core::ErrorCode::unsupportedContent && !document.getNodes().empty())
            return;
    }
    if (!parameters->state.hasProperty (stompsProperty))
        writeGuarded (stompsProperty, defaultStomps().joinIntoString (","));
    if (!parameters->state.hasProperty (postProperty))
        writeGuarded (postProperty, juce::String());
    routing::buildSimpleChain (document, sanitised (readGroup ("stomps"), false), sanitised (readGroup ("post"), true));
}

void RigChain::rebuildSimpleChainFromState()
{
    Batch batch (*this);
    dirty = true;
    routing::buildSimpleChain (document, sanitised (readGroup ("stomps"), false), sanitised (readGroup ("post"), true));
}

void RigChain::documentChanged()
{
    if (batchDepth > 0)
    {
        dirty = true;
        return;
    }
    storeRouting();
    rebuildPlan();
}

void RigChain::undoRouting()
{
    Batch batch (*this);
    undo.undo();
}

void RigChain::redoRouting()
{
    Batch batch (*this);
    undo.redo();
}

void RigChain::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    planner.wakeFromSilence();
    if (tree.getRoot() == documentState)
    {
        if (property == juce::Identifier ("x") || property == juce::Identifier ("y"))
        {
            if (batchDepth > 0)
                dirty = true;
            else
                storeRouting();
        }
        else
            documentChanged();
        return;
    }
    const auto* parameters = parameterState();
    if (parameters == nullptr || storing || tree != parameters->state)
        return;
    if (property == routingProperty)
        loadFromState();
    else if ((property == stompsProperty || property == postProperty) &&
             (isSimpleChain() || document.getNodes().empty()))
        rebuildSimpleChainFromState();
}

void RigChain::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    planner.wakeFromSilence();
    if (parent.getRoot() == documentState)
        documentChanged();
}

void RigChain::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    planner.wakeFromSilence();
    if (parent.getRoot() == documentState)
        documentChanged();
}

void RigChain::valueTreeRedirected (juce::ValueTree& tree)
{
    planner.wakeFromSilence();
    const auto* parameters = parameterState();
    if (parameters == nullptr || tree != parameters->state)
        return;
    loadFromState();
    const auto ordered = orderedModules();
    if (std::none_of (ordered.begin(), ordered.end(),
                      [this] (Module* m) { return m->getInfo().id == getSelectedModuleId(); }))
        selectChainItem ("amp");
}

void RigChain::parameterValueChanged (int, float) { planner.wakeFromSilence(); }

void RigChain::parameterGestureChanged (int, bool) {}

void RigChain::prepare (double rate, int maximumBlockSize)
{
    planner.prepare (rate, maximumBlockSize);
    rebuildPlan();
}

void RigChain::rebuildPlan()
{
    if (parameterState() == nullptr)
        return;
    planner.rebuild();
    if (onRoutingChanged != nullptr)
        onRoutingChanged();
}

void RigChain::updateOnMessageThread()
{
    if (planner.updateOnMessageThread())
        rebuildPlan();
}

bool RigChain::updateModulesOffline()
{
    if (!planner.updateOnMessageThread() || parameterState() == nullptr)
        return false;
    planner.rebuild();
    return true;
}
} // namespace nq::ampsim
