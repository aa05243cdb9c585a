/*
 * Moves one shared playhead through two stereo tracks held in memory, mixing what plays into the
 * buffer and copying the incoming signal into the armed track. The control methods leave their
 * requests in atomic fields, and `process` picks them up at the start of a block, then stores
 * position, lengths and levels back for the getters. `prepare` has to come first, since it sets
 * the capacity that bounds the sample indices. Track memory is reserved in `record`, never in
 * `process`.
 */
#include "nq/ampsim/recorder/TapeRecorder.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
TapeRecorder::TapeRecorder() = default;

void TapeRecorder::prepare (double newSampleRate)
{
    const double rate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    // The rate field starts at 48000, so the capacity test is what lets a first call at 48000
    // through. Later calls at the same rate keep the takes.
    if (std::abs (rate - sampleRate) <= 0.5 && capacity > 0)
        return;

    state.store (stopped);
    recordTrack.store (-1);
    position.store (0);
    for (auto& track : tracks)
    {
        // The flag and the length go first, so that nothing counts on samples about to be freed.
        // Swapping with an empty vector gives the memory back, which `clear` would not.
        track.allocated.store (false);
        track.length.store (0);
        std::vector<float>().swap (track.left);
        std::vector<float>().swap (track.right);
    }
    sampleRate = rate;
    // At 48000 this is 8,640,000 samples per channel, about 69 MB for a stereo track.
    capacity = static_cast<std::int32_t> (rate * maximumSeconds);
    clampLoopRegion();
}

// The region is kept in samples, so a lower rate can push it out. A region of 8,000,000 to
// 8,600,000 set at 48000 meets a capacity of 7,938,000 at 44100: both ends clamp to that value,
// nothing is left between them, and the region is dropped.
void TapeRecorder::clampLoopRegion() noexcept
{
    const auto end = std::min (loopEnd.load(), capacity);
    const auto start = std::min (loopStart.load(), capacity);
    if (end > start)
    {
        loopStart.store (start);
        loopEnd.store (end);
    }
    else
    {
        loopEnd.store (0);
        loopStart.store (0);
    }
}

void TapeRecorder::record (int track, int countInSamples)
{
    if (capacity < 1 || !isTrack (track))
        return;

    auto& t = tracks[(size_t)track];
    if (!t.allocated.load())
    {
        // The audio thread neither plays nor records an unallocated track, so sizing it here is safe.
        stop();
        t.left.assign ((size_t)capacity, 0.0f);
        t.right.assign ((size_t)capacity, 0.0f);
        // Set only once both vectors have their full size, because `process` takes this flag as
        // leave to index them. Later takes reuse the same memory.
        t.allocated.store (true);
    }
    // The state is stored last: a stopped `process` returns before it looks at the other fields,
    // so from a stop it finds the whole request in place.
    recordTrack.store (track);
    clearPending.store (true);
    jumpPending.store (true);
    countIn.store (std::max (countInSamples, 0));
    state.store (countInSamples > 0 ? countingIn : recording);
}

void TapeRecorder::play()
{
    // Disarmed before the state changes, so a block that starts in between still sees a recording
    // state but finds no target and writes nothing.
    recordTrack.store (-1);
    const auto previous = state.load();
    if (previous == recording || previous == countingIn)
        jumpPending.store (true);
    state.store (playing);
}

void TapeRecorder::stop()
{
    state.store (stopped);
    recordTrack.store (-1);
}

void TapeRecorder::rewind()
{
    // While the transport runs, `process` stores its own position at the end of each block and
    // would overwrite one set here, hence the request. When stopped it never gets that far, so the
    // position is also set directly for the getters.
    jumpPending.store (true);
    if (state.load() == stopped)
    {
        const bool looping = loopEnabled.load() && loopEnd.load() > loopStart.load();
        position.store (looping ? loopStart.load() : 0);
    }
}

void TapeRecorder::setLoopRegion (int startSample, int endSample)
{
    // With the end at 0 first, a block that reads the new start finds either no region or the new
    // end, not the old one. A call with 500 and 200 leaves start 500 and end 0, which counts as no
    // region.
    loopEnd.store (0);
    const auto start = std::clamp (startSample, 0, capacity);
    loopStart.store (start);
    const auto end = std::clamp (endSample, 0, capacity);
    loopEnd.store (end > start ? end : 0);
}

