#include "nq/te/playback/PlaybackPlanBuilder.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/AutomationRecordManager.h"
#include "nq/te/model/AuxSendPlugin.h"
#include "nq/te/model/FreezePointPlugin.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/model/MasterTrack.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/devices/OutputDevice.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/playback/AutoCrossfade.h"
#include "nq/te/playback/RackPlan.h"
#include "nq/te/playback/StretchedClipAudio.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/VolumeLaw.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/te/devices/TrackOutputDevices.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <unordered_set>

namespace nq::te
{
namespace
{
juce::int64 toSamples (double seconds, double rate) { return (juce::int64)std::llround (seconds * rate); }

/** Destinations of every track, leaving out the route that would close a loop. */
std::map<AudioTrack*, AudioTrack*> acyclicDestinations (const juce::Array<AudioTrack*>& tracks)
{
    std::map<AudioTrack*, AudioTrack*> result;
    for (auto* t : tracks)
    {
        auto* dest = t->getOutput().getDestinationTrack();
        if (dest == nullptr || !tracks.contains (dest))
            continue;
        // follow the accepted routes from the destination: reaching t again would be a loop
        bool loops = false;
        for (auto* d = dest; d != nullptr;)
        {
            if (d == t)
            {
                loops = true;
                break;
            }
            auto next = result.find (d);
            d = next != result.end() ? next->second : nullptr;
        }
        if (!loops)
            result[t] = dest;
    }
    return result;
}

/** Which tracks each track's sound reaches directly: its destination and the tracks
    that return the buses it sends to. */
using Feeds = std::map<AudioTrack*, std::vector<AudioTrack*>>;

bool reaches (AudioTrack* from, AudioTrack* to, const Feeds& feeds)
{
    std::vector<AudioTrack*> pending { from };
    std::set<AudioTrack*> seen;
    while (!pending.empty())
    {
        auto* t = pending.back();
        pending.pop_back();
        if (auto it = feeds.find (t); it != feeds.end())
            for (auto* next : it->second)
            {
                if (next == to)
                    return true;
                if (seen.insert (next).second)
                    pending.push_back (next);
            }
    }
    return false;
}

std::set<int> busesOf (const Track& track, const char* type)
{
    std::set<int> buses;
    for (auto& v : track.getPluginList().getPluginStates())
        if (v[IDs::type].toString() == type && (bool)v.getProperty (IDs::enabled, true))
            buses.insert (juce::jlimit (0, 1023, (int)v.getProperty (IDs::busNumber, 0)));
    return buses;
}

/** The plug-ins of the track's list from chain index `from` up to (not including) `to`; `held`
    is what the plan holds already (a set: a search of the plan's list for each would cost a
    large edit its plug-ins squared). */
std::vector<PlannedPlugin> buildChain (const Track& track, PluginCache& cache, PlaybackPlan& plan,
                                       std::unordered_set<const Plugin*>& held, const PlanOptions& options,
                                       int from = 0, int to = std::numeric_limits<int>::max())
{
    std::vector<PlannedPlugin> chain;
    auto states = track.getPluginList().getPluginStates();
    for (int i = juce::jmax (0, from); i < juce::jmin (to, states.size()); ++i)
    {
        auto& pluginState = states.getReference (i);
        auto plugin = cache.getPluginFor (pluginState);
        if (plugin == nullptr || !plugin->isEnabled())
            continue;
        plugin->initialiseFully (options.sampleRate, options.blockSize);
        if (held.insert (plugin.get()).second)
            plan.heldPlugins.add (plugin.get());
        chain.emplace_back (*plugin);
    }
    return chain;
}

/** Keeps what a clip of the plan plays alive as long as the plan. */
void holdSource (PlaybackPlan& plan, ClipSource source)
{
    if (source.whole != nullptr)
        plan.heldSources.push_back (std::move (source.whole));
    if (source.stream != nullptr)
        plan.heldStreams.push_back (std::move (source.stream));
}

/** The track's freeze file as one clip from the timeline's start; false when it cannot be read. */
bool addFreezeFile (AudioTrack& track, PlannedTrack& planned, ClipAudioCache& audioCache, PlaybackPlan& plan)
{
    auto source = audioCache.getForPlayback (getFreezeFileForTrack (track), plan.sampleRate, 1.0, false);
    if (!source)
        return false;
    PlannedClip c;
    c.audio = source.whole.get();
    c.stream = source.stream.get();
    c.end = source.getLength();
    holdSource (plan, std::move (source));
    planned.clips.push_back (c);
    return true;
}

void addClips (AudioTrack& track, PlannedTrack& planned, ClipAudioCache& audioCache, PlaybackPlan& plan,
               const PlanOptions& options)
{
    auto rate = options.sampleRate;
    std::vector<PlannedClip> clips;
    std::vector<bool> crossfades;
    for (auto* clip : track.getClips())
    {
        auto* audioClip = dynamic_cast<AudioClipBase*> (clip);
        if (audioClip == nullptr || clip->isMuted() || (options.clipFilter && !options.clipFilter (*clip)))
            continue;
        auto speed = audioClip->getSpeedRatio();
        ClipSource source;
        PlannedClip c;
        if (TimeStretcher::isStretching (audioClip->getTimeStretchMode()))
        {
            auto stretched = prepareStretchedClip (*audioClip, audioCache, rate, options.stretchInBackground);
            source.whole = std::move (stretched.audio);
            c.sourceStart = stretched.sourceStart;
        }
        else
        {
            source = audioCache.getForPlayback (audioClip->getOriginalFile(), rate, speed > 0.0 ? speed : 1.0,
                                                audioClip->getIsReversed(), options.stretchInBackground);
            // the offset is source time; the decoded source already runs at the clip's speed
            c.sourceStart = toSamples (clip->getOffset() / (speed > 0.0 ? speed : 1.0), rate);
        }
        if (!source)
            continue;

        c.audio = source.whole.get();
        c.stream = source.stream.get();
        c.start = toSamples (clip->getStart(), rate);
        c.end = toSamples (clip->getEnd(), rate);
        c.gain = dbToGain (audioClip->getGainDB());
        auto length = c.end - c.start;
        c.fadeIn = juce::jlimit<juce::int64> (0, length, toSamples (audioClip->getFadeIn(), rate));
        c.fadeOut = juce::jlimit<juce::int64> (0, length, toSamples (audioClip->getFadeOut(), rate));
        if (c.end <= c.start)
            continue;
        holdSource (plan, std::move (source));
        clips.push_back (c);
        crossfades.push_back (audioClip->getAutoCrossfade());
    }
    applyAutoCrossfades (clips, crossfades);
    planned.clips.insert (planned.clips.end(), clips.begin(), clips.end());
}
/** The MIDI clips of the track as the engine behaviour's playback sequences, in timeline samples. */
void addMidiClips (AudioTrack& track, PlannedTrack& planned, const PlanOptions& options)
{
    auto rate = options.sampleRate;
    for (auto* clip : track.getClips())
    {
        auto* midiClip = dynamic_cast<MidiClip*> (clip);
        if (midiClip == nullptr || clip->isMuted() || (options.clipFilter && !options.clipFilter (*clip)))
            continue;
        auto sequence =
            midiClip->getSequence().exportToPlaybackMidiSequence (*midiClip, MidiList::TimeBase::seconds, false);
        sequence.updateMatchedPairs();

        std::vector<PlannedMidiEvent> events;
        std::vector<PlannedNote> notes;
        auto clipStart = toSamples (clip->getStart(), rate), clipEnd = toSamples (clip->getEnd(), rate);
        for (auto* e : sequence)
        {
            auto time = juce::jlimit (clipStart, clipEnd, toSamples (e->message.getTimeStamp(), rate));
            if (e->message.isNoteOn())
            {
                // an unmatched note-on ends with the clip
                auto end =
                    e->noteOffObject != nullptr ? toSamples (e->noteOffObject->message.getTimeStamp(), rate) : clipEnd;
                end = juce::jlimit (time, clipEnd, end);
                if (end <= time)
                {
                    // A note without length (an articulation's keyswitch) still reaches the
                    // instrument: its note-off one sample later, as offs sort before ons.
                    if (e->noteOffObject != nullptr && time < clipEnd)
                    {
                        events.push_back ({ time, e->message });
                        events.push_back ({ time + 1, juce::MidiMessage::noteOff (e->message.getChannel(),
                                                                                  e->message.getNoteNumber()) });
                    }
                    continue;
                }
                notes.push_back (
                    { time, end, e->message.getChannel(), e->message.getNoteNumber(), e->message.getVelocity() });
                events.push_back ({ time, e->message });
                events.push_back (
                    { end, juce::MidiMessage::noteOff (e->message.getChannel(), e->message.getNoteNumber()) });
            }
            else if (!e->message.isNoteOff() && time < clipEnd)
            {
                events.push_back ({ time, e->message });
            }
        }
        planned.midi.add (std::move (events), std::move (notes));
    }
}
int latencyOf (const Plugin* p) { return juce::jmax (0, p->getLatencySamples()); }

/** Sets how far ahead each track reads so that signals meet in time at the master, at
    every track they play into and at every aux bus, and which outputs wait. A track's
    read-ahead is the latency of its chain plus that of what follows its output, or, where a
    send needs more, what the send's bus needs plus the latency ahead of the send. Returns
    how far ahead of the play head each plug-in hears (for reading its automation). */
std::map<const Plugin*, juce::int64> compensateLatency (PlaybackPlan& plan)
{
    std::map<const Plugin*, juce::int64> offsets;
    auto setOffsets = [&] (const std::vector<PlannedPlugin>& chain, juce::int64 readAhead)
    {
        for (auto& p : chain)
        {
            offsets[&p.getPlugin()] = readAhead;
            readAhead -= latencyOf (&p.getPlugin());
        }
    };

    juce::int64 masterInput = 0;
    for (auto& p : plan.masterPlugins)
        masterInput += latencyOf (&p.getPlugin());
    plan.masterReadAhead = masterInput;
    setOffsets (plan.masterPlugins, masterInput);

    // what each side-chain source must line up with: the plug-ins listening to it
    std::map<int, std::vector<const Plugin*>> listeners;
    for (auto& t : plan.tracks)
        for (size_t k = 0; k < t.sidechains.size(); ++k)
            if (t.sidechains[k].sourceTrack >= 0)
                listeners[t.sidechains[k].sourceTrack].push_back (&t.plugins[k].getPlugin());

    // destinations, returns and side-chain listeners come after their sources: walk back
    std::map<int, juce::int64> busTimes;
    for (auto i = (int)plan.tracks.size(); --i >= 0;)
    {
        auto& t = plan.tracks[(size_t)i];
        juce::int64 after = 0;
        if (t.destination == PlannedTrack::Destination::master)
            after = masterInput;
        else if (t.destination == PlannedTrack::Destination::track)
            after = plan.tracks[(size_t)t.destinationTrack].readAhead;

        juce::int64 chain = 0, needed = 0;
        for (auto& planned : t.plugins)
        {
            auto* p = &planned.getPlugin();
            if (auto* send = dynamic_cast<AuxSendPlugin*> (p))
            {
                auto bus = send->getBusNumber();
                if (juce::isPositiveAndBelow (bus, (int)t.sendTargets.size()) && t.sendTargets[(size_t)bus] != nullptr)
                    if (auto it = busTimes.find (bus); it != busTimes.end())
                        needed = juce::jmax (needed, it->second + chain);
            }
            if (plan.racks != nullptr)
                needed = juce::jmax (needed, plan.racks->readAheadToFeed (*p, chain));
            chain += latencyOf (p);
        }
        for (auto* listener : listeners[i])
            needed = juce::jmax (needed, offsets[listener] + chain);
        t.readAhead = juce::jmax (needed, after + chain);
        t.outputDelay = (int)(t.readAhead - chain - after);
        t.delayLine.setSize (2, juce::jmax (1, t.outputDelay));
        t.delayLine.clear();
        setOffsets (t.plugins, t.readAhead);
        if (plan.racks != nullptr)
            plan.racks->noteReaders (t.plugins, offsets);

        for (auto& planned : t.plugins)
            if (auto* ret = dynamic_cast<AuxReturnPlugin*> (&planned.getPlugin()))
                busTimes[ret->getBusNumber()] = juce::jmax (busTimes[ret->getBusNumber()], offsets[ret]);
    }
    return offsets;
}
} // namespace

std::unique_ptr<PlaybackPlan> buildPlaybackPlan (Edit& edit, PluginCache& cache, ClipAudioCache& audioCache,
                                                 const PlanOptions& options)
{
    auto plan = std::make_unique<PlaybackPlan> (options.sampleRate, options.blockSize);
    plan->tempoMap = edit.getTempoSequence().getTempoMap();
    auto tracks = getAudioTracks (edit);
    auto dests = acyclicDestinations (tracks);
    Feeds feeds;
    for (auto& [from, to] : dests)
        feeds[from].push_back (to);

    // sends: an edge to every track returning the bus, unless it closes a loop (that send is muted)
    std::map<AudioTrack*, std::set<int>> sendBuses, returnBuses, blockedSends;
    int numBuses = 0;
    for (auto* t : tracks)
    {
        if (options.usePlugins)
        {
            sendBuses[t] = busesOf (*t, AuxSendPlugin::xmlTypeName);
            returnBuses[t] = busesOf (*t, AuxReturnPlugin::xmlTypeName);
        }
        for (auto b : sendBuses[t])
            numBuses = juce::jmax (numBuses, b + 1);
        for (auto b : returnBuses[t])
            numBuses = juce::jmax (numBuses, b + 1);
    }
    // the tracks returning each bus, in track order
    std::map<int, std::vector<AudioTrack*>> returnersOf;
    for (auto* t : tracks)
        for (auto b : returnBuses[t])
            returnersOf[b].push_back (t);
    for (auto* t : tracks)
        for (auto b : sendBuses[t])
            if (auto returners = returnersOf.find (b); returners != returnersOf.end())
                for (auto* r : returners->second)
                {
                    if (r == t || reaches (r, t, feeds))
                        blockedSends[t].insert (b);
                    else
                        feeds[t].push_back (r);
                }

    // a rack's feeding tracks play before the tracks that play its outputs
    if (options.usePlugins)
        for (auto& [feeder, reader] : findRackFeeds (tracks))
            if (!reaches (reader, feeder, feeds))
                feeds[feeder].push_back (reader);

    // side-chains: the source plays first; one that would close a loop is left out (silence)
    Feeds orderFeeds = feeds;
    std::map<EditItemID, AudioTrack*> sidechainSources;
    if (options.usePlugins)
        for (auto* t : tracks)
            for (auto& v : t->getPluginList().getPluginStates())
            {
                auto sourceID = EditItemID::fromVar (v[IDs::sidechainSourceID]);
                if (sourceID.isInvalid() || !(bool)v.getProperty (IDs::enabled, true))
                    continue;
                auto* source = findAudioTrackForID (edit, sourceID);
                auto plugin = cache.getPluginFor (v);
                if (source == nullptr || source == t || plugin == nullptr || !plugin->canSidechain() ||
                    reaches (t, source, orderFeeds))
                    continue;
                orderFeeds[source].push_back (t);
                sidechainSources[plugin->getItemID()] = source;
            }

    // A track stays audible under a solo when it is soloed, feeds a soloed track or is fed by one.
    juce::Array<AudioTrack*> soloed;
    for (auto* t : tracks)
        if (t->isSolo (true))
            soloed.add (t);

    auto isChosen = [&] (AudioTrack* t) { return !options.trackFilter || options.trackFilter (*t); };
    auto isSelected = [&] (AudioTrack* t)
    {
        if (isChosen (t))
            return true;
        // a destination of a selected track carries its sound
        for (auto* other : tracks)
            if (options.trackFilter (*other) && reaches (other, t, feeds))
                return true;
        return false;
    };

    // order: every track before its destination (depth-first on the accepted routes)
    std::vector<AudioTrack*> order;
    std::map<AudioTrack*, int> indexOf;
    // who plays into each track, in track order, so the walk costs the edges rather than tracks squared
    std::map<AudioTrack*, std::vector<AudioTrack*>> feedersOf;
    for (auto* source : tracks)
        if (auto it = orderFeeds.find (source); it != orderFeeds.end())
            for (auto* dest : it->second)
                if (auto& feeders = feedersOf[dest]; feeders.empty() || feeders.back() != source)
                    feeders.push_back (source);
    std::function<void (AudioTrack*)> visit = [&] (AudioTrack* t)
    {
        if (indexOf.count (t) > 0)
            return;
        indexOf[t] = -1; // visiting
        if (auto feeders = feedersOf.find (t); feeders != feedersOf.end())
            for (auto* source : feeders->second)
                visit (source);
        indexOf[t] = (int)order.size();
        order.push_back (t);
    };
    for (auto* t : tracks)
        visit (t);

    // a track that plays a rack chosen for a render is heard through that rack's outputs
    auto rackFeeds = options.usePlugins ? findRackFeeds (tracks) : std::vector<std::pair<AudioTrack*, AudioTrack*>>();
    auto feedsChosenRack = [&] (AudioTrack* t)
    {
        for (auto& [feeder, reader] : rackFeeds)
            if (feeder == t && isChosen (reader))
                return true;
        return false;
    };

    std::set<AudioTrack*> sidechainSourceTracks;
    for (auto& [pluginID, source] : sidechainSources)
        sidechainSourceTracks.insert (source);

    // frozen tracks play their freeze file; what plays into them is in it already
    std::set<AudioTrack*> frozenTracks, frozenAway;
    for (auto* t : tracks)
        t->updateFrozenPlugins(); // after a load or an undo the flags follow the tree
    for (auto* t : tracks)
        if (t->getItemID() != options.freezeTrack && t->isFrozen (FreezeType::individualFreeze) &&
            getFreezeFileForTrack (*t).existsAsFile())
        {
            frozenTracks.insert (t);
            for (auto* feeder : getTracksFeeding (*t))
                frozenAway.insert (feeder);
        }

    auto& deviceManager = edit.engine.getDeviceManager();
    std::unordered_set<const Plugin*> heldPlugins;
    if (options.bufferPool != nullptr)
        plan->tracks = options.bufferPool->takeTracks();
    plan->tracks.reserve (order.size());
    for (auto* t : order)
    {
        PlannedTrack planned;
        planned.trackID = t->getItemID();
        auto isFreezeSource = t->getItemID() == options.freezeTrack;
        if (frozenAway.count (t) > 0)
        {
            planned.audible = false;
            planned.destination = PlannedTrack::Destination::none;
            plan->tracks.push_back (std::move (planned));
            continue;
        }

        // a freeze holds the track's own sound; its mute and the solos decide later whether it is heard
        bool audible = isFreezeSource || (!t->isMuted (true) && isSelected (t));
        if (audible && !isFreezeSource && !soloed.isEmpty() && !soloed.contains (t))
        {
            bool related = false;
            for (auto* s : soloed)
                related = related || reaches (t, s, feeds) || reaches (s, t, feeds);
            audible = related;
        }
        planned.audible = audible;

        auto frozen = frozenTracks.count (t) > 0 && addFreezeFile (*t, planned, audioCache, *plan);
        // A track heard only as the destination of a chosen one carries its sound, not its own
        // clips; one not chosen plays its clips only when a side-chain listens to it (silently).
        auto playsClips = isChosen (t) || (!audible && sidechainSourceTracks.count (t) > 0) || feedsChosenRack (t);
        if (!frozen && playsClips)
        {
            addClips (*t, planned, audioCache, *plan, options);
            addMidiClips (*t, planned, options);
        }
        if (isFreezeSource)
            planned.plugins = buildChain (*t, cache, *plan, heldPlugins, options, 0, options.freezeChainLength);
        else if (frozen)
            planned.plugins = buildChain (*t, cache, *plan, heldPlugins, options, getFreezePointIndex (*t) + 1);
        else if (options.usePlugins)
            planned.plugins = buildChain (*t, cache, *plan, heldPlugins, options);
        if (!sidechainSources.empty())
            for (auto& p : planned.plugins)
            {
                PlannedSidechain sidechain;
                if (auto it = sidechainSources.find (p.getPlugin().getItemID()); it != sidechainSources.end())
                {
                    sidechain.sourceTrack = indexOf[it->second];
                    for (auto& wire : p.getPlugin().getWires())
                        sidechain.wires.push_back (wire);
                    plan->tracks[(size_t)sidechain.sourceTrack].feedsSidechain = true;
                }
                planned.sidechains.push_back (std::move (sidechain));
            }

        if (isFreezeSource)
        {
            planned.destination = PlannedTrack::Destination::master;
        }
        else if (auto it = dests.find (t); it != dests.end())
        {
            planned.destination = PlannedTrack::Destination::track;
            planned.destinationTrack = indexOf[it->second];
        }
        else if (t->getOutput().getDestinationTrack() != nullptr)
        {
            // the route that would close a loop: that input hears nothing, the track plays to the master
            planned.destination = PlannedTrack::Destination::master;
        }
        else if (!t->getOutput().usesDefaultAudioOut())
        {
            auto* device = dynamic_cast<WaveOutputDevice*> (getOutputDevice (t->getOutput(), false));
            if (device != nullptr && device != deviceManager.getDefaultWaveOutDevice())
            {
                planned.destination = PlannedTrack::Destination::deviceChannels;
                auto& channels = device->getChannels();
                planned.deviceChannels[0] = channels.empty() ? -1 : channels[0];
                planned.deviceChannels[1] = channels.size() > 1 ? channels[1] : planned.deviceChannels[0];
            }
            else if (device == nullptr && getOutputDevice (t->getOutput(), false) != nullptr)
            {
                planned.destination = PlannedTrack::Destination::none; // a MIDI output carries no audio
                if (options.useLiveInputs) // live playback only: a render sends nothing out
                    planned.midiOutput = dynamic_cast<MidiOutputDevice*> (getOutputDevice (t->getOutput(), false));
            }
        }
        plan->tracks.push_back (std::move (planned));
    }

    if (options.useMasterPlugins)
        if (auto* master = edit.getMasterTrack())
            plan->masterPlugins = buildChain (*master, cache, *plan, heldPlugins, options);

    if (options.useClick)
        plan->click.build (edit, options.sampleRate);
    plan->auxBuses.resize ((size_t)numBuses);
    plan->allocateBuffers (options.bufferPool);
    // Nothing plays the edit meanwhile: its plug-ins render offline from their prepared state.
    if (options.renderOffline)
        for (auto* plugin : plan->heldPlugins)
            plugin->setRenderingOffline (true);
    if (options.usePlugins)
        plan->racks = buildRackPlan (edit, cache, *plan);

    // a silenced track feeds no bus; a send that would close a loop feeds nothing
    for (size_t i = 0; i < order.size(); ++i)
    {
        auto& planned = plan->tracks[i];
        if (numBuses == 0 || sendBuses[order[i]].empty())
            continue;
        planned.sendTargets.assign ((size_t)numBuses, nullptr);
        for (auto b : sendBuses[order[i]])
            if (planned.audible && blockedSends[order[i]].count (b) == 0)
                planned.sendTargets[(size_t)b] = &plan->auxBuses[(size_t)b];
    }

    if (options.useLiveInputs)
    {
        std::vector<EditItemID> trackOrder;
        for (auto& t : plan->tracks)
            trackOrder.push_back (t.trackID);
        planTrackInputs (edit, trackOrder, plan->trackInputs, plan->liveSources, plan->liveMidiBlocks);
    }

    auto offsets = compensateLatency (*plan);
    plan->readAutomation = &edit.getAutomationRecordManager().getReadingFlag();
    for (auto* plugin : plan->heldPlugins)
        for (auto* param : plugin->getAutomatableParameters())
            plan->automation.push_back ({ param, param->getCurve().getPoints(), offsets[plugin] });
    plan->takeScheduleBuffers (options.bufferPool);
    plan->prepareSchedule();
    return plan;
}
} // namespace nq::te
