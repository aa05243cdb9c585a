/*
 * Tests the editor with 3D switched off, from its size and page layout to the panels, strips,
 * meters, file drops and saved view settings. The fixture creates the editor through the processor
 * and signs it off there before deleting it. Tests act through buttons, setters or direct timer
 * calls and read the result in the same thread without waiting. The layout checks rebuild the
 * expected rectangles from the page's top edge and the editor's height, so they hold on displays
 * of different heights.
 */
#include "EditorFixtures.h"

#include "nq/drums/kit/NoteZones.h"
#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/ui/DrumsEditor.h"
#include "nq/plugins/ui/CaptionTip.h"

namespace
{
using namespace nq::drums;
using Page = DrumsEditor::Page;

class DrumsEditorTest : public nq::drums::test::PreparedProcessor
{
protected:
    void SetUp() override
    {
        PreparedProcessor::SetUp();
        // The base class has to create the processor first. The cast gives nullptr for any other
        // kind of editor, which the next line turns into a failed setup.
        editor.reset (dynamic_cast<DrumsEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // SetUp may have failed before there was an editor, and TearDown runs even then.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        PreparedProcessor::TearDown();
    }

    std::unique_ptr<DrumsEditor> editor;
};

/** What a click on a radio button that toggles does (synchronously, as the button's own click would). */
void click (juce::Button& radioButton) { radioButton.setToggleState (true, juce::sendNotification); }

TEST_F (DrumsEditorTest, SizeFollowsThePlayerWithinTheDisplay)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto expected = [display] (int player)
    {
        // The space above the page: the 40 of the header plus the player's height, so 108 with the
        // player closed and 284 with its library open.
        const int a = player + 40;
        const int usable = display != nullptr ? static_cast<int> (display->userArea.getHeight() - 60) : a + 892;
        // The page gets between 500 and 892. With the player closed the editor is thus 608 to 1000
        // high: a usable height of 980 is taken as it is, while 550 would still give 608. The
        // upper limit is applied first, so on a very small display the minimum wins.
        return std::max (a + 500, std::min (a + 892, usable));
    };
    EXPECT_EQ (editor->getWidth(), 1180);
    EXPECT_EQ (editor->getHeight(), expected (68));
    // Opening the library raises the player from 68 to 244, and the editor must follow at once in
    // both directions.
    editor->getMidiPlayerPanel().setLibraryOpen (true);
    EXPECT_EQ (editor->getHeight(), expected (244));
    EXPECT_EQ (editor->getMidiPlayerPanel().getHeight(), 244);
    editor->getMidiPlayerPanel().setLibraryOpen (false);
    EXPECT_EQ (editor->getHeight(), expected (68));
}

TEST_F (DrumsEditorTest, PagesShowTheirOwnComponents)
{
    // 3D switched off for the process ("NQ_UI3D" = "0"): the kit is drawn flat and the "3D" button stays hidden.
    EXPECT_FALSE (editor->isShowing3D());
    EXPECT_FALSE (editor->isAvailable3D());

    struct Row
    {
        Page page;
        bool kit, mixer, room;
    };
    // The Kit page comes last because it is already shown at the start. Setting a lit tab again
    // changes no state and sends no notification, so each row has to differ from the page before
    // it.
    for (const Row row : { Row { Page::mixerPage, false, true, false }, Row { Page::roomPage, false, false, true },
                           Row { Page::kitPage, true, false, false } })
    {
        click (editor->getPageTab (row.page));
        SCOPED_TRACE (static_cast<int> (row.page));
        EXPECT_EQ (editor->getPage(), row.page);
        EXPECT_TRUE (editor->getPageTab (row.page).getToggleState());
        EXPECT_EQ (editor->getKitView().isVisible(), row.kit);
        EXPECT_FALSE (editor->getToggle3D().isVisible());
        EXPECT_EQ (editor->getPieceButton (Piece::kick).isVisible(), row.kit);
        EXPECT_EQ (editor->getInspectorViewport().isVisible(), row.kit);
        // The strips are fetched anew in each round, because a page or piece change may replace
        // them.
        for (const auto& strip : editor->getPieceStrips())
            EXPECT_EQ (strip->isVisible(), row.kit);
        EXPECT_EQ (editor->getMixerView().isVisible(), row.mixer);
        EXPECT_EQ (editor->getEffectsLabel().isVisible(), row.mixer);
        EXPECT_EQ (editor->getEffectsViewport().isVisible(), row.mixer);
        EXPECT_EQ (editor->getEqualizerSwitch().isVisible(), row.mixer);
        ASSERT_NE (editor->getEqualizerCurve(), nullptr);
        EXPECT_EQ (editor->getEqualizerCurve()->isVisible(), row.mixer);
        EXPECT_EQ (editor->getRoomView().isVisible(), row.room);
        EXPECT_EQ (editor->getRoomViewport().isVisible(), row.room);
    }

    // The Kit page: picture, the piece row under it, strips to the right of the inspector.
    const int top = 40 + 68;
    EXPECT_EQ (editor->getKitView().getBounds(), juce::Rectangle<int> (0, top, 1180, 400));
    // The twelve piece buttons share 1164 pixels, 97 for each, and lose 2 on either side: x = 10,
    // y = 108 + 403 = 511, width 93.
    EXPECT_EQ (editor->getPieceButton (Piece::kick).getBounds(),
               juce::Rectangle<int> (8 + 2, top + 400 + 3, 1164 / 12 - 4, 24));
    // The Mixer page: the effects area at the bottom.
    const int h = editor->getHeight() - top;
    // The effects area takes what the mixer leaves above 330, held between 150 and 300. An editor
    // 980 high has h = 872 and e = 300, which leaves the mixer 564; at 708, h = 600 and e = 270
    // leave it 322.
    const int e = std::clamp (h - 330, 150, 300);
    EXPECT_EQ (editor->getMixerView().getBounds(), juce::Rectangle<int> (0, top + 8, 1180, h - e - 8));
    EXPECT_EQ (editor->getEqualizerCurve()->getBounds(), juce::Rectangle<int> (8, top + h - e + 22, 500, e - 26));
    // The switch ends flush with the curve's right edge, from x = 452 to 508, in the strip just
    // above it.
    EXPECT_EQ (editor->getEqualizerSwitch().getBounds(), juce::Rectangle<int> (8 + 500 - 56, top + h - e + 1, 56, 20));
    // The Room page: the plan on top, the panel under it.
    EXPECT_EQ (editor->getRoomView().getBounds(), juce::Rectangle<int> (0, top, 1180, 400));
    EXPECT_EQ (editor->getRoomViewport().getBounds(), juce::Rectangle<int> (8, top + 408, 1164, h - 408));
}

TEST_F (DrumsEditorTest, OnlyTheShownPagesTabIsLit)
{
    for (const Page page : { Page::mixerPage, Page::roomPage, Page::kitPage, Page::roomPage })
    {
        click (editor->getPageTab (page));
        ASSERT_EQ (editor->getPage(), page);
        // All three tabs are checked after each click, since a tab left lit from the page before
        // would not show by looking at the new one alone.
        for (const Page tab : { Page::kitPage, Page::mixerPage, Page::roomPage })
            EXPECT_EQ (editor->getPageTab (tab).getToggleState(), tab == page)
                << static_cast<int> (page) << " " << static_cast<int> (tab);
    }
}

TEST_F (DrumsEditorTest, PanelsFitTheirViewportsWidthAtEverySize)
{
    // The viewports scroll vertically only: whatever lies right of their width could not be reached.
    const auto fits = [] (juce::Viewport& viewport, const juce::String& what)
    {
        const auto* panel = viewport.getViewedComponent();
        // A failed ASSERT returns from this lambda only, and the loops below go on with the next
        // panel. That return is also why the lambda must not give back a value.
        ASSERT_NE (panel, nullptr) << what;
        // The maximum visible width already leaves out a vertical scroll bar that is shown, so
        // content that fits it is not hidden behind the bar either.
        EXPECT_LE (panel->getWidth(), viewport.getMaximumVisibleWidth()) << what;
        for (auto* child : panel->getChildren())
            EXPECT_LE (child->getRight(), panel->getWidth()) << what;
    };
    // The low size forces more scrolling than the high one, and with it the narrower visible
    // width.
    for (const int height : { 708, 980 })
    {
        editor->setSize (1180, height);
        // Strips 0 to 15 are the channels and 16 is the master, whose panel has to fit as well.
        for (std::size_t strip = 0; strip < 17; ++strip)
        {
            editor->setEffectsStrip (strip);
            fits (editor->getEffectsViewport(), "effects " + juce::String (strip) + " at " + juce::String (height));
        }
        for (const Piece piece : allPieces)
        {
            editor->selectPiece (piece);
            fits (editor->getInspectorViewport(), "inspector " + juce::String (static_cast<int> (piece)));
        }
        fits (editor->getRoomViewport(), "room");
    }
}

TEST_F (DrumsEditorTest, TheKitPictureGivesWayToARowOfParametersAndWholeStripsOnASmallScreen)
{
    struct Case
    {
        int available; // below the player
        bool browser; // the 3D view's gear browser under the picture
        int picture;
    };
    // 892: a 1920 x 1080 screen; 600 and 572: 1366 x 768 without and with a desktop panel. Below the
    // piece row the strips need more than a row of sections.
    const int row = nq::plugins::ui::PanelView::sectionHeight();
    // The strips' own minimum plus 8 of margin is the height that the picture must leave free.
    const int strips = ChannelStrip::minimumMicrophoneHeight + 8;
    ASSERT_GT (strips, row + 12);
    // A tall page gives the picture its full 400. On a lower one it gets what is left after the
    // browser's 112, the piece row's 34 and the strips. It does not shrink below 160, unless the
    // whole space is smaller than that, as with 120.
    const Case cases[] = { { 892, false, 400 },
                           { 892, true, 400 },
                           { 600, false, 600 - 34 - strips },
                           { 600, true, 600 - 112 - 34 - strips },
                           { 572, true, 572 - 112 - 34 - strips },
                           { 300, true, 160 },
                           { 120, false, 120 } };
    for (const auto& c : cases)
    {
        const auto picture = DrumsEditor::kitPictureHeight (c.available, c.browser);
        EXPECT_EQ (picture, c.picture) << c.available << " " << c.browser;
        // At 300 and 120 the picture's own minimum wins over the strips, so their height is not
        // promised there.
        if (c.available >= 572)
        {
            EXPECT_GE (c.available - picture - (c.browser ? DrumsEditor::kitBrowserHeight : 0) - 34, strips)
                << c.available;
        }
    }

    // The drawn kit at 1366 x 768: the inspector shows a full row of sections and the snare's two
    // strips their whole height, side by side.
    editor->setSize (1180, 708);
    EXPECT_GE (editor->getInspectorViewport().getHeight(), row);
    const auto& shown = editor->getPieceStrips();
    ASSERT_EQ (shown.size(), 2u);
    for (const auto& strip : shown)
        EXPECT_GE (strip->getHeight(), ChannelStrip::minimumMicrophoneHeight);
    EXPECT_FALSE (shown[0]->getBounds().intersects (shown[1]->getBounds()));
}

TEST_F (DrumsEditorTest, TheInspectorsCaptionsLeaveOutThePiecesPrefix)
{
    // The inspector shows one piece under its name; hosts still list "SN Tuning" to tell pieces apart.
    for (const Piece piece : { Piece::snare, Piece::kick, Piece::crash2 })
    {
        // Counts the captions compared, so that a piece without sections cannot pass just because
        // its loops never ran.
        int named = 0;
        for (const auto& section : processor->describePiece (piece).sections)
            for (const auto& control : section.controls)
            {
                // Other kinds of control have no parameter behind them whose name could be
                // compared.
                if (control.kind != nq::plugins::ui::Control::parameter)
                    continue;
                const auto* parameter = processor->getParameterState().getParameter (control.parameterId);
                ASSERT_NE (parameter, nullptr) << control.parameterId;
                // For the snare, the prefix "SN" and the caption "Tuning" must add up to the
                // host's "SN Tuning". A caption that kept its prefix would double it and fail.
                EXPECT_EQ (juce::String (piecePrefix (piece)) + " " + control.text, parameter->getName (64))
                    << control.parameterId;
                ++named;
            }
        EXPECT_GT (named, 3);
    }
}

TEST_F (DrumsEditorTest, TheInspectorAndTheRoomPanelShowEveryCaptionAndChoiceWhole)
{
    // On a 1366 x 768 screen too: the panels are wide enough for "Recording (measured)", "Mic
    // Center <-> Edge" and "Overhead Spacing", so none needs its tooltip to be read.
    const auto shortenedIn = [] (juce::Component& panel)
    {
        juce::StringArray shortened;
        // A std::function, because the lambda has to call itself by name; it captures that name by
        // reference and is used only while this call runs.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&c);
                label != nullptr && nq::plugins::ui::isShortened (*label))
                shortened.add (label->getText());
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (panel);
        return shortened.joinIntoString (" | ");
    };
    editor->setSize (1180, 708);
    for (const Piece piece : allPieces)
    {
        editor->selectPiece (piece);
        // Fetched after selectPiece, which puts a new inspector in place of the old one.
        auto* inspector = editor->getInspector();
        ASSERT_NE (inspector, nullptr);
        if (piece == Piece::snare)
            nq::drums::test::snapshot (*inspector, "kettavo_inspector_snare");
        EXPECT_EQ (shortenedIn (*inspector), "") << pieceInfo (piece).name;
    }
    for (const bool studio : { false, true })
    {
        editor->setShow3D (studio, false);
        editor->showPage (DrumsEditor::Page::roomPage);
        ASSERT_NE (editor->getRoomPanel(), nullptr);
        EXPECT_EQ (shortenedIn (*editor->getRoomPanel()), "") << studio;
    }
}

