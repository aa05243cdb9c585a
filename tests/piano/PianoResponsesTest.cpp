#include "HeldJobs.h"

#include "nq/piano/body/BodyResponse.h"
#include "nq/piano/PianoProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace nq::piano;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** A processor whose body and room responses are built only when the test runs the held jobs. */
struct HeldPiano
{
    HeldPiano()
    {
        auto jobs = std::make_unique<test::HeldJobs>();
        held = jobs.get();
        processor = std::make_unique<PianoProcessor> (std::move (jobs));
    }

    void set (const char* id, float plain)
    {
        auto* p = processor->getParameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    /** The heaviest factory sound: the concert grand far away in the largest room. */
    void chooseHeaviestSound()
    {
        ASSERT_TRUE (processor->getPresetManager().load (6).has_value()); // "Cinematic Distance"
        set ("roomSize", 1.0f);
    }

    test::HeldJobs* held = nullptr;
    std::unique_ptr<PianoProcessor> processor;
};

/** Peak of the first two channels of a block. */
float peakOf (const juce::AudioBuffer<float>& b)
{
    return std::max (b.getMagnitude (0, 0, b.getNumSamples()), b.getMagnitude (1, 0, b.getNumSamples()));
}

bool finite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (PianoResponses, PreparationAndTimerTicksLeaveTheBuildsToTheJobs)
{
    HeldPiano piano;
    piano.chooseHeaviestSound();
    piano.processor->prepareToPlay (96000.0, 64);
    // Nothing was built on the caller's thread: both builds wait, and the body plays dry meanwhile.
    EXPECT_EQ (piano.held->waitingCount(), 2u);
    EXPECT_EQ (piano.processor->getBody().getFinishedBuilds(), 0);
    EXPECT_EQ (piano.processor->getBody().getRoomSize(), 0);

    // A tick after the room changed posts one more build and returns; the overtaken room build stops.
    piano.set ("roomSize", 0.5f);
    piano.processor->updateResponses();
    EXPECT_EQ (piano.held->waitingCount(), 3u);
    piano.held->runAll();
    EXPECT_EQ (piano.processor->getBody().getFinishedBuilds(), 2);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    piano.processor->processBlock (buffer, midi);
    EXPECT_EQ (piano.processor->getBody().getRoomSize(), (int)(96000.0 * roomShapeFor (0.5).lengthSeconds));
    EXPECT_EQ (piano.processor->getBody().getPlateSize(), (int)(0.12 * 96000.0));
}

TEST (PianoResponses, LateResponsesLeaveSilenceBeforeTheFirstNoteACleanTailAndTheSameSoundEveryTime)
{
    // Where the held builds land in the sound: blocks of 512 samples, the chord at block 47 (half a
    // second in), released at block 141; a timer tick every ninth block as a host's message thread gives.
    constexpr int chordAt = 47, releaseAt = 141, blocks = 800;
    const struct
    {
        const char* when;
        int runAt; ///< block before which the waiting jobs run; -1 never
        int changeAt; ///< block before which the room and warmth change (a later preset); -1 never
    } cases[] {
        { "before the first block", 0, -1 },
        { "in the silence before the chord", 4, -1 },
        { "with the chord", chordAt, -1 },
        { "in the tail", releaseAt + 20, -1 },
        { "never", -1, -1 },
        { "overtaken by a later setting, then landing with the chord", chordAt, 20 },
        { "changed again while the chord sounds", releaseAt, chordAt + 10 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.when);
        // The same schedule twice: where a build lands is set by the blocks, never by the clock.
        std::vector<float> renders[2];
        float before = 0.0f, loudest = 0.0f, end = 0.0f;
        bool allFinite = true;
        for (auto& render : renders)
        {
            HeldPiano piano;
            piano.chooseHeaviestSound();
            piano.processor->prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            before = loudest = end = 0.0f;
            for (int b = 0; b < blocks; ++b)
            {
                if (b == c.changeAt)
                {
                    piano.set ("roomSize", 0.6f);
                    piano.set ("warmth", 0.2f);
                    piano.processor->updateResponses();
                }
                if (b == c.runAt || (c.runAt >= 0 && b > c.runAt && b % 9 == 0))
                    piano.held->runAll();
                if (b % 9 == 0)
                    piano.processor->updateResponses();

                midi.clear();
                if (b == chordAt)
                    for (int note : { 48, 60, 64, 67 })
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)110), 100);
                if (b == releaseAt)
                    for (int note : { 48, 60, 64, 67 })
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                buffer.clear();
                piano.processor->processBlock (buffer, midi);
                render.insert (render.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);

                allFinite = allFinite && finite (buffer);
                const float peak = peakOf (buffer);
                if (b < chordAt)
                    before = std::max (before, peak);
                else if (b == chordAt)
                    before =
                        std::max (before, std::max (buffer.getMagnitude (0, 0, 100), buffer.getMagnitude (1, 0, 100)));
                loudest = std::max (loudest, peak);
                if (b >= blocks - 20)
                    end = std::max (end, peak);
            }
        }
        EXPECT_TRUE (renders[0] == renders[1]);
        EXPECT_TRUE (allFinite);
        EXPECT_EQ (before, 0.0f);
        EXPECT_GT (loudest, 0.01f);
        EXPECT_LT (juce::Decibels::gainToDecibels (end), -75.0f) << "loudest " << loudest;
    }
}
