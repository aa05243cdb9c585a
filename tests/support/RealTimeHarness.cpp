/*
 * Runs a processor through a series of blocks as a playing host would and counts the heap calls
 * made on the calling thread meanwhile. heapTrafficWhileProcessing sets up the playhead, buffers
 * and processor, then passes heapTrafficOf a callback that fills the input, queues notes,
 * processes one block and moves the playhead on. The playhead is a local object, so it is detached
 * from the processor before the function returns.
 */
#include "nq/test/RealTimeHarness.h"

#include "nq/test/AllocationCounter.h"

namespace nq::test
{
juce::Optional<juce::AudioPlayHead::PositionInfo> PlayingHost::getPosition() const
{
    PositionInfo info;
    const double seconds = static_cast<double> (samplePosition) / rate;
    info.setBpm (120.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (seconds * 2.0);
    // Rounds down to a whole bar of four quarter notes. At 48000 Hz, sample 120000 is 2.5 s, which
    // is position 5.0 at 120 BPM, so the bar began at 4.0.
    info.setPpqPositionOfLastBarStart (std::floor (seconds * 2.0 / 4.0) * 4.0);
    info.setIsPlaying (true);
    return info;
}

std::size_t heapTrafficOf (const std::function<void (int)>& processBlock, int blocks)
{
    // A warm-up call before the counter exists, so that allocations made only on the first block
    // stay out of the count.
    processBlock (-1);
    AllocationCounter counter;
    for (int block = 0; block < blocks; ++block)
        processBlock (block);
    return counter.count();
}

std::size_t heapTrafficWhileProcessing (juce::AudioProcessor& processor, const RealTimeRun& run)
{
    PlayingHost host (run.sampleRate);
    processor.setPlayHead (&host);
    processor.setRateAndBufferSizeDetails (run.sampleRate, run.blockSize);
    processor.prepareToPlay (run.sampleRate, run.blockSize);

    const int channels =
        std::max (2, std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> buffer (channels, run.blockSize);
    juce::MidiBuffer midi;
    // Reserved up front so that queuing the notes does not add the harness's own allocations to
    // the count.
    midi.ensureSize (4096);

    auto traffic = heapTrafficOf (
        [&] (int block)
        {
            // A quiet input (silence would hide work that only runs on signal).
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < run.blockSize; ++i)
                    buffer.setSample (ch, i, 0.1f * std::sin (0.05f * static_cast<float> (i + ch)));

            midi.clear();
            // Chords start in blocks 0, 4, 8 and end in blocks 2, 6, 10. The warm-up block has -1
            // % 4 == -1, so it carries no notes. The modulo keeps each offset inside the block:
            // note 60 falls on sample 28 of a 32-sample block.
            if (run.notes && block % 4 == 0)
                for (int note : { 48, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), note % run.blockSize);
            if (run.notes && block % 4 == 2)
                for (int note : { 48, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), note % run.blockSize);

            processor.processBlock (buffer, midi);
            host.advance (run.blockSize);
        },
        run.blocks);

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return traffic;
}
} // namespace nq::test
