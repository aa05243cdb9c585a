/*
 * Renders one block of an edit from a prepared plan: it applies automation, runs the tracks level
 * by level, sums what they leave into the master or device channels, runs the master chain and
 * adds the click last. The levels carry the dependencies, so a track's sources are finished before
 * it starts, whether one thread or several do the work. The block's arguments and the tracks'
 * buffers are shared through the plan's members. Buffers are taken before the plan plays and given
 * back once it no longer does; when one plan replaces another, sounding notes and delayed sound
 * pass across.
 */
#include "nq/te/playback/PlaybackPlan.h"

#include "nq/te/devices/OutputDevice.h"
#include "nq/te/playback/PlanWorkers.h"

#include <algorithm>

namespace nq::te
{
namespace
{
/** The clip's gain with its fades at timeline sample t. */
inline float clipGainAt (const PlannedClip& clip, juce::int64 t) noexcept
{
    // Fades scale the gain linearly and multiply where they overlap. With gain 0.8, start 1000 and
    // a fade-in of 100, sample 1025 gets 0.8 * 25 / 100 = 0.2. The first sample of a fade-in is
    // silent, while the last of a fade-out of 200 still has 1/200 of the gain.
    auto g = clip.gain;
    if (clip.fadeIn > 0 && t < clip.start + clip.fadeIn)
        g *= (float)(t - clip.start) / (float)clip.fadeIn;
    if (clip.fadeOut > 0 && t >= clip.end - clip.fadeOut)
        g *= (float)(clip.end - t) / (float)clip.fadeOut;
    return g;
}
}

PlaybackPlan::PlaybackPlan (double rate, int blockSize) : sampleRate (rate), maxBlockSize (juce::jmax (1, blockSize)) {}

void PlaybackPlan::allocateBuffers (PlanBufferPool* pool)
{
    auto blockBuffer = [this, pool] (juce::AudioBuffer<float>& b)
    {
        if (pool != nullptr)
        {
            b = pool->takeAudio (maxBlockSize);
        }
        else
        {
            b.setSize (2, maxBlockSize);
            b.clear();
        }
    };
    for (auto& t : tracks)
    {
        blockBuffer (t.buffer);
        t.delayLine.setSize (2, juce::jmax (1, t.outputDelay));
        t.delayLine.clear();
        if (t.feedsSidechain)
        {
            blockBuffer (t.sidechainTap);
        }
        else
        {
            // A track that feeds no side-chain keeps a one-sample tap instead of a whole block;
            // giveBuffersTo tests the same flag, so that this stub does not enter the pool.
            t.sidechainTap.setSize (2, 1);
            t.sidechainTap.clear();
        }
    }
    // These point at the elements of auxBuses, so that vector must not grow or move its elements
    // afterwards.
    auxBusPointers.clear();
    auxBusPointers.reserve (auxBuses.size());
    for (auto& bus : auxBuses)
    {
        blockBuffer (bus);
        auxBusPointers.push_back (&bus);
    }
    blockBuffer (masterBuffer);
    if (pool != nullptr)
        midi = pool->takeMidi (midiBytes);
    else
        midi.ensureSize (midiBytes);
}

void PlaybackPlan::takeScheduleBuffers (PlanBufferPool* pool)
{
    if (pool == nullptr)
        return;
    for (auto& t : tracks)
    {
        t.midiBuffer = pool->takeMidi (midiBytes);
        t.sendScratch.clear();
        for (auto* target : t.sendTargets)
            if (target != nullptr)
                t.sendScratch.push_back (pool->takeAudio (maxBlockSize));
    }
}

void PlaybackPlan::giveBuffersTo (PlanBufferPool& pool)
{
    for (auto& t : tracks)
    {
        pool.giveBack (std::move (t.buffer));
        if (t.feedsSidechain)
            pool.giveBack (std::move (t.sidechainTap));
        pool.giveBack (std::move (t.midiBuffer));
        for (auto& scratch : t.sendScratch)
            pool.giveBack (std::move (scratch));
        t.sendScratch.clear();
    }
    for (auto& bus : auxBuses)
        pool.giveBack (std::move (bus));
    auxBuses.clear();
    auxBusPointers.clear();
    pool.giveBack (std::move (masterBuffer));
    pool.giveBack (std::move (midi));
    pool.giveBack (std::move (tracks));
    tracks.clear();
}

void PlaybackPlan::addClip (const PlannedClip& clip, juce::AudioBuffer<float>& dest, int numSamples,
                            juce::int64 timelineStart) noexcept
{
    if (clip.stream == nullptr && clip.audio == nullptr)
        return;
    const auto sourceLength =
        clip.stream != nullptr ? clip.stream->getLength() : (juce::int64)clip.audio->getNumSamples();
    // Only where the source has samples: a clip played on past its file's end (or before its
    // start) is silent there and costs nothing.
    const auto sourceZero = clip.start - clip.sourceStart; // the timeline sample of source sample 0
    // With start 1000 and sourceStart 200, sourceZero is 800; a source of 500 samples then ends at
    // 1300, even if the clip runs to 5000. A block of 256 at 1200 therefore mixes only 1200 to
    // 1299.
    auto from = juce::jmax (timelineStart, clip.start, sourceZero);
    auto to = juce::jmin (timelineStart + numSamples, clip.end, sourceZero + sourceLength);
    if (from >= to)
        return;
    if (clip.stream != nullptr)
        return addStreamedClip (clip, dest, from, to, timelineStart);

    auto& audio = *clip.audio;
    auto sourceChannels = audio.getNumChannels();

    for (int ch = 0; ch < dest.getNumChannels(); ++ch)
    {
        auto* src = audio.getReadPointer (juce::jmin (ch, sourceChannels - 1));
        auto* out = dest.getWritePointer (ch);
        for (auto t = from; t < to; ++t)
        {
            auto s = clip.sourceStart + (t - clip.start);
            if (s < 0 || s >= sourceLength)
                continue;
            out[t - timelineStart] += src[s] * clipGainAt (clip, t);
        }
    }
}

void PlaybackPlan::addStreamedClip (const PlannedClip& clip, juce::AudioBuffer<float>& dest, juce::int64 from,
                                    juce::int64 to, juce::int64 timelineStart) noexcept
{
    auto& stream = *clip.stream;
    auto sourceLength = stream.getLength();
    auto sourceChannels = stream.getNumChannels();
    constexpr juce::int64 chunkFrames = StreamedClipSource::chunkFrames;

    // a run of samples per chunk: the chunk pointer is read once, and a missing one counted once
    for (auto t = from; t < to;)
    {
        auto s = clip.sourceStart + (t - clip.start);
        if (s < 0)
        {
            t += juce::jmin (-s, to - t);
            continue;
        }
        if (s >= sourceLength)
            break;
        auto offset = s % chunkFrames;
        // The run stops at the end of the range, the chunk or the source, whichever comes first.
        // Were a chunk 1000 frames long, s = 2900 would give chunk 2, offset 900 and at most 100
        // samples.
        auto n = juce::jmin (to - t, chunkFrames - offset, sourceLength - s);
        if (auto* chunk = stream.getChunk ((int)(s / chunkFrames)))
        {
            for (int ch = 0; ch < dest.getNumChannels(); ++ch)
            {
                // A chunk holds its channels one after another, chunkFrames samples each, not
                // interleaved.
                auto* src = chunk + juce::jmin (ch, sourceChannels - 1) * chunkFrames + offset;
                auto* out = dest.getWritePointer (ch) + (t - timelineStart);
                for (juce::int64 i = 0; i < n; ++i)
                    out[i] += src[i] * clipGainAt (clip, t + i);
            }
        }
        else
        {
            // A chunk that is not there leaves this run silent; the loop moves on rather than
            // wait, as the audio thread must not block on the disk.
            stream.countMissing();
        }
        t += n;
    }
}

void PlaybackPlan::runPlugins (const std::vector<PlannedPlugin>& chain, juce::AudioBuffer<float>& buffer,
                               juce::MidiBuffer& blockMidi, int numSamples, juce::int64 timelineStart, bool playing,
                               bool contiguous, juce::AudioBuffer<float>* const* sendTargets,
                               const std::vector<PlannedSidechain>* sidechains) noexcept
{
    PluginRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferStartSample = 0;
    rc.bufferNumSamples = numSamples;
    rc.bufferForMidiMessages = &blockMidi;
    rc.editTime = (double)timelineStart / sampleRate;
    rc.isPlaying = playing;
    rc.isContiguousWithPreviousBlock = contiguous;
    rc.auxBuses = auxBusPointers.data();
    rc.sendTargets = sendTargets;
    rc.numAuxBuses = (int)auxBusPointers.size();
    rc.tempoMap = &tempoMap;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        // The context is reused along the chain, so one plug-in's feed must be cleared before the
        // next plug-in runs.
        rc.sidechainBuffer = nullptr;
        rc.numSidechainWires = 0;
        if (sidechains != nullptr && i < sidechains->size())
            if (auto& sc = (*sidechains)[i]; sc.sourceTrack >= 0)
            {
                auto& source = tracks[(size_t)sc.sourceTrack];
                // A delayed track's buffer holds its late output, so the listener reads the tap
                // instead; without a delay the buffer itself serves.
                rc.sidechainBuffer =
                    source.feedsSidechain && source.outputDelay > 0 ? &source.sidechainTap : &source.buffer;
                rc.sidechainWires = sc.wires.data();
                rc.numSidechainWires = (int)sc.wires.size();
            }
        chain[i].process (rc);
    }
}

