#pragma once

#include "nq/te/model/RackInstance.h"
#include "nq/te/playback/PlannedPlugin.h"
#include "nq/te/playback/RackRenderer.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace nq::te
{
class AudioTrack;
class PlaybackPlan;

/** The racks one playback plan runs and what each of its rack instances does in it.
    Built with the plan on the message thread and freed with it. */
class RackPlan
{
public:
    /** Audio thread, before the plan's tracks run. */
    void beginBlock() noexcept;
    /** Audio thread, after the tracks ran: runs the racks no instance played. */
    void endBlock (int numSamples) noexcept;
    void reset() noexcept;

    /** Latency compensation, walking the tracks from the last: how far ahead a track must read
        so that the MIDI and audio its instance at chain latency `chainBefore` feeds meet the
        rack in time (0 when `plugin` feeds no rack read later in the plan). */
    juce::int64 readAheadToFeed (const Plugin& plugin, juce::int64 chainBefore) const;
    /** Notes how far ahead the instances of this chain that play a rack hear. */
    void noteReaders (const std::vector<PlannedPlugin>& chain, const std::map<const Plugin*, juce::int64>& offsets);

    std::vector<std::unique_ptr<RackRenderer>> racks;
    std::vector<std::unique_ptr<PlannedRackBinding>> bindings;

private:
    std::map<EditItemID, juce::int64> readerTimes;
};

/** The rack instances of the tracks that feed a rack (they play none of its outputs) paired
    with the tracks of instances of the same rack that play its outputs: the first must run
    before the second. */
std::vector<std::pair<AudioTrack*, AudioTrack*>> findRackFeeds (const juce::Array<AudioTrack*>&);

/** Compiles the racks the plan's track and master chains use (null when they use none) and
    binds the chains' rack instances to them. Call once the chains are in place. */
std::unique_ptr<RackPlan> buildRackPlan (Edit&, PluginCache&, PlaybackPlan&);
} // namespace nq::te
