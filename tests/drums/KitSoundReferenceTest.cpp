#include "nq/drums/DrumsProcessor.h"

#include "nq/test/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
using namespace nq::drums;

// Renders of the whole processor with its close microphones, overheads and room, kept beside this
// file. How the models compute may change for speed; what they sound like may not: every render
// stays within -45 dB of its kept file (difference power over kept power). Write them anew with
// NQ_DRUMS_WRITE_REFERENCES=1 only when the sound is meant to change, and say so in the commit.
const std::filesystem::path folder = NQ_DRUMS_REFERENCES;
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int blocks = 94; // about half a second
constexpr double toleranceDb = -45.0;

struct Event
{
    int block;
    juce::MidiMessage message;
};

/** Sixteen strokes over the whole kit at once. */
std::vector<Event> sixteenStrokes()
{
    std::vector<Event> events;
    for (const int note : { 36, 38, 50, 47, 43, 41, 42, 49, 57, 52, 51, 56, 46, 53, 55, 40 })
        events.push_back ({ 0, juce::MidiMessage::noteOn (10, note, 0.9f) });
    return events;
}

/** Soft and hard strokes and the articulations: rimshot, cross-stick, off-centre, open and pedalled
    hi-hat, ride bell, a crash choked by pressure, tom rim and centre. */
std::vector<Event> phrase()
{
    return {
        { 0, juce::MidiMessage::noteOn (10, 36, 1.0f) },           { 0, juce::MidiMessage::noteOn (10, 49, 0.8f) },
        { 4, juce::MidiMessage::noteOn (10, 42, 0.3f) },           { 10, juce::MidiMessage::noteOn (10, 40, 0.95f) },
        { 14, juce::MidiMessage::noteOn (10, 46, 0.7f) },          { 20, juce::MidiMessage::noteOn (10, 37, 0.5f) },
        { 26, juce::MidiMessage::noteOn (10, 44, 0.6f) },          { 30, juce::MidiMessage::noteOn (10, 53, 0.75f) },
        { 34, juce::MidiMessage::aftertouchChange (10, 49, 100) }, { 40, juce::MidiMessage::noteOn (10, 39, 0.25f) },
        { 46, juce::MidiMessage::noteOn (10, 48, 0.6f) },          { 52, juce::MidiMessage::noteOn (10, 43, 1.0f) },
        { 60, juce::MidiMessage::noteOn (10, 36, 0.4f) },          { 60, juce::MidiMessage::noteOn (10, 51, 0.5f) },
        { 70, juce::MidiMessage::noteOn (10, 56, 0.7f) },          { 76, juce::MidiMessage::noteOn (10, 38, 0.7f) },
    };
}

/** Left and right interleaved, from a processor at its defaults or with a factory kit loaded. */
std::vector<float> render (int factoryKit, const std::vector<Event>& events)
{
    DrumsProcessor processor;
    if (factoryKit >= 0)
    {
        EXPECT_TRUE (processor.getPresetManager().load (factoryKit).has_value());
    }
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi;
    // The room responses are built on another thread and fade in; start once they are in, from a
    // reset, so the convolution's partitions line up alike however many blocks went before.
    auto& room = processor.getKit().getRoomStage();
    for (int wait = 0; wait < 200000 && (room.currentResponseSize() <= 1 || room.currentRoomResponseSize() <= 1);
         ++wait)
    {
        processor.processBlock (buffer, midi);
        std::this_thread::yield();
    }
    EXPECT_GT (room.currentRoomResponseSize(), 1);
    for (int k = 0; k < 20; ++k)
        processor.processBlock (buffer, midi);
    processor.getKit().reset();

    std::vector<float> out;
    out.reserve (2 * blocks * block);
    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();
        for (const auto& event : events)
            if (event.block == b)
                midi.addEvent (event.message, 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}
} // namespace

TEST (KitSoundReference, RendersStayWithinTheirKeptFiles)
{
    nq::test::useTemporaryHome();
    const juce::ScopedJuceInitialiser_GUI juce;
    const bool write = std::getenv ("NQ_DRUMS_WRITE_REFERENCES") != nullptr;
    struct Case
    {
        const char* file;
        int factoryKit;
        std::vector<Event> events;
    };
    const Case cases[] {
        { "default-sixteen.f32", -1, sixteenStrokes() },
        { "default-phrase.f32", -1, phrase() },
        { "factory2-phrase.f32", 2, phrase() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto rendered = render (c.factoryKit, c.events);
        const auto file = folder / c.file;
        if (write)
            std::ofstream (file, std::ios::binary)
                .write (reinterpret_cast<const char*> (rendered.data()),
                        static_cast<std::streamsize> (rendered.size() * sizeof (float)));
        std::ifstream in (file, std::ios::binary);
        ASSERT_TRUE (in.good()) << file;
        std::vector<float> kept (rendered.size());
        in.read (reinterpret_cast<char*> (kept.data()), static_cast<std::streamsize> (kept.size() * sizeof (float)));
        ASSERT_EQ (in.gcount(), static_cast<std::streamsize> (kept.size() * sizeof (float)));

        double keptPower = 0.0, differencePower = 0.0;
        bool finite = true;
        for (std::size_t i = 0; i < rendered.size(); ++i)
        {
            finite = finite && std::isfinite (rendered[i]);
            keptPower += static_cast<double> (kept[i]) * kept[i];
            const double d = static_cast<double> (rendered[i]) - kept[i];
            differencePower += d * d;
        }
        ASSERT_TRUE (finite);
        ASSERT_GT (keptPower / static_cast<double> (kept.size()), 1e-8) << "the kept render is silent";
        const double differenceDb = 10.0 * std::log10 (std::max (differencePower, 1e-30) / keptPower);
        RecordProperty (c.file, std::to_string (differenceDb));
        std::printf ("%s: difference %.1f dB\n", c.file, differenceDb);
        EXPECT_LT (differenceDb, toleranceDb);
    }
}
