/*
 * Runs the sample editor against a live audio device to check what depends on time: the play heads
 * of the waveform and the ruler, and the audition of single notes in Pitch mode. The fixture
 * builds services, editor and window in that order and takes them down in reverse. Tests show a
 * clip, move the transport or press on a note, and read the result through SampleEditorProbe and
 * the preview's state. The window matters because the play head test needs an editor that is
 * really showing.
 */
#include "JackServicesTest.h"

#include "MapsTestSupport.h"
#include "SampleEditorFixture.h"

#include "nq/test/WaitUntil.h"

namespace
{
using nq::test::EditorPress;
using nq::ui::SampleEditor;
namespace fixtures = nq::test::sampleFixtures;

/** A sample editor in a window of its own on a running JACK dummy device; the melody clip runs
    from 2 s to 3.5 s. */
class SampleEditorJackTest : public nq::test::JackServicesTest
{
protected:
    void SetUp() override
    {
        JackServicesTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the set-up would go on to use services that may not exist.
        if (HasFatalFailure())
            return;
        services = std::make_unique<nq::test::SampleEditorServices> (*context, *projectService);
        track = &addTrack ("Vocals");
        clipId = importClip ("Line.wav", 1.5, fixtures::melody, 2.0);
        editor = std::make_unique<SampleEditor> (services->forEditor());
        editor->setSize (1008, 400);
        editor->onError = [this] (const juce::String& message) { errors.add (message); };
        window = std::make_unique<nq::test::MapsWindow> (*editor);
    }

    void TearDown() override
    {
        // The window holds the editor and the editor uses the services, so they are released in
        // that order. The null check covers a SetUp that returned early.
        window.reset();
        editor.reset();
        if (services != nullptr)
            services->preview.stop();
        services.reset();
        JackServicesTest::TearDown();
    }

    juce::String importClip (const juce::String& fileName, double seconds, std::function<float (int, int)> samples,
                             double start)
    {
        const auto file = folder / ("outside/" + fileName);
        nq::test::writeWav (file, seconds, fixtures::rate, 1, std::move (samples));
        auto id = services->clips.importAudioFile (*track, file, start);
        // A failed import is recorded without ending the test and yields an empty id, so the
        // optional is never read without a value.
        EXPECT_TRUE (id) << nq::test::messageOf (id);
        return id ? *id : juce::String();
    }

    void show (const juce::String& id) { editor->setClip (track->itemID.toString(), id); }
    nq::ui::SampleEditorProbe probe() const { return nq::ui::SampleEditorProbe (*editor); }

    std::unique_ptr<nq::test::SampleEditorServices> services;
    std::unique_ptr<SampleEditor> editor;
    std::unique_ptr<nq::test::MapsWindow> window;
    nq::te::AudioTrack* track = nullptr;
    juce::String clipId;
    juce::StringArray errors;
};

TEST_F (SampleEditorJackTest, PlayHeadOnlyOnTheClipTheRulerAlways)
{
    show (clipId);
    ASSERT_TRUE (editor->isShowing());
    struct Case
    {
        double position;
        std::optional<double> head;
    };
    // Both ends of the clip count as on it. Inside, the head is the project position minus the
    // clip's start of 2 s, so 2.75 gives 0.75.
    const Case cases[] { { 1.9, std::nullopt }, { 2.0, 0.0 }, { 2.75, 0.75 }, { 3.5, 1.5 }, { 3.6, std::nullopt } };
    for (const auto& c : cases)
    {
        services->transport.setPositionSeconds (c.position);
        // The timer's work is called directly, so the check does not depend on when the real timer
        // fires.
        editor->timerCallback();
        ASSERT_EQ (probe().getPlayheadClipSeconds().has_value(), c.head.has_value()) << c.position;
        if (c.head)
        {
            EXPECT_NEAR (*probe().getPlayheadClipSeconds(), *c.head, 1e-9) << c.position;
        }
        ASSERT_TRUE (probe().getRuler().getPlayheadSeconds().has_value());
        EXPECT_NEAR (*probe().getRuler().getPlayheadSeconds(), c.position, 1e-9);
    }
    // Empty ids take the clip away, and then the ruler loses its play head too.
    editor->setClip ({}, {});
    editor->timerCallback();
    EXPECT_FALSE (probe().getRuler().getPlayheadSeconds().has_value());
    EXPECT_FALSE (probe().getPlayheadClipSeconds().has_value());
}

TEST_F (SampleEditorJackTest, AuditionOfANoteEndsWithTheNoteAndTheButtonStopsItAtOnce)
{
    editor->setMode (SampleEditor::Mode::Pitch);
    show (clipId);
    ASSERT_EQ (probe().pitch().getNumNotes(), 3);

    // The file plays on after the first note; the editor's timer ends the audition with the note.
    EditorPress (*editor, probe().pitch().getNoteBounds (0).getCentre()).release();
    ASSERT_TRUE (services->preview.isPlaying());
    ASSERT_NE (probe().pitch().getAuditionStopMs(), 0u);
    ASSERT_TRUE (nq::test::waitUntil ([this] { return probe().pitch().getAuditionStopMs() == 0; }));
    EXPECT_FALSE (services->preview.isPlaying());
    // The file lasts 1.5 s, so a position below 1 s shows that the audition was cut off and did
    // not just run out.
    EXPECT_LT (services->preview.getPositionSeconds(), 1.0);

    EditorPress (*editor, probe().pitch().getNoteBounds (2).getCentre()).release();
    ASSERT_TRUE (services->preview.isPlaying());
    probe().pitch().getAuditionButton().triggerClick();
    // triggerClick only posts a message; the button acts once the message loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (probe().pitch().getAuditionButton().getToggleState());
    EXPECT_FALSE (services->preview.isPlaying());
    EXPECT_EQ (probe().pitch().getAuditionStopMs(), 0u);

    // Audition off: a click sounds nothing.
    EditorPress (*editor, probe().pitch().getNoteBounds (1).getCentre()).release();
    EXPECT_FALSE (services->preview.isPlaying());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (SampleEditorJackTest, ALongNoteIsAuditionedForFiveSecondsAtMost)
{
    editor->setMode (SampleEditor::Mode::Pitch);
    // The melody's first 19200 samples are repeated up to 6.5 s and followed by silence, which
    // gives a first note longer than the five-second limit.
    show (importClip (
        "Long.wav", 7.0,
        [] (int channel, int i) { return i < 6.5 * fixtures::rate ? fixtures::melody (channel, i % 19200) : 0.0f; },
        10.0));
    ASSERT_GE (probe().pitch().getNumNotes(), 1);
    ASSERT_TRUE (probe().pitch().getNoteBounds (0).getWidth() > 0);

    const auto before = juce::Time::getMillisecondCounter();
    EditorPress (*editor, probe().pitch().getNoteBounds (0).getCentre()).release();
    const auto after = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (services->preview.isPlaying());
    const auto stop = probe().pitch().getAuditionStopMs();
    // The press happened between the two clock readings, so a limit of exactly 5000 ms gives at
    // most 5000 measured from after and at least 5000 from before. Unsigned subtraction keeps this
    // right when the counter wraps.
    EXPECT_LE (stop - after, 5000u);
    EXPECT_GE (stop - before, 5000u) << "the first note is longer than 5 s";
    // The destructor ends a running audition.
    window.reset();
    editor.reset();
    EXPECT_FALSE (services->preview.isPlaying());
}
} // namespace
