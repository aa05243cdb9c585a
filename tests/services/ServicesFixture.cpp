/*
 * Writes the WAV and MIDI files that tests read, and runs the life cycle of ServicesTest. One
 * engine context lasts for a suite, while the project service and its project "Song" are made anew
 * for each test. The context has to exist before SetUp and outlive the service built on it.
 */
#include "ServicesFixture.h"

#include "nq/te/model/TrackUtilities.h"
#include "nq/test/TemporaryHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace nq::test
{
void writeWav (const juce::File& file, double seconds, double rate, int channels,
               std::function<float (int, int)> sampleAt)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream appends to a file that exists, so an older one has to be deleted first.
    file.deleteFile();
    // Rounded rather than cut off, so that a product just below a whole number does not lose a
    // sample.
    const int length = (int)std::lround (seconds * rate);
    juce::AudioBuffer<float> buffer (channels, length);
    // A new AudioBuffer is not zeroed. Without sampleAt this makes the file silent.
    buffer.clear();
    if (sampleAt)
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, sampleAt (c, i));

    juce::WavAudioFormat wav;
    // The writer takes over the stream, and its destruction at the end of the function completes
    // the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned)channels, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
}

void writeMidiFile (const juce::File& file, const std::vector<MidiTrackEvents>& tracks, int ticksPerQuarter)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    for (const auto& events : tracks)
    {
        juce::MidiMessageSequence sequence;
        for (const auto& [tick, message] : events)
        {
            // The caller's events are const, so the tick is set on a copy.
            auto m = message;
            m.setTimeStamp (tick);
            sequence.addEvent (m);
        }
        sequence.updateMatchedPairs();
        midi.addTrack (sequence);
    }
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out));
}

void ServicesTest::SetUpTestSuite()
{
    if (context == nullptr)
    {
        // each suite starts from no settings, as each test does under ctest: favourites or
        // devices an earlier suite stored would otherwise meet a repeated or shuffled run
        forgetApplicationData ("Tolvane");
        context = new engine::EngineContext ("Tolvane");
    }
}

void ServicesTest::TearDownTestSuite()
{
    delete context;
    // The pointer is shared by the suites derived from this class. Clearing it lets the next suite
    // create its own context.
    context = nullptr;
}

void ServicesTest::SetUp()
{
    projectService = std::make_unique<services::ProjectService> (*context);
    auto created = projectService->createProject (folder.get(), "Song");
    ASSERT_TRUE (created) << messageOf (created);
}

void ServicesTest::TearDown()
{
    projectService.reset();
    // Messages still queued are delivered now, so that they do not run into the next test.
    deliverPendingMessages();
}

te::AudioTrack& ServicesTest::addTrack (const juce::String& name)
{
    // The engine call takes a total, not a number to add, so one more than the present count
    // appends a single track, which is then the last.
    const int count = te::getAudioTracks (edit()).size();
    edit().ensureNumberOfAudioTracks (count + 1);
    auto* track = te::getAudioTracks (edit()).getLast();
    track->setName (name);
    return *track;
}
} // namespace nq::test