void PlaybackPlan::applyAutomation (juce::int64 timelineStart, int numSamples, bool playing) noexcept
{
    // values at the block's end: a fader ramps over the block from the last block's value to this
    // one, so it follows the curve sample by sample
    auto end = timelineStart + (playing ? numSamples : 0);
    auto reading = readAutomation == nullptr || readAutomation->load (std::memory_order_relaxed);
    for (auto& a : automation)
    {
        // At 48000 Hz, a playing block of 480 samples at 96000 with an offset of 240 reads the
        // curve at 96720 / 48000 = 2.015 s; stopped, it reads at 96240, or 2.005 s.
        auto time = (double)(end + a.timeOffset) / sampleRate;
        // A parameter loses its automation value when its curve is empty, when it is being written
        // or when reading is switched off, so an old value does not stick.
        if (reading && !a.points.empty() && !a.param->beingWritten.load (std::memory_order_relaxed))
            a.param->setAutomationValue (getAutomationValueAt (a.points.data(), a.points.size(), time, 0.0f));
        else
            a.param->clearAutomationValue();
    }
}

void PlaybackPlan::process (juce::AudioBuffer<float>& output, int startSample, int numSamples,
                            juce::int64 timelineStart, bool playing, bool contiguous,
                            const juce::AudioBuffer<float>* input, int inputStart, bool withLiveMidi) noexcept
{
    numSamples = juce::jmin (numSamples, maxBlockSize);
    if (numSamples <= 0)
        return;

    for (auto& t : tracks)
        t.buffer.clear (0, numSamples);
    masterBuffer.clear (0, numSamples);
    for (auto& bus : auxBuses)
        bus.clear (0, numSamples);
    applyAutomation (timelineStart, numSamples, playing);
    if (racks != nullptr)
        racks->beginBlock();

    // The jobs get only the plan and an index, so the block's arguments travel in this member; it
    // must be complete before the first level starts.
    block = { timelineStart, numSamples, playing, contiguous, withLiveMidi, input, inputStart };
    for (size_t level = 0; level < levels.size(); ++level)
    {
        for (auto bus : busesBeforeLevel[level])
            sumBus (bus, numSamples);
        // a level whose tracks rested in the last block is not worth waking a helper for; playing, every
        // track runs (a start wakes them all at once)
        const auto awake = workers == nullptr || workers->getNumThreads() <= 1 ? 0
                           : playing                                           ? (int)levels[level].size()
                                                                               : tracksAwake (levels[level]);
        if (awake > 1)
        {
            // The awake count limits the threads, not the jobs: resting tracks are handed out too,
            // since processing has to find out whether they may go on resting. With 3 tracks
            // awake, at most 3 threads take part, fewer if the order finds fewer worth waking.
            runningLevel = &levelOrders[level];
            workers->run (runningLevel->size(), runTrackJob, this,
                          juce::jmin (awake, runningLevel->threadsWorthWaking()));
            // Must wait until run has returned: until then the helpers may still be taking jobs
            // from this order.
            runningLevel->reorder();
        }
        else
            for (auto index : levels[level])
                processTrack (index);
    }

    // what leaves the tracks, in track order
    for (auto& t : tracks)
    {
        // a silenced track still ends its notes, so nothing hangs on the instrument outside
        if (t.midiOutput != nullptr)
            for (const auto meta : t.midiBuffer)
                if (t.audible || (meta.numBytes == 3 && ((meta.data[0] & 0xf0) == 0x80 ||
                                                         ((meta.data[0] & 0xf0) == 0x90 && meta.data[2] == 0))))
                    t.midiOutput->sendFromAudioThread (meta.data, meta.numBytes,
                                                       (double)(timelineStart + meta.samplePosition) / sampleRate,
                                                       meta.samplePosition / sampleRate);
        if (!t.audible)
            continue;
        switch (t.destination)
        {
            case PlannedTrack::Destination::master:
                for (int ch = 0; ch < 2; ++ch)
                    masterBuffer.addFrom (ch, 0, t.buffer, ch, 0, numSamples);
                break;
            case PlannedTrack::Destination::deviceChannels:
                // An unassigned side is -1, and the output may have fewer channels than the track
                // asks for; both fail the test below and that side is left out.
                for (int ch = 0; ch < 2; ++ch)
                    if (juce::isPositiveAndBelow (t.deviceChannels[(size_t)ch], output.getNumChannels()))
                        output.addFrom (t.deviceChannels[(size_t)ch], startSample, t.buffer, ch, 0, numSamples);
                break;
            case PlannedTrack::Destination::track: // its destination summed it
            case PlannedTrack::Destination::none: break;
        }
    }

    if (racks != nullptr)
        racks->endBlock (numSamples);
    midi.clear();
    // With racks the master chain runs in every block, stopped or not; without them it may rest
    // while the transport stands.
    const bool stopped = !playing && racks == nullptr;
    if (stopped && masterRest.mayRest (false, ChainRest::isSilent (masterBuffer, numSamples)))
    {
        masterBuffer.clear (0, numSamples);
    }
    else
    {
        if (!stopped)
            masterRest.mayRest (true, false);
        // The master plug-ins are told the time of the sound they hear: with masterReadAhead 480
        // and the block at 96000, they get 96480.
        runPlugins (masterPlugins, masterBuffer, midi, numSamples, timelineStart + masterReadAhead, playing, contiguous,
                    nullptr);
        if (stopped)
            masterRest.ran (ChainRest::isSilent (masterBuffer, numSamples), numSamples);
    }
    // Added after the master chain, the click passes through none of its plug-ins and has no
    // latency to make up for, hence the plain timelineStart.
    if (playing)
        click.render (masterBuffer, 0, numSamples, timelineStart);
    for (int ch = 0; ch < juce::jmin (2, output.getNumChannels()); ++ch)
        output.addFrom (ch, startSample, masterBuffer, ch, 0, numSamples);
}

