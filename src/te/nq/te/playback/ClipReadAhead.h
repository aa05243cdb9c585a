#pragma once

#include "nq/te/playback/StreamedClipSource.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace nq::te
{
class PlaybackPlan;

/** Where a plan plays a streamed source: timeline samples [start, end) hear source sample
    sourceStart + (t - start), read `shift` samples ahead of the play head (latency compensation). */
struct StreamRegion
{
    std::shared_ptr<StreamedClipSource> source;
    juce::int64 start = 0, end = 0, sourceStart = 0, shift = 0;
};

/** The streamed clips of a plan, as the read-ahead thread follows them. */
std::vector<StreamRegion> collectStreamRegions (const PlaybackPlan&);

/** The engine's disk read-ahead: one thread keeps the chunks of every streamed source filled from
    a little behind to a few seconds ahead of where each player (a playback context, a render)
    reads, and at its loop start, and frees the chunks far from all of them. A chunk taken out is
    freed only once no block of any player can still hold it: each player counts its blocks. */
class ClipReadAhead : private juce::Thread
{
public:
    ClipReadAhead();
    ~ClipReadAhead() override;

    /** Samples kept before and after a player's position. */
    static constexpr double secondsBehind = 0.5, secondsAhead = 4.0;

    /** One player of streamed sources. */
    class Client
    {
    public:
        Client (ClipReadAhead&, double sampleRate);
        ~Client();

        /** Message thread: the streamed clips of the plan about to play. Those of the plan before
            stay followed until the next call while that plan lives (the audio thread may still
            play it); a source no plan holds any more is not kept alive by being followed. */
        void setRegions (std::vector<StreamRegion>);

        /** Message thread: the rate of the timeline samples (sizes the windows kept). */
        void setSampleRate (double rate) noexcept { sampleRate.store (rate); }
        /** Any thread: where the play head is; and the loop's start and end (no loop: end <= start). */
        void setPosition (juce::int64 playhead) noexcept { position.store (playhead); }
        void setLoop (juce::int64 start, juce::int64 end) noexcept
        {
            loopStart.store (start);
            loopEnd.store (end);
        }

        /** The thread running a block brackets it with these (no allocation, no lock). */
        void beginBlock() noexcept { epoch.fetch_add (1); }
        void endBlock() noexcept { epoch.fetch_add (1); }
        struct BlockScope
        {
            explicit BlockScope (Client& c) noexcept : client (c) { client.beginBlock(); }
            ~BlockScope() { client.endBlock(); }
            Client& client;
        };

        /** Offline: moves the position there and loads, on the calling thread, every chunk the
            block of `numSamples` from `playhead` reads; the block then hears all of them. */
        void prepareBlock (juce::int64 playhead, int numSamples);
        /** Real time, when the play head is placed or starts: loads the chunks heard first and
            wakes the read-ahead thread for the rest. */
        void prime (juce::int64 playhead) noexcept;

    private:
        friend class ClipReadAhead;
        ClipReadAhead& owner;
        std::atomic<double> sampleRate;
        /** Followed only while a plan holds the source: the plans own them. */
        struct Followed
        {
            std::weak_ptr<StreamedClipSource> source;
            juce::int64 start, end, sourceStart, shift;
        };
        std::vector<Followed> regions, previousRegions; // guarded by owner.clientsLock
        /** The regions whose source still lives; call with owner.clientsLock held. */
        std::vector<StreamRegion> liveRegions() const;
        std::atomic<juce::int64> position { 0 }, loopStart { 0 }, loopEnd { 0 };
        std::atomic<juce::uint64> epoch { 0 };

        void loadRange (juce::int64 from, juce::int64 to);
    };

    /** Runs one round of loading and freeing on the calling thread (the thread does it by itself). */
    void fillNow();
    /** Off, the thread rests and only the players' own calls and fillNow load (a test drives it). */
    void setBackgroundLoading (bool shouldLoad) noexcept { backgroundLoading.store (shouldLoad); }
    /** Chunks held in memory and chunks missed by the audio thread, over every source followed. */
    int getNumResidentChunks() const;
    juce::uint64 getNumMissedChunks() const;

private:
    mutable std::mutex clientsLock;
    std::vector<Client*> clients;
    std::vector<std::weak_ptr<StreamedClipSource>> known; // guarded by clientsLock
    std::mutex passLock; // taking chunks out, and players placing their play heads
    std::atomic<bool> backgroundLoading { true };
    struct Retired
    {
        float* chunk;
        std::vector<std::pair<const Client*, juce::uint64>> epochs;
    };
    std::vector<Retired> retired; // guarded by passLock
    struct Wanted
    {
        std::shared_ptr<StreamedClipSource> source;
        std::vector<char> keep, queued; // per chunk: near a player; in `load`
        std::vector<std::pair<int, int>> load; // chunks to fill, each with its distance in chunks from a play head
    };
    std::vector<Wanted> findWanted();

    void run() override;
    void freeRetired (bool all);
    void add (Client*);
    void remove (Client*);
};
} // namespace nq::te
