#include "nq/ampsim/chain/RigChain.h"

#include "nq/ampsim/routing/RoutingCatalog.h"
#include "nq/ampsim/routing/SimpleChain.h"

namespace nq::ampsim
{
namespace
{
const juce::Identifier routingProperty ("routing"), stompsProperty ("stomps"), postProperty ("post");

/** Devices a post list may hold. Mixers and pans carry the stereo flag too, but they are routing nodes
    that no list can place, so they are never offered after the cab. */
bool fitsPost (const ModuleInfo& info)
{
    return info.type == ModuleInfo::Type::postEffect || (info.type == ModuleInfo::Type::effect && info.stereo);
}

plugins::graph::NodeCatalog catalogFor (const std::vector<std::unique_ptr<Module>>& modules)
{
    std::vector<const ModuleInfo*> firstCopies;
    for (auto& module : modules)
        if (module->getInfo().index == 0)
            firstCopies.push_back (&module->getInfo());
    return routing::makeCatalog (firstCopies);
}
} // namespace

RigChain::Batch::Batch (RigChain& owner) : chain (owner)
{
    ++chain.batchDepth;
}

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

RigChain::RigChain (std::vector<std::unique_ptr<Module>> pool)
    : modules (std::move (pool)),
      catalog (catalogFor (modules)),
      document ("brasko-routing", catalog, &undo),
      documentState (document.getState())
{
    bypassHandles.assign (modules.size(), nullptr);
    access.findModule = [this] (const juce::String& id)
    { return findModule (id); };
    access.bypassFor = [this] (const Module& module)
    { return bypassFor (module); };
    access.isStereo = [] (const Module& module)
    { return module.getInfo().isStereoCapable(); };
    documentState.addListener (this);
}

RigChain::~RigChain()
{
    documentState.removeListener (this);
    if (parameters != nullptr)
    {
        parameters->state.removeListener (this);
        for (auto* parameter : parameters->processor.getParameters())
            parameter->removeListener (this);
    }
}

void RigChain::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    for (auto& module : modules)
    {
        module->addParameters (layout);
        if (auto bypass = bypassParameter (module->getInfo()))
            layout.add (std::move (bypass));
    }
}

void RigChain::attach (juce::AudioProcessorValueTreeState& state)
{
    jassert (parameters == nullptr);
    parameters = &state;
    for (size_t i = 0; i < modules.size(); ++i)
    {
        modules[i]->attach (state);
        const auto& info = modules[i]->getInfo();
        bypassHandles[i] = info.hasBypass() ? state.getRawParameterValue (parameterId (info.id, "bypass")) : nullptr;
    }
    loadFromState();
    state.state.addListener (this);
    for (auto* parameter : state.processor.getParameters())
        parameter->addListener (this);
}

Module* RigChain::findModule (const juce::String& id) const
{
    for (auto& module : modules)
        if (module->getInfo().id == id)
            return module.get();
    return nullptr;
}

int RigChain::poolIndexOf (const Module& module) const
{
    for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i].get() == &module)
            return (int)i;
    return -1;
}

std::atomic<float>* RigChain::bypassFor (const Module& module) const
{
    const auto index = poolIndexOf (module);
    return index < 0 ? nullptr : bypassHandles[(size_t)index];
}

juce::RangedAudioParameter* RigChain::getBypassParameter (const juce::String& id) const
{
    const auto* module = findModule (id);
    if (module == nullptr || parameters == nullptr || !module->getInfo().hasBypass())
        return nullptr;
    return parameters->getParameter (parameterId (id, "bypass"));
}

Module* RigChain::getAmpFor (const Module& cab) const
{
    for (auto& [cabinet, amp] : cabinetPairs)
        if (cabinet == &cab)
            return amp;
    return nullptr;
}

std::vector<Module*> RigChain::getCabsFor (const Module& amp) const
{
    std::vector<Module*> cabs;
    for (auto& [cabinet, driver] : cabinetPairs)
        if (driver == &amp)
            cabs.push_back (cabinet);
    return cabs;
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
    return routing::describeEdge (document, access, edge);
}

bool RigChain::isSimpleChain() const
{
    return routing::asSimpleChain (document).has_value();
}

juce::StringArray RigChain::readGroup (const juce::String& propertyName) const
{
    if (parameters == nullptr)
        return {};
    juce::StringArray list;
    list.addTokens (parameters->state.getProperty (propertyName).toString(), ",", "");
    list.removeEmptyStrings (true);
    return list;
}

juce::StringArray RigChain::sanitised (const juce::StringArray& list, bool isPost) const
{
    const int limit = isPost ? 4 : 8;
    juce::StringArray kept;
    for (auto& id : list)
    {
        const auto* module = findModule (id);
        if (module == nullptr || kept.contains (id) || kept.size() >= limit)
            continue;
        const auto& info = module->getInfo();
        const bool fits = isPost ? fitsPost (info) : info.type == ModuleInfo::Type::effect;
        if (info.index == 0 && fits)
            kept.add (id);
    }
    return kept;
}

bool RigChain::fitsList (const ModuleInfo& info, bool isPost)
{
    return info.index == 0 && (isPost ? fitsPost (info) : info.type == ModuleInfo::Type::effect);
}

juce::StringArray RigChain::getStomps() const
{
    const auto chain = routing::asSimpleChain (document);
    return chain ? sanitised (chain->stomps, false) : juce::StringArray();
}

juce::StringArray RigChain::getPost() const
{
    const auto chain = routing::asSimpleChain (document);
    return chain ? sanitised (chain->post, true) : juce::StringArray();
}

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
    parameters->state.setProperty (property, value, nullptr);
    storing = wasStoring;
}

void RigChain::storeRouting()
{
    if (parameters == nullptr)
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
    executor.wake();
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
    if (parameters == nullptr || storing || tree != parameters->state)
        return;
    if (property == routingProperty)
        loadFromState();
    else if ((property == stompsProperty || property == postProperty) && (isSimpleChain() || document.getNodes().empty()))
        rebuildSimpleChainFromState();
}

void RigChain::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    executor.wake();
    if (parent.getRoot() == documentState)
        documentChanged();
}

void RigChain::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    executor.wake();
    if (parent.getRoot() == documentState)
        documentChanged();
}

void RigChain::valueTreeRedirected (juce::ValueTree& tree)
{
    executor.wake();
    if (parameters == nullptr || tree != parameters->state)
        return;
    loadFromState();
    const auto ordered = orderedModules();
    if (std::none_of (ordered.begin(), ordered.end(), [this] (Module* m)
                      { return m->getInfo().id == selectedId; }))
        selectChainItem ("amp");
}

void RigChain::parameterValueChanged (int, float)
{
    executor.wake();
}

void RigChain::parameterGestureChanged (int, bool) {}
} // namespace nq::ampsim
