#pragma once

#include "nq/ampsim/chain/RigModules.h"

#include "nq/plugins/graph/GraphDocument.h"

namespace nq::ampsim
{
/**
    The stomp and post lists of the simple chain: read from the routing while it has the simple shape,
    or from the state's "stomps" and "post" properties, and cleaned to what the lists may hold.
    Message thread.
*/
class SimpleChainLists
{
public:
    SimpleChainLists (const RigModules& modules, const plugins::graph::GraphDocument& document);

    /** A state property split at ",", blank entries removed; empty while not attached. */
    juce::StringArray readGroup (const juce::String& propertyName) const;
    /** Keeps pool ids of first copies that fit the list (effects as stomps, stereo ones as post), once
        each, up to 8 stomps or 4 post effects, in order. */
    juce::StringArray sanitised (const juce::StringArray& list, bool isPost) const;
    /** Whether a device may stand in the stomp or the post list. */
    static bool fitsList (const ModuleInfo& info, bool isPost);
    /** The routing's lists while it is a simple chain, sanitised; else empty. */
    juce::StringArray getStomps() const;
    juce::StringArray getPost() const;

private:
    const RigModules& modules;
    const plugins::graph::GraphDocument& document;
};
} // namespace nq::ampsim