TEST_F (DrumsEditorTest, PiecesBringTheirStripsAndInspector)
{
    const std::pair<Piece, std::vector<juce::String>> cases[] = {
        { Piece::kick, { "Kick In", "Kick Out" } },
        { Piece::snare, { "Snare Top", "Snare Bot" } },
        { Piece::crash1, { "Crash 1" } },
        { Piece::tom3, { "Tom 3" } },
    };
    for (const auto& [piece, names] : cases)
    {
        // Kept for the comparison only. The old inspector may be gone after the click, so nothing
        // may be read through this pointer.
        const auto* before = editor->getInspector();
        // Neighbouring cases name different pieces, since clicking the lit button again would
        // change nothing and leave the inspector as it was.
        click (editor->getPieceButton (piece));
        EXPECT_EQ (editor->getSelectedPiece(), piece);
        EXPECT_EQ (editor->getKitView().getSelected(), piece);
        EXPECT_TRUE (editor->getPieceButton (piece).getToggleState());
        EXPECT_NE (editor->getInspector(), before);
        EXPECT_EQ (editor->getInspectorViewport().getViewedComponent(), editor->getInspector());
        // A piece shows one strip for each of its microphones: two for the kick and the snare, one
        // for a crash or a tom. The loop below relies on this count when it indexes the strips.
        ASSERT_EQ (editor->getPieceStrips().size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            EXPECT_EQ (editor->getPieceStrips()[i]->getNameLabel().getText(), names[i]);
            EXPECT_EQ (editor->getPieceStrips()[i]->getWidth(), 66);
        }
    }
}

