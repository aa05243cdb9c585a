/*
 * Checks the actions that open and insert MIDI clips and bake tracks, calling them as plain
 * functions with real services and editors. The fixture builds the list, key and drum editors on
 * the services of its base and bundles them with a callback that records which tab was asked for.
 * A test then reads the outcome from the clip each editor holds, the recorded tabs and the errors
 * collected through showError.
 */
#include "WindowActionsFixture.h"

#include "nq/engine/NqUIBehaviour.h"
#include "nq/services/midi/StepInputService.h"
#include "nq/te/engine/Engine.h"
#include "nq/ui/lanes/ClipOpening.h"
#include "nq/ui/editors/DrumEditor.h"
#include "nq/ui/editors/KeyEditor.h"
#include "nq/ui/editors/ListEditor.h"

namespace clipOpeningTests
{
class ClipOpeningTest : public nq::test::WindowActionsTest
{
protected:
    void SetUp() override
    {
        WindowActionsTest::SetUp();
        // The base SetUp() may have skipped or failed, and returning from it does not stop this
        // function; going on would use services that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        context->registerInternalPlugins();
        // Keeps the edit's temporary files inside the test's own folder.
        edit().setTempDirectory (folder / "temp");
        auto& r = *rest;
        keyEditor = std::make_unique<nq::ui::KeyEditor> (nq::ui::KeyEditor::Services {
            r.midiClips, r.controllers, r.notePreview, r.transport, r.timeline, r.signatures });
        drumEditor = std::make_unique<nq::ui::DrumEditor> (nq::ui::DrumEditor::Services {
            r.midiClips, r.notePreview, r.transport, r.timeline, r.drumMaps, r.tracks, r.sampler });
        listEditor = std::make_unique<nq::ui::ListEditor> (r.midiClips, r.timeline);
        // Bundles references, so the three editors must outlive it. The callback only notes the
        // tab number, since there is no tab view here to switch.
        editors = std::make_unique<nq::ui::MidiEditors> (
            nq::ui::MidiEditors { *listEditor, *keyEditor, *drumEditor, [this] (int tab) { tabs.push_back (tab); } });
    }
    void TearDown() override
    {
        // Goes first because it refers to the editors below; these in turn must go before the base
        // fixture's services.
        editors.reset();
        listEditor.reset();
        drumEditor.reset();
        keyEditor.reset();
        WindowActionsTest::TearDown();
    }

    nq::te::AudioTrack& instrumentTrack (const juce::String& name)
    {
        const auto instruments = rest->plugins.getAvailableInstruments();
        // GoogleTest's ASSERT macros need a function without a return value, so this helper
        // records failures with EXPECT.
        EXPECT_FALSE (instruments.isEmpty());
        auto created = rest->tracks.createInstrumentTrack (name, instruments[0].identifier);
        EXPECT_TRUE (created) << nq::test::messageOf (created);
        // The first star opens the result, the second follows the track pointer in it.
        return **created;
    }

    nq::engine::NqUIBehaviour& behaviour()
    {
        // Casting to a reference throws if the engine runs with another behaviour class, so the
        // test stops at the cause.
        return dynamic_cast<nq::engine::NqUIBehaviour&> (context->getEngine().getUIBehaviour());
    }

