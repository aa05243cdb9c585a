/*
 * Lends audio buffers, MIDI buffers and track lists to a plan being built and takes them back for
 * the next one. The take calls count what the plan uses, and planBuilt, called after them, tops
 * the pool up from those counts and clears them.
 */
#include "nq/te/playback/PlanBufferPool.h"

#include "nq/te/playback/PlaybackPlan.h"

namespace nq::te
{
namespace
{
constexpr int setsKept = 3;

juce::MidiBuffer makeMidi (int bytes)
{
    juce::MidiBuffer buffer;
    buffer.ensureSize ((size_t)bytes);
    // written once, so that the audio thread's first events do not wait for fresh pages
    buffer.data.insertMultiple (0, 0, bytes);
    buffer.clear();
    return buffer;
}
} // namespace

// Defined here, where PlannedTrack is complete; the header only declares it, and destroying the
// track lists needs the full type.
PlanBufferPool::PlanBufferPool() = default;
PlanBufferPool::~PlanBufferPool() = default;

juce::AudioBuffer<float> PlanBufferPool::takeAudio (int numSamples)
{
    juce::AudioBuffer<float> buffer;
    if (!audio.empty())
    {
        buffer = std::move (audio.back());
        audio.pop_back();
    }
    else
    {
        ++audioMade;
    }
    ++audioTaken;
    audioSamples = numSamples;
    // The last argument keeps the existing memory when it is already large enough.
    buffer.setSize (2, numSamples, false, false, true);
    buffer.clear();
    return buffer;
}

juce::MidiBuffer PlanBufferPool::takeMidi (int bytes)
{
    juce::MidiBuffer buffer;
    if (!midi.empty())
    {
        buffer = std::move (midi.back());
        midi.pop_back();
    }
    else
    {
        buffer = makeMidi (bytes);
        ++midiMade;
    }
    ++midiTaken;
    midiBytes = bytes;
    buffer.clear();
    buffer.ensureSize ((size_t)bytes);
    return buffer;
}

void PlanBufferPool::giveBack (juce::AudioBuffer<float>&& buffer) { audio.push_back (std::move (buffer)); }

void PlanBufferPool::giveBack (juce::MidiBuffer&& buffer) { midi.push_back (std::move (buffer)); }

std::vector<PlannedTrack> PlanBufferPool::takeTracks()
{
    std::vector<PlannedTrack> list;
    if (!trackLists.empty())
    {
        list = std::move (trackLists.back());
        trackLists.pop_back();
        list.clear();
    }
    else
    {
        ++trackListsMade;
    }
    return list;
}

void PlanBufferPool::giveBack (std::vector<PlannedTrack>&& list)
{
    list.clear();
    trackLists.push_back (std::move (list));
}

void PlanBufferPool::planBuilt (size_t numTracks)
{
    mostTracks = juce::jmax (mostTracks, numTracks);
    // the track lists: one made for each set, each with room for the tracks, written once
    for (; trackListsMade < setsKept; ++trackListsMade)
        trackLists.emplace_back();
    // Clearing a vector keeps its capacity. Lists still held by a plan are not in the pool and so
    // are not grown here.
    for (auto& list : trackLists)
        if (list.capacity() < mostTracks)
        {
            list.resize (mostTracks);
            list.clear();
        }

    // Room for every set up front, so giving buffers back does not normally grow the vector.
    audio.reserve ((size_t)(setsKept * audioTaken));
    midi.reserve ((size_t)(setsKept * midiTaken));
    // If a first plan took 4 buffers, 4 were made and the goal is 12, so 8 spares follow; a later
    // plan taking 4 adds none.
    for (; audioMade < setsKept * audioTaken; ++audioMade)
    {
        juce::AudioBuffer<float> buffer (2, audioSamples);
        buffer.clear(); // written once, so its pages are in place
        audio.push_back (std::move (buffer));
    }
    for (; midiMade < setsKept * midiTaken; ++midiMade)
        midi.push_back (makeMidi (midiBytes));
    audioTaken = midiTaken = 0;
}
} // namespace nq::te
