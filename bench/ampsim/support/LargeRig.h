/*
 * Empties a chain's routing document and rebuilds it as one fixed graph. The work runs from the
 * input node to the output node: each stage adds a node, links it to the one before and becomes
 * the new end of the line. The batch object lives until the function returns, so it spans every
 * removal, addition and link.
 */
#pragma once

#include "nq/ampsim/chain/RigChain.h"

namespace nq::bench
{
/** Routes the chain as a large rig: 12 pedals, a split to two amps with their cabinets, a mixer
    and four post effects; the room benchmarks measure on it. */
inline void routeLargeRig (nq::ampsim::RigChain& chain)
{
    auto& document = chain.getRoutingDocument();
    nq::ampsim::RigChain::Batch batch (chain);
    for (const auto& node : document.getNodes())
        document.removeNode (node.id);
    const auto add = [&] (const char* type) { return chain.addRoutingNode (type, {}); };
    const auto link = [&] (const juce::String& from, const char* fromPort, const juce::String& to, const char* toPort) {
        document.connect ({ from, fromPort, to, toPort });
    };

    auto last = add ("input");
    for (const char* pedal :
         { "fx:gate", "fx:compressor", "fx:wah", "fx:overdrive", "fx:distortion", "fx:fuzz", "fx:muff",
           "fx:vintage-phaser", "fx:tremolo", "fx:vintage-chorus", "fx:vintage-flanger", "fx:vintage-delay" })
    {
        const auto next = add (pedal);
        link (last, "out", next, "in");
        last = next;
    }
    const auto split = add ("split"), mix = add ("mix");
    link (last, "out", split, "in");
    // The port name serves both ends of a branch: for "a" the path is split a, amp, cab, mix a.
    for (const char* port : { "a", "b" })
    {
        const auto amp = add ("amp"), cab = add ("cab");
        link (split, port, amp, "in");
        link (amp, "out", cab, "in");
        link (cab, "out", mix, port);
    }
    // The single line goes on from the mixer. With the output added below, the rig has 24 nodes
    // and 24 links, the branches giving 4 nodes and 6 links of them.
    last = mix;
    for (const char* post : { "fx:eq", "fx:chorus", "fx:delay", "fx:reverb" })
    {
        const auto next = add (post);
        link (last, "out", next, "in");
        last = next;
    }
    link (last, "out", add ("output"), "in");
}
} // namespace nq::bench