    std::unique_ptr<nq::ui::KeyEditor> keyEditor;
    std::unique_ptr<nq::ui::DrumEditor> drumEditor;
    std::unique_ptr<nq::ui::ListEditor> listEditor;
    std::unique_ptr<nq::ui::MidiEditors> editors;
    // Tab numbers in the order they were asked for: 5 goes with the drum editor, 2 with the key
    // editor.
    std::vector<int> tabs;
};

TEST_F (ClipOpeningTest, BakeFailuresAreShownAndACancelledRenderIsNot)
{
    auto services = ui();
    auto& audio = addTrack ("Vocals");
    nq::ui::performBake (services, &audio, nq::ui::BakeAction::bakeTrack, -1, showError);
    EXPECT_EQ (errors, juce::StringArray {
                           "Bake Track is only available on instrument tracks. On audio tracks, use Bake Inserts." });
    // Three calls that must stay silent: unbaking an audio track, no track at all, and an action
    // value outside the named ones. The error count stays at the one from above.
    nq::ui::performBake (services, &audio, nq::ui::BakeAction::unbake, -1, showError);
    nq::ui::performBake (services, nullptr, nq::ui::BakeAction::bakeTrack, -1, showError);
    nq::ui::performBake (services, &audio, static_cast<nq::ui::BakeAction> (7), -1, showError);
    EXPECT_EQ (errors.size(), 1);

    auto& synth = instrumentTrack ("Lead");
    ASSERT_TRUE (rest->midiClips.createEmptyClip (synth, 0.0, 2.0));
    // First the service is called directly, to prove that this setting really ends the bake with
    // the cancelled code. Without that proof, the silence of performBake() below could just as
    // well mean that the bake went through.
    behaviour().cancelNextTaskAfterSteps (0);
    const auto direct = rest->bakes.bakeTrack (synth);
    ASSERT_FALSE (direct);
    ASSERT_EQ (direct.error().code, nq::core::ErrorCode::cancelled) << nq::test::messageOf (direct);

    // The setting covers the next task only, and the direct call has used it up.
    behaviour().cancelNextTaskAfterSteps (0);
    nq::ui::performBake (services, &synth, nq::ui::BakeAction::bakeTrack, -1, showError);
    behaviour().cancelNextTaskAfterSteps (-1);
    EXPECT_EQ (errors.size(), 1) << errors.joinIntoString ("\n");
    // No message is not enough: the cancelled bake must also leave the track unbaked.
    EXPECT_FALSE (rest->tracks.getTrackInfo (synth).baked);
}

TEST_F (ClipOpeningTest, AClipOpensInTheDrumEditorWithADrumMapElseInTheKeyEditor)
{
    auto services = ui();
    auto& keys = instrumentTrack ("Keys");
    auto& drums = instrumentTrack ("Drums");
    // The drum map on the track is what sends its clips to the drum editor; both tracks are
    // otherwise made the same way.
    ASSERT_TRUE (rest->drumMaps.setMapForTrack (drums, nq::services::DrumMapService::gmMap().id));
    const auto keysClip = rest->midiClips.createEmptyClip (keys, 0.0, 2.0);
    const auto drumsClip = rest->midiClips.createEmptyClip (drums, 0.0, 2.0);
    ASSERT_TRUE (keysClip && drumsClip);

    nq::ui::openMidiClip (services, *editors, *drumsClip);
    EXPECT_EQ (drumEditor->getClipId(), *drumsClip);
    // The list editor follows along in both cases, whichever editor comes to the front.
    EXPECT_EQ (listEditor->getClipId(), *drumsClip);
    nq::ui::openMidiClip (services, *editors, *keysClip);
    EXPECT_EQ (keyEditor->getClipId(), *keysClip);
    EXPECT_EQ (listEditor->getClipId(), *keysClip);
    // Opening a clip in the key editor does not take the drum editor's clip away.
    EXPECT_EQ (drumEditor->getClipId(), *drumsClip);
    nq::ui::openMidiClip (services, *editors, "no-such-clip");
    EXPECT_EQ (drumEditor->getClipId(), *drumsClip) << "an unknown clip goes to the key editor";
    EXPECT_EQ (tabs, (std::vector<int> { 5, 2, 2 }));
}

TEST_F (ClipOpeningTest, InsertingAnEmptyClipNeedsAnInstrumentOrMidiTrack)
{
    auto services = ui();
    auto& audio = addTrack ("Vocals");
    auto group = rest->tracks.createGroupTrack ("Bus");
    ASSERT_TRUE (group);
    // The cast gives the null pointer the same type as the other two; a braced list in a
    // range-based for needs one common type.
    for (auto* selected : { static_cast<nq::te::AudioTrack*> (nullptr), &audio, *group })
    {
        view->selectTrack (selected);
        nq::ui::insertMidiClipAtCursor (services, *view, *editors, showError);
    }
    EXPECT_EQ (errors, juce::StringArray ({ "Please select an instrument or MIDI track first.",
                                            "Please select an instrument or MIDI track first.",
                                            "Please select an instrument or MIDI track first." }));
    // A refused insert must not switch tabs either.
    EXPECT_TRUE (tabs.empty());

    // one bar at the play position: 10 s to 12 s at 120 BPM in 4/4
    auto& synth = instrumentTrack ("Keys");
    view->selectTrack (&synth);
    rest->transport.setPositionSeconds (10.0);
    nq::ui::insertMidiClipAtCursor (services, *view, *editors, showError);
    EXPECT_EQ (errors.size(), 3);
    // The insert returns no id here, but it opens the new clip. This track has no drum map, so the
    // id can be read from the key editor.
    const auto opened = keyEditor->getClipId();
    ASSERT_TRUE (opened.isNotEmpty());
    const auto clip = rest->midiClips.getClip (opened);
    ASSERT_TRUE (clip);
    EXPECT_NEAR (clip->startSeconds, 10.0, 1.0e-6);
    // The start is kept in seconds but the length in beats: one bar of 4 beats at 120 BPM converts
    // to 2.0 s.
    EXPECT_NEAR (rest->timeline.beatsToSeconds (clip->lengthBeats), 2.0, 1.0e-6);
    EXPECT_EQ (clip->name, "MIDI");
    EXPECT_EQ (tabs, std::vector<int> { 2 });

    auto midiTrack = rest->externalMidi.createMidiTrack ("MIDI 1");
    ASSERT_TRUE (midiTrack);
    view->selectTrack (*midiTrack);
    nq::ui::insertMidiClipAtCursor (services, *view, *editors, showError);
    // Still the three messages from the refused selections, so the MIDI track was accepted; the
    // second tab entry shows that its clip was opened as well.
    EXPECT_EQ (errors.size(), 3) << errors.joinIntoString ("\n");
    EXPECT_EQ (tabs.size(), 2u);
}
} // namespace clipOpeningTests