TEST_F (DrumsEditorTest, EffectsOfAStripOpenOnTheMixerPage)
{
    EXPECT_EQ (editor->getEffectsStrip(), 0u);
    EXPECT_EQ (editor->getEffectsLabel().getText(), "Effects: Kick In");

    // 40 is past the end and is held to the last strip, 16, the master. The mixer's mark must move
    // there from strip 0, so that one strip at most looks open.
    editor->setEffectsStrip (40);
    EXPECT_EQ (editor->getEffectsStrip(), 16u);
    EXPECT_EQ (editor->getEffectsLabel().getText(), "Effects: Master");
    EXPECT_TRUE (editor->getMixerView().getStrip (16).isEffectsShown());
    EXPECT_FALSE (editor->getMixerView().getStrip (0).isEffectsShown());
    EXPECT_EQ (editor->getEffectsViewport().getViewedComponent(), editor->getEffectsPanel());

    // The EQ switch follows the shown strip's own "eq" parameter.
    auto* masterEq = processor->getParameterState().getParameter ("master.fx.eq");
    ASSERT_NE (masterEq, nullptr);
    // Flips whatever state the switch has, so the test does not depend on the default. The
    // synchronous notification runs the handler before the parameter is read.
    editor->getEqualizerSwitch().setToggleState (!editor->getEqualizerSwitch().getToggleState(),
                                                 juce::sendNotificationSync);
    // The parameter's value runs from 0 to 1, and 0.5 or more counts as on.
    EXPECT_EQ (masterEq->getValue() >= 0.5f, editor->getEqualizerSwitch().getToggleState());

    // A Kit-page strip's "FX" button shows its effects and switches to the Mixer page.
    click (editor->getPieceButton (Piece::snare));
    ASSERT_EQ (editor->getPieceStrips().size(), 2u);
    // Runs the handler directly, so nothing has to wait for a message. Index 1 is the snare's
    // bottom microphone, which shows that the strip passes on its own channel and not simply the
    // piece's first.
    editor->getPieceStrips()[1]->getEffectsButton().onClick();
    EXPECT_EQ (editor->getPage(), Page::mixerPage);
    EXPECT_EQ (editor->getEffectsStrip(), static_cast<std::size_t> (Channel::snareBottom));
    EXPECT_EQ (editor->getEffectsLabel().getText(), "Effects: Snare Bot");
}

