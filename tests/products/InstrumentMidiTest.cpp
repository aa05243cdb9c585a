/*
 * Sends one host buffer through the two steps an instrument takes: addPlayedEvents copies the
 * events worth playing and leaves out the long ones, then renderBetweenEvents alternates between
 * rendering a span and handing over the events due at its end. The callbacks record spans and
 * events, so both the split of the block and the order of events can be compared exactly.
 */
#include "nq/products/InstrumentMidi.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST (InstrumentMidi, EventsActAtTheirSamplesAndLongOnesArePassedOverWithoutAllocating)
{
    // With its start and end bytes the message is 42 bytes long, too long for a MidiMessage to
    // hold without heap memory.
    juce::uint8 bytes[40] {};
    const auto sysEx = juce::MidiMessage::createSysExMessage (bytes, (int)sizeof (bytes));
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), -10); // before the block: at its start
    host.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    host.addEvent (sysEx, 0);
    host.addEvent (juce::MidiMessage::noteOn (2, 62, (juce::uint8)90), 0);
    host.addEvent (sysEx, 50);
    host.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
    host.addEvent (juce::MidiMessage::pitchWheel (3, 9000), 511);
    host.addEvent (juce::MidiMessage::noteOff (2, 62), 600); // after the block: at its end

    juce::MidiBuffer played;
    // Room is made here and in both vectors beforehand, so an allocation counted below cannot come
    // from the test's own containers.
    played.ensureSize (4096);
    std::vector<std::pair<int, int>> spans;
    std::vector<std::pair<double, int>> handled; // time stamp and first byte
    spans.reserve (16);
    handled.reserve (16);
    {
        nq::test::AllocationCounter counter;
        nq::products::addPlayedEvents (host, played);
        nq::products::renderBetweenEvents (
            played, 512, [&] (int start, int count) { spans.emplace_back (start, count); },
            [&] (const juce::MidiMessage& m) { handled.emplace_back (m.getTimeStamp(), m.getRawData()[0]); });
        EXPECT_EQ (counter.count(), 0u);
    }
    // The events at -10 and 0 act at sample 0, so no empty span precedes them. The cuts at 100 and
    // 511 leave 100, 411 and 1 samples, which add up to 512.
    EXPECT_EQ (spans, (std::vector<std::pair<int, int>> { { 0, 100 }, { 100, 411 }, { 511, 1 } }));
    // Time stamps come through unclamped, as -10 and 600, although those events act at the block's
    // edges. The low half of the first byte is the channel less one: 0xe2 is the pitch wheel on
    // channel 3.
    EXPECT_EQ (handled,
               (std::vector<std::pair<double, int>> {
                   { -10.0, 0x90 }, { 0.0, 0xb0 }, { 0.0, 0x91 }, { 100.0, 0x80 }, { 511.0, 0xe2 }, { 600.0, 0x81 } }));

    // A block of no samples renders nothing and still hands every event over; a range keeps only its own.
    spans.clear();
    handled.clear();
    nq::products::renderBetweenEvents (
        played, 0, [&] (int start, int count) { spans.emplace_back (start, count); },
        [&] (const juce::MidiMessage& m) { handled.emplace_back (m.getTimeStamp(), m.getRawData()[0]); });
    EXPECT_TRUE (spans.empty());
    EXPECT_EQ (handled.size(), 6u);
    juce::MidiBuffer inBlock;
    // Of the six short events, those at -10 and 600 lie outside the range, which leaves 0, 0, 100
    // and 511.
    nq::products::addPlayedEvents (host, inBlock, 0, 512);
    EXPECT_EQ (inBlock.getNumEvents(), 4);
    EXPECT_EQ (inBlock.getFirstEventTime(), 0);
    EXPECT_EQ (inBlock.getLastEventTime(), 511);
}
