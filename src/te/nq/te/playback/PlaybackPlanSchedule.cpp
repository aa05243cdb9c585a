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
        for (size_t b = 0; b < t.sendTargets.size(); ++b)
            if (t.sendTargets[b] != nullptr)
                t.sendBuses.push_back ((int)b);
        // each sender writes into buffers of its own, summed into the bus in track order
        t.sendScratch.resize (t.sendBuses.size());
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

    // A rack runs inside the first track that plays one of its outputs, after the tracks
    // feeding it (the builder orders them so): with racks the tracks run one after another.
    if (racks != nullptr)
        for (int i = 1; i < numTracks; ++i)
            heard[(size_t)i].insert (i - 1);

    // tracks come in an order where everything a track hears lies before it
    std::vector<int> level ((size_t)numTracks, 0);
    int numLevels = numTracks > 0 ? 1 : 0;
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
            auto first = numLevels;
            for (auto r : returnedBy[b])
                first = juce::jmin (first, level[(size_t)r]);
            busesBeforeLevel[(size_t)first].push_back ((int)b);
        }
}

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
    for (auto& scratch : t.sendScratch)
        scratch.clear (0, numSamples);

    auto trackTime = block.timelineStart + t.readAhead;
    if (block.playing)
        for (auto& c : t.clips)
            addClip (c, t.buffer, numSamples, trackTime);

    t.midiBuffer.clear();
    t.midi.render (t.midiBuffer, trackTime, numSamples, block.playing, block.contiguous);
    if ((size_t)index < trackInputs.size())
        addMonitoredInputs (trackInputs[(size_t)index], liveSources, block.input, block.inputStart, t.buffer,
                            t.midiBuffer, numSamples, block.withLiveMidi);
    runPlugins (t.plugins, t.buffer, t.midiBuffer, numSamples, trackTime, block.playing, block.contiguous,
                t.sendTargets.empty() ? nullptr : t.sendTargets.data(), &t.sidechains);
    if (t.outputDelay > 0)
    {
        if (t.feedsSidechain)
            for (int ch = 0; ch < 2; ++ch)
                t.sidechainTap.copyFrom (ch, 0, t.buffer, ch, 0, numSamples);
        delayOutput (t, numSamples);
    }
}
} // namespace nq::te
