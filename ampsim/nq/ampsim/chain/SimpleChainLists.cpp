/*
 * Finds out which devices stand in the stomp and post lists of the simple chain. getStomps and
 * getPost look at the routing anew on each call, so nothing is cached, and pass what it lists
 * through sanitised, which asks fitsList about each device. readGroup only splits the text of a
 * state property and leaves that cleaning to its caller. The pool and the document are held by
 * reference and must outlive this object.
 */
#include "nq/ampsim/chain/SimpleChainLists.h"

#include "nq/ampsim/routing/SimpleChain.h"

namespace nq::ampsim
{
namespace
{
/** Devices a post list may hold. Mixers and pans carry the stereo flag too, but they are routing nodes
    that no list can place, so they are never offered after the cab. */
bool fitsPost (const ModuleInfo& info)
{
    return info.type == ModuleInfo::Type::postEffect || (info.type == ModuleInfo::Type::effect && info.stereo);
}
} // namespace

SimpleChainLists::SimpleChainLists (const RigModules& pool, const plugins::graph::GraphDocument& routing)
    : modules (pool), document (routing)
{
}

juce::StringArray SimpleChainLists::readGroup (const juce::String& propertyName) const
{
    const auto* parameters = modules.getParameterState();
    if (parameters == nullptr)
        return {};
    juce::StringArray list;
    list.addTokens (parameters->state.getProperty (propertyName).toString(), ",", "");
    list.removeEmptyStrings (true);
    return list;
}

juce::StringArray SimpleChainLists::sanitised (const juce::StringArray& list, bool isPost) const
{
    const int limit = isPost ? 4 : 8;
    juce::StringArray kept;
    for (auto& id : list)
    {
        const auto* module = modules.findModule (id);
        // The limit counts kept ids, so unknown ids, repeats and misfits use up no place: ten
        // stomps with two unknown ids can still give eight.
        if (module == nullptr || kept.contains (id) || kept.size() >= limit)
            continue;
        if (fitsList (module->getInfo(), isPost))
            kept.add (id);
    }
    return kept;
}

bool SimpleChainLists::fitsList (const ModuleInfo& info, bool isPost)
{
    // A stereo effect passes both tests, so it may stand in either list.
    return info.index == 0 && (isPost ? fitsPost (info) : info.type == ModuleInfo::Type::effect);
}

juce::StringArray SimpleChainLists::getStomps() const
{
    const auto chain = routing::asSimpleChain (document);
    return chain ? sanitised (chain->stomps, false) : juce::StringArray();
}

juce::StringArray SimpleChainLists::getPost() const
{
    const auto chain = routing::asSimpleChain (document);
    return chain ? sanitised (chain->post, true) : juce::StringArray();
}
} // namespace nq::ampsim