TEST_F (DrumsEditorTest, MetersFallAndHitsReachTheShownKitView)
{
    const int note = auditionNote (Piece::snare);
    // The audition is queued for the audio side, so a block has to be rendered before there is a
    // level or a hit, and the editor's timer has to run before either can be seen.
    processor->audition (note, 1.0f);
    renderBlock();
    editor->timerCallback();
    const float first = editor->levelDb (Channel::snareTop);
    EXPECT_GT (first, -60.0f);
    // The flat view is shown, so it takes the hit.
    editor->getKitView().timerCallback();
    EXPECT_GT (editor->getKitView().getFlash (Piece::snare), 0.0f);
    // The hit must light its own piece alone.
    EXPECT_EQ (editor->getKitView().getFlash (Piece::kick), 0.0f);

    // No new peak: the shown level falls 0.8 dB per tick.
    for (int i = 0; i < 3; ++i)
        editor->timerCallback();
    // No block is rendered between the ticks, so three of them lower the level by 3 * 0.8 = 2.4
    // dB.
    EXPECT_NEAR (editor->levelDb (Channel::snareTop), first - 2.4f, 1e-4f);
}

TEST_F (DrumsEditorTest, DroppedMidiFilesReachThePlayer)
{
    const auto song = folder.get().getChildFile ("beat.mid");
    {
        juce::MidiMessageSequence track;
        // One snare note, 38 on channel 10 in General MIDI, held for 480 ticks. At 480 ticks per
        // quarter note that is one beat.
        track.addEvent (juce::MidiMessage::noteOn (10, 38, 0.8f), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (10, 38), 480.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);
        // The stream closes at the end of this block, so the file is complete before the editor
        // reads it.
        juce::FileOutputStream out (song);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (midi.writeTo (out));
    }
    const auto text = folder.get().getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("x"));

    EXPECT_FALSE (editor->isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ song.getFullPathName() }));
    // A mixed drop is sorted file by file: the song enters the library and the text file is left
    // out, without the whole drop being refused.
    editor->filesDropped ({ song.getFullPathName(), text.getFullPathName() }, 10, 600);
    const auto& songs = processor->getMidiPlayback().library.getSongs();
    ASSERT_EQ (songs.size(), 1u);
    EXPECT_EQ (songs[0], song);
}

