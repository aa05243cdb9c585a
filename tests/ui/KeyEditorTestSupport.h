/*
 * Builds the services a key editor needs, makes the editor on request and catches the menus it
 * would show. SetUp() creates the services, sets the tempo and adds a track with one clip; a test
 * then calls makeEditor(), picks box items with choose() and reads the outcome through probe() and
 * snapshot(). The services are made in order of dependence and released in reverse. CapturedMenus
 * works alongside, for as long as a test keeps it alive.
 */
#pragma once

#include "KeyEditorProbe.h"
#include "LanesTestSupport.h"

#include "nq/services/clips/ClipService.h"
#include "nq/services/midi/ExpressionMapService.h"
#include "nq/services/midi/NotePreviewService.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/services/midi/StepInputService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/editors/KeyEditor.h"
#include "nq/ui/window/MenuSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** Every service a key editor takes, over a project with one four-beat clip (two seconds at
    120 BPM) on the track "Keys"; the editor itself is made by each test. */
template <typename Base>
class KeyEditorServices : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // Base is a template parameter, so inherited names are not found unqualified; hence the
        // full name here and this-> below.
        if (::testing::Test::HasFatalFailure())
            return;
        auto& project = *this->projectService;
        clips = std::make_unique<services::MidiClipService> (project);
        controllers = std::make_unique<services::MidiControllerService> (project);
        preview = std::make_unique<services::NotePreviewService> (project);
        transport = std::make_unique<services::TransportService> (project);
        timeline = std::make_unique<services::TimelineService> (project);
        signatures = std::make_unique<services::SignatureService> (project);
        tracks = std::make_unique<services::TrackService> (project);
        clipService = std::make_unique<services::ClipService> (project);
        // Step input takes the clip service and the maps take the track service, so both come
        // after those.
        stepInput = std::make_unique<services::StepInputService> (project, *clips);
        maps = std::make_unique<services::ExpressionMapService> (project, *tracks, this->folder / "maps");
        // The tempo is set before the clip is made: 2 seconds at 120 BPM are 2 x 120 / 60 = 4
        // beats, while 60 BPM would give 2.
        timeline->setTempoBpm (120.0);
        keysTrack = &this->addTrack ("Keys");
        clipId = newClip (*keysTrack, 0.0);
    }

    void TearDown() override
    {
        // The editor goes first because it was given the services. After a SetUp() that stopped
        // early, resetting the empty pointers does nothing.
        editor.reset();
        maps.reset();
        stepInput.reset();
        clipService.reset();
        tracks.reset();
        signatures.reset();
        timeline.reset();
        transport.reset();
        preview.reset();
        controllers.reset();
        clips.reset();
        Base::TearDown();
    }

    juce::String newClip (te::AudioTrack& track, double startSeconds)
    {
        // A failure is reported with EXPECT, since ASSERT cannot be used in a function that
        // returns a value; the caller then gets an empty id.
        auto id = clips->createEmptyClip (track, startSeconds, 2.0);
        EXPECT_TRUE (id) << messageOf (id);
        return id ? *id : juce::String();
    }

    // Passing false hands the editor null for step input and maps, for tests of an editor without
    // them.
    void makeEditor (bool withStepInputAndMaps = true)
    {
        editor = std::make_unique<ui::KeyEditor> (ui::KeyEditor::Services {
            *clips, *controllers, *preview, *transport, *timeline, *signatures,
            withStepInputAndMaps ? stepInput.get() : nullptr, withStepInputAndMaps ? maps.get() : nullptr });
        editor->setSize (1400, 700);
        editor->onError = [this] (const juce::String& message) { errors.add (message); };
    }

    // A copy of the clip's state at this moment, so it must be taken again after an edit. The clip
    // must still exist.
    services::MidiClipInfo snapshot() const { return *clips->getClip (clipId); }

    /** The editor's parts, controls and settings, which its owner never reads. */
    ui::KeyEditorProbe probe() const { return ui::KeyEditorProbe (*editor); }

    /** The id of the item with this text in a box (its submenus included), 0 for none. */
    static int idOf (juce::ComboBox& box, const juce::String& text)
    {
        // The first match wins when two items share a text.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                return box.getItemId (i);
        return 0;
    }

    static void choose (juce::ComboBox& box, const juce::String& text)
    {
        const auto id = idOf (box, text);
        // This leaves only choose(); the calling test runs on with the failure recorded.
        ASSERT_NE (id, 0) << text;
        // Sent synchronously, so the box's change handlers have run when this returns.
        box.setSelectedId (id, juce::sendNotificationSync);
    }

    std::unique_ptr<services::MidiClipService> clips;
    std::unique_ptr<services::MidiControllerService> controllers;
    std::unique_ptr<services::NotePreviewService> preview;
    std::unique_ptr<services::TransportService> transport;
    std::unique_ptr<services::TimelineService> timeline;
    std::unique_ptr<services::SignatureService> signatures;
    std::unique_ptr<services::TrackService> tracks;
    std::unique_ptr<services::ClipService> clipService;
    std::unique_ptr<services::StepInputService> stepInput;
    std::unique_ptr<services::ExpressionMapService> maps;
    std::unique_ptr<ui::KeyEditor> editor;
    te::AudioTrack* keysTrack = nullptr;
    juce::String clipId;
    juce::StringArray errors;
};

using KeyEditorTest = KeyEditorServices<ServicesTest>;

/** Takes every menu the views show and keeps it with its reply, for the test to read and answer. */
class CapturedMenus
{
public:
    CapturedMenus()
        : handler (
              [this] (juce::PopupMenu menu, const juce::PopupMenu::Options&, ui::MenuReply reply)
              {
                  // Both lists grow together, so replies[i] answers menus[i]. Nothing is answered
                  // here: the view waits until the test calls the reply.
                  menus.push_back (std::move (menu));
                  replies.push_back (std::move (reply));
              })
    {
    }

    std::vector<juce::PopupMenu> menus;
    std::vector<ui::MenuReply> replies;

private:
    // Declared last, so it is destroyed before the lists its callback writes to.
    ui::ScopedMenuHandler handler;
};
} // namespace nq::test