void PlaybackPlan::delayOutput (PlannedTrack& t, int numSamples) noexcept
{
    auto length = t.outputDelay;
    auto position = t.delayPosition;
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* line = t.delayLine.getWritePointer (ch);
        auto* data = t.buffer.getWritePointer (ch);
        position = t.delayPosition;
        for (int i = 0; i < numSamples; ++i)
        {
            // The swap stores the new sample and takes out the one stored `length` samples ago.
            // With length 3 and an empty line, input 1 2 3 4 5 comes out as 0 0 0 1 2, and
            // position ends at 2, where the 3 waits. The length must be at least 1, or the wrap
            // test does not match.
            std::swap (line[position], data[i]);
            if (++position == length)
                position = 0;
        }
    }
    t.delayPosition = position;
}

void PlaybackPlan::takeOverFrom (PlaybackPlan& previous) noexcept
{
    // a plug-in this plan no longer runs keeps no note sounding for when it comes back
    for (auto* p : previous.heldPlugins)
        if (!std::binary_search (heldInOrder.begin(), heldInOrder.end(), p))
            p->reset();

    auto numOld = previous.tracks.size();
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        auto& t = tracks[i];
        // a rebuild mostly keeps the track order: look at the same place first, so a large
        // edit costs the audio thread one pass rather than tracks squared
        auto found = i < numOld && previous.tracks[i].trackID == t.trackID ? i : numOld;
        // Here numOld stands for "not found"; this search runs only when the track has changed
        // places or is new.
        for (size_t k = 0; found == numOld && k < numOld; ++k)
            if (previous.tracks[k].trackID == t.trackID)
                found = k;
        if (found == numOld)
            continue;
        auto& old = previous.tracks[found];
        t.midi.takeOverSoundingNotes (old.midi);
        // a held-back output keeps what it holds, so a rebuild does not cut it
        if (t.outputDelay > 0 && t.outputDelay == old.outputDelay)
        {
            // Copied only between equal lengths: the position and the order of the samples in the
            // ring have no meaning in one of another size.
            for (int ch = 0; ch < 2; ++ch)
                t.delayLine.copyFrom (ch, 0, old.delayLine, ch, 0, t.outputDelay);
            t.delayPosition = old.delayPosition;
        }
    }
}

void PlaybackPlan::resetPlugins() noexcept
{
    for (auto* p : heldPlugins)
        p->reset();
    if (racks != nullptr)
        racks->reset();
}
} // namespace nq::te
