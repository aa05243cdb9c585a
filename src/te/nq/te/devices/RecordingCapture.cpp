/*
 * Records armed inputs by passing samples and MIDI events from the audio thread through lock-free
 * FIFOs to a writer thread. capture() places each chunk on the timeline, corrects audio for
 * latency and loop wraps, clips it to the recorded range and pushes it. drain() empties the FIFOs,
 * appends audio to the files and groups contiguous segments into takes. The capture lists must be
 * filled before start(), which sizes the rings, and finish() must follow the last capture() call,
 * because it drains once more and closes the files.
 */
#include "nq/te/devices/RecordingCapture.h"

#include "nq/te/core/FloatWavHeader.h"
#include "nq/te/devices/LiveMidiSource.h"

namespace nq::te
{
RecordingCapture::RecordingCapture() : juce::Thread ("Aufnahme schreiben") {}

RecordingCapture::~RecordingCapture()
{
    // The writer thread uses this object's members, so it has to end before they are destroyed.
    if (started)
        finish();
}

void RecordingCapture::start (int fifoSamples)
{
    for (auto& a : audio)
    {
        // An AbstractFifo keeps one slot free, so a size of 4800 holds at most 4799 samples.
        a->audioFifo.setTotalSize (fifoSamples);
        a->audioRing.setSize (a->numChannels, fifoSamples);
        a->audioRing.clear();
    }
    started = true;
    startThread();
}

void RecordingCapture::finish()
{
    if (!started)
        return;
    started = false;
    // The thread has to be gone before the last drain(), since a FIFO allows just one reader at a
    // time.
    stopThread (10000);
    drain(); // what arrived after the writer's last pass
    for (auto& a : audio)
    {
        a->writer.reset(); // flushes and closes the file
        if (!completeFloatWavHeader (a->file))
            juce::Logger::writeToLog ("Aufnahme: Dateikopf nicht geschrieben: " + a->file.getFullPathName());
    }
}

void RecordingCapture::run()
{
    while (!threadShouldExit())
    {
        drain();
        wait (5);
    }
}

void RecordingCapture::drain()
{
    std::vector<const float*> pointers;
    for (auto& a : audio)
    {
        auto segments = a->segmentFifo.read (a->segmentFifo.getNumReady());
        segments.forEach (
            [&] (int index)
            {
                // A segment starting where the last take ends extends it: a take at 1000 with 512
                // samples continues at 1512. Any other start, such as a jump back to the loop
                // start, opens a new take.
                auto segment = a->segmentRing[(size_t)index];
                if (a->takes.empty() ||
                    a->takes.back().timelineStart + a->takes.back().numSamples != segment.timelineStart)
                    a->takes.push_back ({ segment.timelineStart, 0 });

                // The samples leave the FIFO even when they are no longer written to the file, so
                // a failed write does not make the FIFO fill up.
                auto block = a->audioFifo.read (segment.numSamples);
                auto writeRun = [&] (int start, int count)
                {
                    if (count <= 0)
                        return;
                    a->takes.back().numSamples += count;
                    if (a->writeFailed || a->writer == nullptr)
                        return;
                    // One entry more than there are channels, because the writer expects a list of
                    // channel pointers that ends with null.
                    pointers.assign ((size_t)a->numChannels + 1, nullptr);
                    for (int ch = 0; ch < a->numChannels; ++ch)
                        pointers[(size_t)ch] = a->audioRing.getReadPointer (ch, start);
                    // a failed write (a full disk) ends this recording; what reached the file stays
                    if (a->writer->writeFromFloatArrays (pointers.data(), a->numChannels, count))
                        a->samplesWritten += count;
                    else
                        a->writeFailed = true;
                };
                writeRun (block.startIndex1, block.blockSize1);
                writeRun (block.startIndex2, block.blockSize2);
            });
    }
    for (auto& m : midi)
    {
        auto events = m->fifo.read (m->fifo.getNumReady());
        events.forEach ([&] (int index) { m->collected.push_back (m->ring[(size_t)index]); });
    }
}

void RecordingCapture::pushAudio (AudioCapture& a, const juce::AudioBuffer<float>& input, int inputStart,
                                  int numSamples, juce::int64 timelineStart) noexcept
{
    // a writer that fell behind ends this input's recording: a gap would cut it into takes
    if (a.overflowed.load (std::memory_order_relaxed))
        return;
    // A block goes in whole or not at all, so a segment's length always matches the samples queued
    // for it.
    if (a.audioFifo.getFreeSpace() < numSamples || a.segmentFifo.getFreeSpace() < 1)
    {
        a.overflowed.store (true);
        return;
    }
    {
        // This scope commits the samples when it closes, before the segment is published below. In
        // the reverse order the writer could see a segment whose samples are not there yet.
        auto block = a.audioFifo.write (numSamples);
        auto copy = [&] (int ringStart, int count, int from)
        {
            for (int ch = 0; ch < a.numChannels; ++ch)
            {
                auto deviceChannel = a.channels[(size_t)ch];
                if (juce::isPositiveAndBelow (deviceChannel, input.getNumChannels()))
                    a.audioRing.copyFrom (ch, ringStart, input, deviceChannel, inputStart + from, count);
                else
                    a.audioRing.clear (ch, ringStart, count);
            }
        };
        if (block.blockSize1 > 0)
            copy (block.startIndex1, block.blockSize1, 0);
        if (block.blockSize2 > 0)
            copy (block.startIndex2, block.blockSize2, block.blockSize1);
    }
    auto segment = a.segmentFifo.write (1);
    segment.forEach ([&] (int index) { a.segmentRing[(size_t)index] = { timelineStart, numSamples }; });
    auto fill = a.audioFifo.getNumReady();
    if (fill > a.fullest.load (std::memory_order_relaxed))
        a.fullest.store (fill, std::memory_order_relaxed);
}

void RecordingCapture::captureAudio (const juce::AudioBuffer<float>& input, int inputStart, int numSamples,
                                     juce::int64 firstTime) noexcept
{
    // only the part inside the recorded range
    auto from = juce::jmax (firstTime, rangeStart);
    // With a range of 1000 to 2000, a 256-sample chunk at 900 is cut to 1000 to 1156: skip is 100
    // and 156 samples are pushed.
    auto to = juce::jmin (firstTime + numSamples, rangeEnd);
    if (from >= to)
        return;
    auto skip = (int)(from - firstTime);
    for (auto& a : audio)
        pushAudio (*a, input, inputStart + skip, (int)(to - from), from);
}

void RecordingCapture::capture (const juce::AudioBuffer<float>* input, int inputStart, int numSamples,
                                juce::int64 playhead, bool playing, bool firstChunkOfBlock,
                                const std::vector<LiveMidiSource>& live) noexcept
{
    if (!playing || numSamples <= 0)
        return;
    // lastPlayhead holds where the next chunk should begin, so a smaller position means the loop
    // jumped back. Before the first wrap, times ahead of the loop start are real timeline
    // positions and must not be moved.
    if (looping && lastPlayhead >= 0 && playhead < lastPlayhead)
        wrapped = true;
    lastPlayhead = playhead + numSamples;

    if (input != nullptr && !audio.empty())
    {
        // what arrives now left the outputs `latency` samples ago: it belongs there
        auto time = playhead - latency;
        // With a loop from 48000 to 96000, latency 500 and 512 samples at playhead 48100, time is
        // 47600. The first 400 samples go to 95600, the end of the previous pass, and the other
        // 112 to 48000.
        auto loopLength = loopEnd - loopStart;
        if (looping && wrapped && time < loopStart && loopLength > 0)
        {
            // the first samples after a wrap still belong to the end of the pass before
            auto n = (int)juce::jmin<juce::int64> (numSamples, loopStart - time);
            captureAudio (*input, inputStart, n, time + loopLength);
            captureAudio (*input, inputStart + n, numSamples - n, time + n);
        }
        else
        {
            captureAudio (*input, inputStart, numSamples, time);
        }
    }

    // The live sources hold the events of the whole block, so a later chunk would record them
    // again. Each event is stamped with the chunk's playhead, without the latency shift.
    if (!firstChunkOfBlock || playhead < rangeStart || playhead >= rangeEnd)
        return;
    for (auto& m : midi)
        for (auto& source : live)
            if (source.device == m->device)
                for (int i = 0; i < source.numInBlock; ++i)
                {
                    // When the FIFO is full the scope is empty and the event is dropped, so the
                    // audio thread never waits.
                    auto scope = m->fifo.write (1);
                    scope.forEach ([&] (int index) { m->ring[(size_t)index] = { playhead, source.block[(size_t)i] }; });
                }
}
} // namespace nq::te
