/*
 * Works out in which order tracks may run, then renders them for each block. prepareSchedule turns
 * routes, sidechains and aux buses into levels: a track sits above everything it hears, so the
 * tracks of one level can run side by side. A track job mixes finished tracks, clips and inputs,
 * runs the plug-in chain and leaves its sends in scratch buffers, which sumBus adds to the bus
 * before a returning track reads it. quietOut passes silence down the levels, so a stopped plan
 * can skip chains with nothing to play.
 */
#include "nq/te/playback/PlaybackPlan.h"

#include "nq/te/model/AuxSendPlugin.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace nq::te
{
void PlaybackPlan::prepareSchedule()
{
    heldInOrder.assign (heldPlugins.begin(), heldPlugins.end());
    std::sort (heldInOrder.begin(), heldInOrder.end());

    auto numTracks = (int)tracks.size();
    busSenders.assign (auxBuses.size(), {});
    std::vector<std::set<int>> returnedBy (auxBuses.size());
    for (int i = 0; i < numTracks; ++i)
    {
        auto& t = tracks[(size_t)i];
        t.sources.clear();
        t.sendBuses.clear();
        t.midiBuffer.ensureSize (4096);
        // sendTargets is indexed by bus, null where the track sends nothing; sendBuses packs the
        // used ones. Targets for buses 1 and 3 give sendBuses {1, 3}, with sendScratch[0] for bus
        // 1 and sendScratch[1] for bus 3.
        for (size_t b = 0; b < t.sendTargets.size(); ++b)
            if (t.sendTargets[b] != nullptr)
                t.sendBuses.push_back ((int)b);
        // each sender writes into buffers of its own, summed into the bus in track order
        t.sendScratch.resize (t.sendBuses.size());
        // The resize has to be done by now: sendTargets keeps the addresses of the scratch
        // buffers, and a later resize could leave them dangling.
        for (size_t k = 0; k < t.sendBuses.size(); ++k)
        {
            t.sendScratch[k].setSize (2, maxBlockSize);
            t.sendScratch[k].clear();
            t.sendTargets[(size_t)t.sendBuses[k]] = &t.sendScratch[k];
            busSenders[(size_t)t.sendBuses[k]].push_back (i);
        }
        for (auto& p : t.plugins)
            if (auto* ret = dynamic_cast<AuxReturnPlugin*> (&p.getPlugin());
                ret != nullptr && juce::isPositiveAndBelow (ret->getBusNumber(), (int)auxBuses.size()))
                returnedBy[(size_t)ret->getBusNumber()].insert (i);
    }

    std::vector<std::set<int>> heard ((size_t)numTracks);
    for (int i = 0; i < numTracks; ++i)
    {
        auto& t = tracks[(size_t)i];
        if (t.destination == PlannedTrack::Destination::track &&
            juce::isPositiveAndBelow (t.destinationTrack, numTracks))
        {
            tracks[(size_t)t.destinationTrack].sources.push_back (i);
            heard[(size_t)t.destinationTrack].insert (i);
        }
        for (auto& sc : t.sidechains)
            if (juce::isPositiveAndBelow (sc.sourceTrack, numTracks))
                heard[(size_t)i].insert (sc.sourceTrack);
    }
    for (size_t b = 0; b < auxBuses.size(); ++b)
        for (auto r : returnedBy[b])
            for (auto s : busSenders[b])
                heard[(size_t)r].insert (s);
    for (int i = 0; i < numTracks; ++i)
    {
        auto& t = tracks[(size_t)i];
        // Copied before the rack edges below are added, so heardTracks names only tracks whose
        // sound can reach this one.
        t.heardTracks.assign (heard[(size_t)i].begin(), heard[(size_t)i].end());
        t.rest = ChainRest (t.plugins, t.outputDelay, sampleRate);
        t.quietOut = false;
    }
    masterRest = ChainRest (masterPlugins, 0, sampleRate);

    // A rack runs inside the first track that plays one of its outputs, after the tracks
    // feeding it (the builder orders them so): with racks the tracks run one after another.
    if (racks != nullptr)
        for (int i = 1; i < numTracks; ++i)
            heard[(size_t)i].insert (i - 1);

    // tracks come in an order where everything a track hears lies before it
    std::vector<int> level ((size_t)numTracks, 0);
    int numLevels = numTracks > 0 ? 1 : 0;
    // One pass is enough, as each heard track has a smaller index and its level is final. Tracks 0
    // and 1 playing into 2, and 2 into 3, get levels 0, 0, 1, 2, so numLevels is 3.
    for (int i = 0; i < numTracks; ++i)
        for (auto s : heard[(size_t)i])
        {
            jassert (s < i);
            if (s < i)
                level[(size_t)i] = juce::jmax (level[(size_t)i], level[(size_t)s] + 1);
            numLevels = juce::jmax (numLevels, level[(size_t)i] + 1);
        }
    levels.assign ((size_t)numLevels, {});
    for (int i = 0; i < numTracks; ++i)
        levels[(size_t)level[(size_t)i]].push_back (i);
    levelOrders.clear();
    for (const auto& jobs : levels)
        levelOrders.emplace_back (jobs);

    busesBeforeLevel.assign ((size_t)numLevels, {});
    for (size_t b = 0; b < auxBuses.size(); ++b)
        if (!returnedBy[b].empty() && !busSenders[b].empty())
        {
            // A returning track lies above the senders of its bus, so the lowest returning level
            // is the latest point that still serves every return. Senders on levels 0 and 1 with
            // returns on 2 and 3 put the bus before level 2.
            auto first = numLevels;
            for (auto r : returnedBy[b])
                first = juce::jmin (first, level[(size_t)r]);
            busesBeforeLevel[(size_t)first].push_back ((int)b);
        }
}

// Adds to what the bus already holds and clears nothing. Call it once per block, after the bus's
// senders have run.
void PlaybackPlan::sumBus (int bus, int numSamples) noexcept
{
    auto& target = auxBuses[(size_t)bus];
    for (auto s : busSenders[(size_t)bus])
    {
        auto& t = tracks[(size_t)s];
        for (size_t k = 0; k < t.sendBuses.size(); ++k)
            if (t.sendBuses[k] == bus)
                for (int ch = 0; ch < 2; ++ch)
                    target.addFrom (ch, 0, t.sendScratch[k], ch, 0, numSamples);
    }
}

// index is a position in the running level's order, not a track number; the measured time is
// recorded under the same position.
void PlaybackPlan::runTrackJob (void* plan, int index) noexcept
{
    auto& p = *static_cast<PlaybackPlan*> (plan);
    const auto start = std::chrono::steady_clock::now();
    p.processTrack ((*p.runningLevel)[index]);
    p.runningLevel->record (index, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
}

void PlaybackPlan::processTrack (int index) noexcept
{
    auto& t = tracks[(size_t)index];
    auto numSamples = block.numSamples;
    for (auto s : t.sources)
        if (auto& source = tracks[(size_t)s]; source.audible)
            for (int ch = 0; ch < 2; ++ch)
                t.buffer.addFrom (ch, 0, source.buffer, ch, 0, numSamples);
    // Emptied even if the track rests below, because sumBus adds these buffers regardless.
    for (auto& scratch : t.sendScratch)
        scratch.clear (0, numSamples);

    // Reads further along the timeline to make up for latency: a start of 10000 with 512 ahead
    // takes clips from 10512.
    auto trackTime = block.timelineStart + t.readAhead;
    if (block.playing)
        for (auto& c : t.clips)
            addClip (c, t.buffer, numSamples, trackTime);

    t.midiBuffer.clear();
    t.midi.render (t.midiBuffer, trackTime, numSamples, block.playing, block.contiguous);
    if ((size_t)index < trackInputs.size())
        addMonitoredInputs (trackInputs[(size_t)index], liveSources, block.input, block.inputStart, t.buffer,
                            t.midiBuffer, numSamples, block.withLiveMidi);

    // Racks run inside the tracks that play them and keep state across all of them: with racks
    // every track runs.
    const bool stopped = !block.playing && racks == nullptr;
    // Asked only after sources, clips, MIDI and inputs are mixed in, since inputIsQuiet looks at
    // those buffers.
    if (stopped && t.rest.mayRest (false, inputIsQuiet (index)))
    {
        t.buffer.clear (0, numSamples);
        if (t.feedsSidechain)
            t.sidechainTap.clear (0, numSamples);
        t.quietOut = true;
        return;
    }
    if (!stopped)
        t.rest.mayRest (true, false);

    runPlugins (t.plugins, t.buffer, t.midiBuffer, numSamples, trackTime, block.playing, block.contiguous,
                t.sendTargets.empty() ? nullptr : t.sendTargets.data(), &t.sidechains);
    if (t.outputDelay > 0 && t.feedsSidechain)
        for (int ch = 0; ch < 2; ++ch)
            t.sidechainTap.copyFrom (ch, 0, t.buffer, ch, 0, numSamples);
    // before the output delay: what it holds back is only heard later
    const bool chainQuiet = stopped && outputIsQuiet (t, numSamples);
    if (t.outputDelay > 0)
        delayOutput (t, numSamples);
    // Sound can still sit in the output delay after the chain falls silent: with a delay of 1000
    // and blocks of 512, two more blocks carry it, and the track counts as quiet only after that.
    t.quietOut = chainQuiet && (t.outputDelay == 0 || ChainRest::isSilent (t.buffer, numSamples));
    if (stopped)
        t.rest.ran (t.quietOut, numSamples);
}

bool PlaybackPlan::inputIsQuiet (int index) const noexcept
{
    const auto& t = tracks[(size_t)index];
    if (!t.midiBuffer.isEmpty() || !ChainRest::isSilent (t.buffer, block.numSamples))
        return false;
    if ((size_t)index < trackInputs.size() && hearsLiveAudio (trackInputs[(size_t)index], block.input != nullptr))
        return false;
    // Sidechain and bus sound is not in the buffer yet, so the tracks it comes from are asked.
    // They ran on earlier levels, so quietOut is this block's.
    for (auto h : t.heardTracks)
        if (!tracks[(size_t)h].quietOut)
            return false;
    return true;
}

bool PlaybackPlan::outputIsQuiet (const PlannedTrack& t, int numSamples) noexcept
{
    if (!ChainRest::isSilent (t.buffer, numSamples))
        return false;
    for (auto& scratch : t.sendScratch)
        if (!ChainRest::isSilent (scratch, numSamples))
            return false;
    return true;
}

int PlaybackPlan::tracksAwake (const std::vector<int>& level) const noexcept
{
    int awake = 0;
    for (auto index : level)
        if (!tracks[(size_t)index].rest.isResting())
            ++awake;
    return awake;
}
} // namespace nq::te