bool TapeRecorder::clearTrack (int track)
{
    if (!isTrack (track) || state.load() != stopped)
        return false;
    // Length 0 is enough to silence the track, because playback skips a track that ends at or
    // before the playhead.
    tracks[(size_t)track].length.store (0);
    return true;
}

void TapeRecorder::setTrackGain (int track, float gain)
{
    // Finiteness is tested first because a NaN passes through `std::clamp` unchanged. An infinite
    // gain becomes 0, not 1.5.
    if (isTrack (track))
        tracks[(size_t)track].gain.store (std::clamp (std::isfinite (gain) ? gain : 0.0f, 0.0f, 1.5f));
}

void TapeRecorder::setTrackMuted (int track, bool muted)
{
    if (isTrack (track))
        tracks[(size_t)track].muted.store (muted);
}

double TapeRecorder::getLengthSeconds (int track) const noexcept { return getLengthSamples (track) / sampleRate; }

int TapeRecorder::getLengthSamples (int track) const noexcept
{
    return isTrack (track) ? tracks[(size_t)track].length.load() : 0;
}

float TapeRecorder::getLevel (int track) const noexcept
{
    return isTrack (track) ? tracks[(size_t)track].level.load() : 0.0f;
}

float TapeRecorder::getTrackGain (int track) const noexcept
{
    return isTrack (track) ? tracks[(size_t)track].gain.load() : 0.0f;
}

bool TapeRecorder::isTrackMuted (int track) const noexcept
{
    return isTrack (track) && tracks[(size_t)track].muted.load();
}

std::vector<float> TapeRecorder::getOverview (int track, int columns) const
{
    const int count = std::max (columns, 1);
    std::vector<float> peaks ((size_t)count, 0.0f);
    if (!isTrack (track) || !tracks[(size_t)track].allocated.load())
        return peaks;

    const auto& t = tracks[(size_t)track];
    const int length = std::min (t.length.load(), capacity);
    // Each column looks at about 64 evenly spaced samples, so drawing stays cheap but a short peak
    // between them can be missed. With 900 columns at 48000, a column spans 9600 samples and the
    // stride is 150.
    const int columnSize = std::max (capacity / count, 1);
    const int stride = std::max (columnSize / 64, 1);
    for (int c = 0; c < count; ++c)
    {
        const auto begin = static_cast<std::int64_t> (c) * columnSize;
        const auto end = std::min<std::int64_t> (begin + columnSize, length);
        float peak = 0.0f;
        for (auto i = begin; i < end; i += stride)
            peak = std::max ({ peak, std::abs (t.left[(size_t)i]), std::abs (t.right[(size_t)i]) });
        peaks[(size_t)c] = peak;
    }
    return peaks;
}

