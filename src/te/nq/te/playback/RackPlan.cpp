/*
 * Compiles the racks that a plan's chains use and keeps the timing between tracks that feed a rack
 * and tracks that read it. buildRackPlan gives the instances of one rack type a shared renderer
 * and each instance a binding of its own. For latency, a reading track must be noted with
 * noteReaders before its feeders ask readAheadToFeed. beginBlock and endBlock enclose the tracks'
 * run in a block.
 */
#include "nq/te/playback/RackPlan.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/playback/PlaybackPlan.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/RackTypeList.h"

namespace nq::te
{
void RackPlan::beginBlock() noexcept
{
    for (auto& rack : racks)
        rack->beginBlock();
}

// A rack that was only fed runs here, which also empties its input, so nothing piles up for the
// next block.
void RackPlan::endBlock (int numSamples) noexcept
{
    for (auto& rack : racks)
        rack->endBlock (numSamples);
}

void RackPlan::reset() noexcept
{
    for (auto& rack : racks)
        rack->reset();
}

juce::int64 RackPlan::readAheadToFeed (const Plugin& plugin, juce::int64 chainBefore) const
{
    auto* instance = dynamic_cast<const RackInstance*> (&plugin);
    if (instance == nullptr)
        return 0;
    auto it = readerTimes.find (instance->getRackTypeID());
    // A reader noted at 300 and a feeder with 128 of chain latency before its instance give 428.
    return it != readerTimes.end() ? it->second + chainBefore : 0;
}

void RackPlan::noteReaders (const std::vector<PlannedPlugin>& chain,
                            const std::map<const Plugin*, juce::int64>& offsets)
{
    for (auto& planned : chain)
        if (auto* instance = dynamic_cast<RackInstance*> (&planned.getPlugin());
            instance != nullptr && instance->readsRackOutputs())
            if (auto it = offsets.find (instance); it != offsets.end())
            {
                auto& time = readerTimes[instance->getRackTypeID()];
                // The furthest reader wins: times 200 and 500 keep 500. A new entry starts at 0,
                // so the result is never negative.
                time = juce::jmax (time, it->second);
            }
}

std::vector<std::pair<AudioTrack*, AudioTrack*>> findRackFeeds (const juce::Array<AudioTrack*>& tracks)
{
    std::map<EditItemID, std::vector<AudioTrack*>> feeders, readers;
    for (auto* t : tracks)
        for (auto& v : t->getPluginList().getPluginStates())
        {
            if (v[IDs::type].toString() != RackInstance::xmlTypeName || !(bool)v.getProperty (IDs::enabled, true))
                continue;
            auto* instance = dynamic_cast<RackInstance*> (t->edit.getPluginCache().getPluginFor (v).get());
            if (instance == nullptr)
                continue;
            auto& list = instance->readsRackOutputs() ? readers : feeders;
            list[instance->getRackTypeID()].push_back (t);
        }
    std::vector<std::pair<AudioTrack*, AudioTrack*>> result;
    // A pair can appear more than once, when a track holds two feeding instances, and in both
    // directions, when two tracks each feed and read the same rack.
    for (auto& [rack, from] : feeders)
        for (auto* f : from)
            for (auto* r : readers[rack])
                if (f != r)
                    result.emplace_back (f, r);
    return result;
}

std::unique_ptr<RackPlan> buildRackPlan (Edit& edit, PluginCache& cache, PlaybackPlan& plan)
{
    auto result = std::make_unique<RackPlan>();
    std::map<EditItemID, RackRenderer*> byID;
    std::vector<std::vector<PlannedPlugin>*> chains;
    for (auto& t : plan.tracks)
        chains.push_back (&t.plugins);
    chains.push_back (&plan.masterPlugins);
    for (auto* chain : chains)
        for (auto& planned : *chain)
        {
            auto* instance = dynamic_cast<RackInstance*> (&planned.getPlugin());
            if (instance == nullptr)
                continue;
            auto binding = std::make_unique<PlannedRackBinding>();
            auto id = instance->getRackTypeID();
            if (auto found = byID.find (id); found != byID.end())
                binding->rack = found->second;
            else if (auto type = edit.getRackList().getRackTypeForID (id))
            {
                // The renderer adds the rack's plug-ins to heldPlugins, so this build has to
                // precede prepareSchedule, which copies that list.
                result->racks.push_back (std::make_unique<RackRenderer> (*type, cache, plan.sampleRate,
                                                                         plan.maxBlockSize, plan.heldPlugins));
                binding->rack = byID[id] = result->racks.back().get();
            }
            for (int ch = 0; ch < instance->getNumInputChannels(); ++ch)
                binding->inputs.push_back (instance->getInputMapping (ch));
            for (int ch = 0; ch < instance->getNumOutputChannels(); ++ch)
                binding->outputs.push_back (instance->getOutputMapping (ch));
            binding->dry = instance->getDryLevel();
            binding->wet = instance->getWetLevel();
            binding->reads = instance->readsRackOutputs();
            // An instance whose rack type is not found reports 0, since it only scales its dry
            // signal.
            instance->rackLatency.store (binding->rack != nullptr ? binding->rack->getLatencySamples() : 0);
            // Taken before the move empties binding. The chain holds a bare pointer, so this
            // RackPlan must live as long as the chains are run.
            planned.rackBinding = binding.get();
            result->bindings.push_back (std::move (binding));
        }
    if (result->bindings.empty())
        return nullptr; // nothing for the audio thread to do
    return result;
}
} // namespace nq::te