TEST_F (DrumsEditorTest, NoSettingsFileIsWrittenUntilTheUserChangesTheView)
{
    const auto file = DrumsEditor::viewSettingsFile();
    EXPECT_FALSE (file.exists());
    // Visiting pages and picking a piece are not view changes, even though the Room page has a
    // camera of its own in the studio.
    for (const Page page : { Page::roomPage, Page::mixerPage, Page::kitPage })
        editor->showPage (page);
    editor->selectPiece (Piece::ride);
    EXPECT_FALSE (file.exists());
    // The second argument asks for the choice to be saved. 3D is not available here, so the file
    // is written with the state really shown, false, and not with the one asked for.
    editor->setShow3D (true, true);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (editor->isShowing3D());
    EXPECT_EQ (readViewSettings (file), (ViewSettings { false, 1, 0 }));
}

TEST_F (DrumsEditorTest, PagesLookRight)
{
    editor->selectPiece (Piece::kick);
    for (const auto& [page, name] :
         { std::pair { Page::kitPage, "kettavo_editor_kit" }, std::pair { Page::mixerPage, "kettavo_editor_mixer" },
           std::pair { Page::roomPage, "kettavo_editor_room" } })
    {
        editor->showPage (page);
        const auto image = nq::drums::test::snapshot (*editor, name);
        // Compares no pixels with a stored picture; more than 30 colours is enough to tell a drawn
        // page from a blank one. The snapshot's name lets a person look at the page too.
        EXPECT_GT (nq::drums::test::distinctColours (image), 30) << name;
    }
}
} // namespace