void TapeRecorder::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    auto currentState = state.load();
    // The signal passes untouched, and the meters fall by a tenth per block: 0.5 is down to about
    // 0.17 after ten blocks.
    if (currentState == stopped)
    {
        for (auto& track : tracks)
            track.level.store (track.level.load() * 0.9f);
        return;
    }

    int startIndex = 0;
    if (currentState == countingIn)
    {
        const auto remaining = countIn.load();
        // A count-in of 700 with blocks of 512 leaves 188 after the first block, so the take
        // starts at sample 188 of the second. Tracks are not played during the count-in blocks.
        if (remaining > n)
        {
            countIn.store (remaining - n);
            return;
        }
        startIndex = std::max (remaining, 0);
        countIn.store (0);
        currentState = recording;
        state.store (recording);
    }

    // The region is held within the capacity here too, so a take never writes past a track's end.
    const auto regionStart = std::min (loopStart.load(), capacity);
    const auto regionEnd = std::min (loopEnd.load(), capacity);
    const bool looping = loopEnabled.load() && regionEnd > regionStart;
    int pos = position.load();
    if (jumpPending.exchange (false))
        pos = looping ? regionStart : 0;

    int target = -1;
    if (currentState == recording)
    {
        target = recordTrack.load();
        // Emptying waits until recording really begins, so a count-in that is stopped early leaves
        // the old take whole. If playback follows, the other branch drops the request.
        if (clearPending.exchange (false) && isTrack (target))
            tracks[(size_t)target].length.store (0);
        if (!isTrack (target) || !tracks[(size_t)target].allocated.load())
            target = -1;
    }
    else
    {
        clearPending.store (false);
    }
    bool taking = target >= 0;

    // The jump request is already used up here, so the new position must be stored even though no
    // audio is handled.
    if (buffer.getNumChannels() < 1 || buffer.getWritePointer (0) == nullptr)
    {
        position.store (pos);
        return;
    }
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    std::array<bool, trackCount> plays {};
    std::array<float, trackCount> gains {};
    std::array<int, trackCount> lengths {};
    std::array<float, trackCount> peaks {};
    // Settings are read once per block and hold for all its samples. The target is left out of
    // playback, since a new take replaces the old one instead of layering over it.
    for (int i = 0; i < trackCount; ++i)
    {
        const auto& t = tracks[(size_t)i];
        plays[(size_t)i] = t.allocated.load() && !t.muted.load() && i != target;
        gains[(size_t)i] = t.gain.load();
        lengths[(size_t)i] = std::min (t.length.load(), capacity);
    }

    // Without a region the longest other track sets the window. If track 0 holds 96000 samples and
    // looping is on, a take on track 1 ends at 96000 and both then repeat from 0. With no other
    // audio, a take runs to the capacity and stops.
    int windowEnd = capacity;
    int wrapTo = 0;
    bool wraps = false;
    if (looping)
    {
        windowEnd = regionEnd;
        wrapTo = regionStart;
        wraps = true;
    }
    else
    {
        int longest = 0;
        for (int i = 0; i < trackCount; ++i)
            if (i != target)
                longest = std::max (longest, lengths[(size_t)i]);
        if (longest > 0)
        {
            windowEnd = longest;
            wraps = loopEnabled.load();
        }
    }

    int written = taking ? std::min (tracks[(size_t)target].length.load(), capacity) : 0;
    for (int j = startIndex; j < n; ++j)
    {
        if (pos >= windowEnd || pos < 0)
        {
            if (taking)
            {
                // The window's end closes the take, publishing its length before the state
                // changes. The rest of the block passes through unmixed, and playback goes on from
                // the wrap point in the next one.
                tracks[(size_t)target].length.store (written);
                recordTrack.store (-1);
                state.store (wraps ? playing : stopped);
                pos = wraps ? wrapTo : 0;
                taking = false;
                break;
            }
            if (!wraps)
            {
                state.store (stopped);
                pos = 0;
                break;
            }
            pos = wrapTo;
        }

        const float x = outLeft[j];
        // With a single output channel, the take gets the same signal on both sides.
        const float y = outRight != nullptr ? outRight[j] : x;
        float sumLeft = 0.0f, sumRight = 0.0f;
        for (size_t i = 0; i < (size_t)trackCount; ++i)
        {
            // The length test silences a shorter track until the next wrap and keeps the index
            // inside recorded samples.
            if (!plays[i] || lengths[i] <= pos)
                continue;
            const float l = tracks[i].left[(size_t)pos];
            const float r = tracks[i].right[(size_t)pos];
            sumLeft += gains[i] * l;
            sumRight += gains[i] * r;
            peaks[i] = std::max ({ peaks[i], std::abs (l), std::abs (r) });
        }

        if (taking)
        {
            auto& t = tracks[(size_t)target];
            // A take that starts at a loop start of 1000 has length 0, so samples 0 to 999 are
            // zeroed. Otherwise leftovers of an earlier take would count as part of this one.
            if (pos > written)
            {
                std::fill (t.left.begin() + written, t.left.begin() + pos, 0.0f);
                std::fill (t.right.begin() + written, t.right.begin() + pos, 0.0f);
            }
            // Stores the input as it came, without the other track's playback. Levels are likewise
            // measured before the track gain.
            t.left[(size_t)pos] = x;
            t.right[(size_t)pos] = y;
            peaks[(size_t)target] = std::max ({ peaks[(size_t)target], std::abs (x), std::abs (y) });
            written = std::max (written, pos + 1);
        }

        outLeft[j] = x + sumLeft;
        if (outRight != nullptr)
            outRight[j] = y + sumRight;
        ++pos;
    }

    // Published after the samples are written, so a reader of the length does not run ahead of
    // them. A take closed inside the loop has already stored its own.
    if (taking)
        tracks[(size_t)target].length.store (written);
    for (size_t i = 0; i < (size_t)trackCount; ++i)
        tracks[i].level.store (std::max (tracks[i].level.load() * 0.9f, peaks[i]));
    position.store (pos);
}
} // namespace nq::ampsim
