/*
 * Checks how PluginNotices hands a processor's listener calls on to a receiver, depending on the
 * calling thread. The first test registers it as a listener and works a parameter on the message
 * thread, where the lines arrive without deliverPending(). The second calls it directly from
 * another thread, where the notices wait until deliverPending() runs after the join. In both cases
 * the sound-change count rises at once, so that counter is atomic while the list of lines is a
 * plain vector.
 */
#include "nq/te/hosting/PluginNotices.h"

#include "nq/test/AllocationCounter.h"
#include "nq/test/BareProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace nq::te
{
namespace
{
class TwoKnobs : public nq::test::BareProcessor<>
{
public:
    TwoKnobs()
    {
        // The processor owns both parameters and the members only point at them. The order of
        // adding gives the indices seen in the log: 0 for first, 1 for second.
        addParameter (first =
                          new juce::AudioParameterFloat (juce::ParameterID ("first", 1), "First", 0.0f, 1.0f, 0.0f));
        addParameter (second =
                          new juce::AudioParameterFloat (juce::ParameterID ("second", 1), "Second", 0.0f, 1.0f, 0.0f));
    }
    const juce::String getName() const override { return "Two Knobs"; }

    juce::AudioParameterFloat *first = nullptr, *second = nullptr;
};

/** Writes down what it is told, one line per notice. */
struct Log : PluginNotices::Receiver
{
    std::vector<juce::String> lines;
    void pluginParameterChanged (int index, float value) override
    {
        lines.push_back ("value " + juce::String (index) + " " + juce::String (value, 2));
    }
    void pluginGestureBegan (int index) override { lines.push_back ("begin " + juce::String (index)); }
    void pluginGestureEnded (int index) override { lines.push_back ("end " + juce::String (index)); }
    void pluginChanged (const juce::AudioProcessorListener::ChangeDetails& d) override
    {
        // The flags are appended in a fixed order, so latency and state together read "changed
        // latency state".
        lines.push_back (juce::String ("changed") + (d.latencyChanged ? " latency" : "") +
                         (d.programChanged ? " program" : "") + (d.nonParameterStateChanged ? " state" : ""));
    }
    /** Any thread. */
    void pluginSoundMayChange() noexcept override { ++soundChanges; }
    std::atomic<int> soundChanges { 0 };
};

TEST (PluginNotices, OnTheMessageThreadEachNoticeIsPassedOnAtOnce)
{
    TwoKnobs processor;
    Log log;
    PluginNotices notices (processor, log);
    processor.addListener (&notices);
    processor.second->beginChangeGesture();
    processor.second->setValueNotifyingHost (0.25f);
    processor.second->endChangeGesture();
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    // The processor keeps a bare pointer to its listener, and notices is destroyed before
    // processor.
    processor.removeListener (&notices);
    EXPECT_EQ (log.lines, (std::vector<juce::String> { "begin 1", "value 1 0.25", "end 1", "changed program" }));
    // The begin and end of the gesture do not count as changes of the sound.
    EXPECT_EQ (log.soundChanges.load(), 2) << "the value and the program";
}

TEST (PluginNotices, FromAnotherThreadTheyWaitWithoutAllocatingAndComeInTheOrderOfAGesture)
{
    TwoKnobs processor;
    Log log;
    PluginNotices notices (processor, log);
    processor.addListener (&notices);

    // Starts at 1 so that the check for zero fails if the thread never stores its count.
    std::size_t allocations = 1;
    std::thread audio (
        [&]
        {
            const nq::test::AllocationCounter counter;
            // the framework's own listener calls go through a lock of its own: call ours as they do
            notices.audioProcessorParameterChangeGestureBegin (&processor, 0);
            juce::AudioProcessorParameter& first = *processor.first;
            // setValue() tells no listener, so each new value is followed by a notice sent by
            // hand.
            first.setValue (0.5f);
            notices.audioProcessorParameterChanged (&processor, 0, 0.5f);
            first.setValue (0.75f);
            notices.audioProcessorParameterChanged (&processor, 0, 0.75f);
            notices.audioProcessorParameterChangeGestureEnd (&processor, 0);
            notices.audioProcessorChanged (&processor, juce::AudioProcessor::ChangeDetails().withLatencyChanged (true));
            notices.audioProcessorParameterChanged (&processor, 7, 1.0f); // an index the host does not list
            allocations = counter.count();
        });
    audio.join();
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (log.lines.empty()) << "nothing reaches the receiver on the other thread";
    EXPECT_EQ (log.soundChanges.load(), 4) << "but that the sound may change, at once: three values and a change";

    notices.deliverPending();
    // The values 0.5 and 0.75 leave one line with the newer value, still between begin and end.
    // Index 7 leaves no line, though it was counted above.
    EXPECT_EQ (log.lines, (std::vector<juce::String> { "begin 0", "value 0 0.75", "end 0", "changed latency state" }));
    log.lines.clear();
    notices.deliverPending();
    EXPECT_TRUE (log.lines.empty()) << "each notice is passed on once";
    processor.removeListener (&notices);
}
} // namespace
} // namespace nq::te
