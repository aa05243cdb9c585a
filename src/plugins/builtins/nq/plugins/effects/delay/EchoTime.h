#pragma once

#include "nq/plugins/InternalPlugin.h"

#include <atomic>

namespace nq::plugins
{

/**
    The time of an echo that runs free in milliseconds or on a note value of the host tempo: its "sync", "time" and
    "note" parameters and the time the last block used. The note lengths are the Delay's note-value table.
*/
class EchoTime
{
public:
    /** Caches the plug-in's "sync", "time" and "note" values; its layout must have all three. */
    explicit EchoTime (const InternalPlugin& plugin);

    /** The delay time at a tempo, from the current parameters; any thread. */
    float computeDelaySeconds (double bpm) const noexcept;
    /** The time the last block used, or the time at 120 BPM before the first block; message thread. */
    float getDelaySeconds() const noexcept;
    /** The time the last block used; 0 before the first block. Any thread. */
    float lastBlockSeconds() const noexcept { return lastDelaySeconds.load(); }

    /** Audio thread: this block's time at the host's tempo (120 BPM when it has none), kept for the panel and the tail.
        */
    float startBlock (juce::AudioProcessor& processor);

private:
    std::atomic<float>* sync;
    std::atomic<float>* time;
    std::atomic<float>* note;
    std::atomic<float> lastDelaySeconds { 0.0f }; // audio thread writes, the panel and the host's tail query read
};

} // namespace nq::plugins
