/*
 * Keeps the chunks of streamed sources around each player's play head and loop start in memory,
 * loaded by a background thread, and frees the rest. A round in fillNow finds what is wanted,
 * loads it nearest first, looks again, unloads what nobody needs and frees a chunk's memory only
 * when no block can still be reading it. Players register as clients and publish position, loop
 * and block epoch as atomics. clientsLock guards the client list, the known sources and the
 * clients' regions; passLock keeps unloading apart from a player placing its play head. Where both
 * are needed, passLock is taken first.
 */
#include "nq/te/playback/ClipReadAhead.h"

#include "nq/te/playback/PlaybackPlan.h"

#include <algorithm>

namespace nq::te
{
namespace
{
constexpr juce::int64 chunkFrames = StreamedClipSource::chunkFrames;

/** Calls f (chunk index) for each chunk of the region's source heard while the play head is in [from, to). */
template <typename Function>
void forChunksOf (const StreamRegion& r, juce::int64 from, juce::int64 to, Function&& f)
{
    // Positions become timeline samples by adding the shift, then source samples. With shift 0,
    // start 5000, end 9000 and sourceStart 200, the range 4500 to 6500 is cut to 5000 to 6500 and
    // reads source samples 200 to 1700. If chunks held 1000 frames, f would get 0 and 1.
    auto lo = juce::jmax (from + r.shift, r.start);
    auto hi = juce::jmin (to + r.shift, r.end);
    if (lo >= hi)
        return;
    auto s0 = juce::jmax<juce::int64> (0, r.sourceStart + (lo - r.start));
    auto s1 = juce::jmin (r.source->getLength(), r.sourceStart + (hi - r.start));
    if (s0 >= s1)
        return;
    for (auto i = s0 / chunkFrames; i <= (s1 - 1) / chunkFrames; ++i)
        f ((int)i);
}
} // namespace

std::vector<StreamRegion> collectStreamRegions (const PlaybackPlan& plan)
{
    std::vector<StreamRegion> regions;
    for (auto& t : plan.tracks)
        for (auto& c : t.clips)
            if (c.stream != nullptr)
                regions.push_back ({ c.stream->shared_from_this(), c.start, c.end, c.sourceStart, t.readAhead });
    return regions;
}

//==============================================================================
ClipReadAhead::ClipReadAhead() : juce::Thread ("Clip read-ahead") {}

ClipReadAhead::~ClipReadAhead()
{
    // The thread has to end before everything retired is freed, whatever the epochs say. Players
    // must be gone by then too, as their destructor calls remove on this object.
    stopThread (10000);
    std::lock_guard pass (passLock);
    freeRetired (true);
}

void ClipReadAhead::add (Client* c)
{
    {
        std::lock_guard lock (clientsLock);
        clients.push_back (c);
    }
    if (!isThreadRunning())
        startThread();
    notify();
}

void ClipReadAhead::remove (Client* c)
{
    {
        std::lock_guard lock (clientsLock);
        clients.erase (std::remove (clients.begin(), clients.end(), c), clients.end());
    }
    notify(); // one more round lets go of what it played
}

void ClipReadAhead::run()
{
    while (!threadShouldExit())
    {
        try
        {
            if (backgroundLoading.load())
                fillNow();
        }
        catch (const std::exception&)
        {
            // out of memory: what is missing plays silent and is counted; try again later
        }
        bool anyPlayer;
        {
            std::lock_guard lock (clientsLock);
            anyPlayer = !clients.empty();
        }
        // Without players it sleeps until add, remove or a client notifies it; with players it
        // makes a round at least every 20 ms or so.
        wait (anyPlayer ? 20 : -1); // a new player wakes it
    }
}

std::vector<ClipReadAhead::Wanted> ClipReadAhead::findWanted()
{
    std::vector<Wanted> wanted;
    // The reference points into a vector that may grow at the next call, so use it before asking
    // for another source.
    auto wantedFor = [&wanted] (const std::shared_ptr<StreamedClipSource>& s) -> Wanted&
    {
        for (auto& w : wanted)
            if (w.source == s)
                return w;
        auto n = (size_t)s->getNumChunks();
        wanted.push_back ({ s, std::vector<char> (n, 0), std::vector<char> (n, 0), {} });
        return wanted.back();
    };

    {
        std::lock_guard lock (clientsLock);
        std::erase_if (known, [] (auto& k) { return k.expired(); });
        // Sources no player follows any more are listed too. With nothing marked as kept, fillNow
        // then unloads all their chunks.
        for (auto& k : known)
            if (auto s = k.lock())
                wantedFor (s);
        for (auto* c : clients)
        {
            auto behind = (juce::int64) (secondsBehind * c->sampleRate.load());
            auto ahead = (juce::int64) (secondsAhead * c->sampleRate.load());
            juce::int64 starts[2] = { c->position.load(), c->loopStart.load() };
            // While looping, the stretch after the loop start is wanted as well as the one after
            // the play head, so the jump back finds its chunks loaded.
            auto loops = c->loopEnd.load() > starts[1];
            for (auto& r : c->liveRegions())
            {
                auto& w = wantedFor (r.source);
                if (std::none_of (known.begin(), known.end(), [&r] (auto& k) { return k.lock() == r.source; }))
                    known.push_back (r.source);
                for (int k = 0; k < (loops ? 2 : 1); ++k)
                {
                    auto first = -1;
                    forChunksOf (r, starts[k], starts[k] + ahead,
                                 [&w, &first] (int i)
                                 {
                                     first = first < 0 ? i : first;
                                     // The second number is the distance in chunks from the first
                                     // one this region needs in this range: chunks 4, 5 and 6 get
                                     // 0, 1 and 2. The queued flag stops two regions or players
                                     // from loading one chunk twice.
                                     if (w.queued[(size_t)i] == 0)
                                         w.load.push_back ({ i, i - first });
                                     w.queued[(size_t)i] = 1;
                                     w.keep[(size_t)i] = 1;
                                 });
                    // a chunk either side stays, so a play head on a border does not make it churn
                    forChunksOf (r, starts[k] - behind - chunkFrames, starts[k] + ahead + chunkFrames,
                                 [&w] (int i) { w.keep[(size_t)i] = 1; });
                }
            }
        }
    }

    return wanted;
}

void ClipReadAhead::fillNow()
{
    // loading takes the longest and runs outside the round's lock, so that a player placing its
    // play head does not wait for it; the chunks the players reach first go first, whichever
    // source they belong to
    auto wanted = findWanted();
    // Holds plain source pointers, which stay valid only while wanted owns the sources. Once
    // wanted is replaced below, this list must not be used again.
    std::vector<std::pair<int, std::pair<StreamedClipSource*, int>>> loads;
    for (auto& w : wanted)
        for (auto& [index, distance] : w.load)
            loads.push_back ({ distance, { w.source.get(), index } });
    std::stable_sort (loads.begin(), loads.end(), [] (auto& a, auto& b) { return a.first < b.first; });
    // Another thread may call fillNow directly; the thread's exit flag cuts the loading short only
    // when it is the thread itself.
    auto onOwnThread = juce::Thread::getCurrentThread() == this;
    for (auto& load : loads)
        if (!(onOwnThread && threadShouldExit()))
            load.second.first->load (load.second.second);

    // what goes is decided from where the players are now, under the lock they place their play heads with
    std::lock_guard pass (passLock);
    wanted = findWanted();
    std::vector<float*> taken;
    for (auto& w : wanted)
        for (int i = 0; i < w.source->getNumChunks(); ++i)
            if (w.keep[(size_t)i] == 0 && w.source->isLoaded (i))
                if (auto* chunk = w.source->unload (i))
                    taken.push_back (chunk);
    if (!taken.empty())
    {
        // what each player's blocks count now: a chunk goes once every block then running has ended
        std::vector<std::pair<const Client*, juce::uint64>> epochs;
        {
            std::lock_guard lock (clientsLock);
            for (auto* c : clients)
                epochs.emplace_back (c, c->epoch.load());
        }
        for (auto* chunk : taken)
            retired.push_back ({ chunk, epochs });
    }
    freeRetired (false);
}

void ClipReadAhead::freeRetired (bool all)
{
    std::lock_guard lock (clientsLock);
    std::erase_if (retired,
                   [this, all] (const Retired& r)
                   {
                       auto safe = all || std::all_of (r.epochs.begin(), r.epochs.end(),
                                                       [this] (auto& e)
                                                       {
                                                           auto registered = std::find (clients.begin(), clients.end(),
                                                                                        e.first) != clients.end();
                                                           // An odd epoch means a block was running when it was
                                                           // noted. Noted at 7, the chunk waits until the
                                                           // client shows another number; noted at 8, it
                                                           // needn't wait for that client. The registered test
                                                           // has to come first, as a removed client's pointer
                                                           // may no longer be followed.
                                                           return !registered || e.second % 2 == 0 ||
                                                                  e.first->epoch.load() != e.second;
                                                       });
                       if (safe)
                           StreamedClipSource::freeChunk (r.chunk);
                       return safe;
                   });
}

int ClipReadAhead::getNumResidentChunks() const
{
    std::lock_guard lock (clientsLock);
    int total = 0;
    for (auto& k : known)
        if (auto s = k.lock())
            total += s->getNumResident();
    return total;
}

// Adds up the sources still alive, so the total can fall when a source goes.
juce::uint64 ClipReadAhead::getNumMissedChunks() const
{
    std::lock_guard lock (clientsLock);
    juce::uint64 total = 0;
    for (auto& k : known)
        if (auto s = k.lock())
            total += s->getNumMissing();
    return total;
}

//==============================================================================
ClipReadAhead::Client::Client (ClipReadAhead& o, double rate) : owner (o), sampleRate (rate) { owner.add (this); }

ClipReadAhead::Client::~Client() { owner.remove (this); }

// Call it with clientsLock held, as setRegions changes both lists under it. Clients keep weak
// references, so following a source doesn't keep it alive; one already gone is left out.
std::vector<StreamRegion> ClipReadAhead::Client::liveRegions() const
{
    std::vector<StreamRegion> live;
    for (auto* set : { &regions, &previousRegions })
        for (auto& r : *set)
            if (auto s = r.source.lock())
                live.push_back ({ std::move (s), r.start, r.end, r.sourceStart, r.shift });
    return live;
}

void ClipReadAhead::Client::setRegions (std::vector<StreamRegion> newRegions)
{
    std::vector<Followed> followed;
    for (auto& r : newRegions)
        followed.push_back ({ r.source, r.start, r.end, r.sourceStart, r.shift });
    {
        std::lock_guard lock (owner.clientsLock);
        // The set before this one is still followed until the next call, so chunks the old plan
        // may still be playing aren't unloaded during the change.
        previousRegions = std::exchange (regions, std::move (followed));
    }
    owner.notify();
}

// Loads on the calling thread; both callers hold passLock, so no round unloads these chunks in
// between. Sources are entered in known first, since a round can only unload what it finds there
// or in a client's regions.
void ClipReadAhead::Client::loadRange (juce::int64 from, juce::int64 to)
{
    std::vector<StreamRegion> all;
    {
        std::lock_guard lock (owner.clientsLock);
        all = liveRegions();
        for (auto& r : all)
            if (std::none_of (owner.known.begin(), owner.known.end(), [&r] (auto& k) { return k.lock() == r.source; }))
                owner.known.push_back (r.source);
    }
    for (auto& r : all)
        forChunksOf (r, from, to, [&r] (int i) { r.source->load (i); });
}

// Returns with the block's chunks loaded, as far as they can be. An exception while loading
// reaches the caller here, unlike in prime.
void ClipReadAhead::Client::prepareBlock (juce::int64 playhead, int numSamples)
{
    // under the round's lock: no round that saw the old position can take these chunks out again
    std::lock_guard pass (owner.passLock);
    position.store (playhead);
    loadRange (playhead, playhead + numSamples);
}

void ClipReadAhead::Client::prime (juce::int64 playhead) noexcept
{
    try
    {
        std::lock_guard pass (owner.passLock);
        position.store (playhead);
        // Loads just the first quarter of a second, 12000 samples at 48000 Hz, to keep the wait
        // short; the notify below has the thread fetch the rest.
        loadRange (playhead, playhead + (juce::int64) (0.25 * sampleRate.load()));
    }
    catch (const std::exception&)
    {
        // what could not be loaded plays silent and is counted
    }
    owner.notify();
}
} // namespace nq::te
