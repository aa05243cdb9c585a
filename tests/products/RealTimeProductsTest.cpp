/*
 * Plays audio blocks through the product processors and fails if heap traffic is counted while
 * they process. One table of factories feeds two parameterised suites: the first runs every
 * product at several rates and block sizes through the shared harness, the second takes only the
 * products that play notes and drives them by hand with system-exclusive messages around a note. A
 * last test turns the counter on known allocations, since the zero the other tests expect would
 * mean nothing if it could not count. Setting up and filling buffers happens outside the counted
 * stretch.
 */
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/test/AllocationCounter.h"
#include "nq/test/RealTimeHarness.h"
#include "nq/wave/WaveProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** Every product processor as a host runs it; each engine that comes adds its processor here. */
struct RealTimeCase
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioProcessor>()> make;
    // Handed to the harness with the block settings, and also the filter by which instruments()
    // picks its cases.
    bool notes;
};

const RealTimeCase cases[] = {
    { "BraskoWithMetronome",
      []
      {
          auto brasko = std::make_unique<nq::ampsim::AmpSimProcessor>();
          // The metronome is reached through the concrete type, so it is switched on before the
          // pointer is turned into a plain AudioProcessor.
          brasko->getMetronome().enabled = true;
          return std::unique_ptr<juce::AudioProcessor> (std::move (brasko));
      },
      false },
    { "Ondrel", [] { return std::make_unique<nq::wave::WaveProcessor>(); }, true },
    { "Kettavo", [] { return std::make_unique<nq::drums::DrumsProcessor>(); }, true },
    { "Sostavo", [] { return std::make_unique<nq::piano::PianoProcessor>(); }, true },
};

class RealTimeProducts : public testing::TestWithParam<RealTimeCase>
{
};

TEST_P (RealTimeProducts, ProcessingAllocatesAndFreesNothing)
{
    const auto& product = GetParam();
    auto processor = product.make();
    // One processor goes through all four pairs in turn, 44100/64, 44100/512, 96000/64 and
    // 96000/512, so what one run leaves behind is carried into the next.
    for (double rate : { 44100.0, 96000.0 })
        for (int block : { 64, 512 })
            EXPECT_EQ (nq::test::heapTrafficWhileProcessing (*processor, { rate, block, 200, product.notes }), 0u)
                << rate << " Hz, " << block << " samples";
}

INSTANTIATE_TEST_SUITE_P (EveryProduct, RealTimeProducts, testing::ValuesIn (cases),
                          [] (const auto& test) { return std::string (test.param.name); });

/** Hosts pass system-exclusive messages (of any length) in the instrument's MIDI: they are passed over
    without the audio thread allocating, and the notes around them still start at their own samples. */
class RealTimeInstruments : public testing::TestWithParam<RealTimeCase>
{
};

TEST_P (RealTimeInstruments, SystemExclusiveAllocatesNothingAndNotesKeepTheirSamples)
{
    const auto& product = GetParam();
    constexpr double rate = 48000.0;
    constexpr int block = 512, noteAt = 300;
    auto processor = product.make();
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);

    juce::uint8 bytes[64];
    // The bytes run from 0 to 63, all below 0x80, as MIDI demands of data inside a
    // system-exclusive message.
    for (int i = 0; i < 64; ++i)
        bytes[i] = (juce::uint8) (i % 0x70);
    // With its start and end bytes this message is 66 bytes long, too long for the storage inside
    // a MidiMessage, so a processor that copies it into one allocates. The short one comes to 4
    // bytes and fits.
    const auto longSysEx = juce::MidiMessage::createSysExMessage (bytes, (int)sizeof (bytes));
    const auto shortSysEx = juce::MidiMessage::createSysExMessage (bytes, 2);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const auto fill = [&] (bool note)
    {
        buffer.clear();
        midi.clear();
        midi.addEvent (longSysEx, 0);
        midi.addEvent (shortSysEx, 10);
        midi.addEvent (longSysEx, noteAt - 1);
        if (note)
            for (int key : { 36, 60 })
                midi.addEvent (juce::MidiMessage::noteOn (10, key, 1.0f), noteAt);
        midi.addEvent (longSysEx, noteAt + 5);
    };

    // One block runs uncounted, so only the blocks after the first have to be free of heap calls.
    fill (false);
    processor->processBlock (buffer, midi);
    std::size_t traffic = 0;
    for (int round = 0; round < 8; ++round)
    {
        // Only round 7, the last, carries the notes, so the buffer checked after the loop is the
        // one they start in. The counter is made after filling, which keeps the test's own MIDI
        // writing out of the sum.
        fill (round == 7);
        nq::test::AllocationCounter counter;
        processor->processBlock (buffer, midi);
        traffic += counter.count();
    }
    EXPECT_EQ (traffic, 0u);
    for (int channel = 0; channel < 2; ++channel)
    {
        // The first 300 samples must be exactly silent and the remaining 212 audible; a note moved
        // to the start of the block, or to a neighbouring message at 299, fails here.
        EXPECT_EQ (buffer.getMagnitude (channel, 0, noteAt), 0.0f) << channel;
        EXPECT_GT (buffer.getMagnitude (channel, noteAt, block - noteAt), 1e-4f) << channel;
    }
    processor->releaseResources();
}

std::vector<RealTimeCase> instruments()
{
    std::vector<RealTimeCase> playing;
    std::copy_if (std::begin (cases), std::end (cases), std::back_inserter (playing),
                  [] (const RealTimeCase& c) { return c.notes; });
    return playing;
}

INSTANTIATE_TEST_SUITE_P (EveryInstrument, RealTimeInstruments, testing::ValuesIn (instruments()),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST (RealTimeHarness, SeesMallocAndFreeOnTheAudioThreadOnly)
{
    // Guards the table above against a counter that never counts: JUCE's buffers call malloc directly.
    const auto traffic = nq::test::heapTrafficOf (
        [] (int)
        {
            juce::HeapBlock<float> block (64);
            // Keeps the compiler from removing the allocation as unused.
            asm volatile("" : : "g"(block.get()) : "memory");
        },
        3);
    // Three runs, each with one malloc and one free, give 6.
    EXPECT_EQ (traffic, 6u);

    std::size_t otherThread = 0;
    {
        nq::test::AllocationCounter counter;
        std::thread (
            []
            {
                for (int i = 0; i < 20; ++i)
                {
                    juce::HeapBlock<float> block (64);
                    asm volatile("" : : "g"(block.get()) : "memory");
                }
            })
            .join();
        // Read after join(), when the thread's 20 allocations and 20 frees are certain to have
        // happened.
        otherThread = counter.count();
    }
    EXPECT_LT (otherThread, 10u); // starting the thread, at most; never the forty of the thread's own work
}
} // namespace
