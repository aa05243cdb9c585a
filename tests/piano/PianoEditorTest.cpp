/*
 * Drives a real editor on a real processor and checks its size, header, rebuilds, language switch,
 * file drops and the exchange between the drawn instrument and the 3D studio. The fixture gets the
 * processor from the plugin's factory function and the editor from the processor, and destroys
 * them in reverse. Parameter changes go through the processor's state and the editor answers them
 * later on the message thread, so tests wait for that thread before they look at the result. The
 * language and the 3D choice outlive one editor, so tests that change them finish with English and
 * with 3D enabled.
 */
#include "PianoViewSupport.h"

#include "nq/piano/ui3d/GrandViewSettings.h"
#include "nq/piano/ui/InstrumentView.h"
#include "nq/piano/ui/PianoEditor.h"
#include "nq/plugins/ui/Choice.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WaitUntil.h"

#include "nq/test/Snapshots.h"
#include "../ui3d/SceneViewTestSupport.h"

#include "../products/LanguageFixture.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace nq::piano;

namespace
{
/** The drawing the panel holds, or none. */
ui::InstrumentView* drawingIn (juce::Component& root)
{
    // The root itself counts as a hit; below it the search goes depth first and the first drawing
    // found wins. Fetch the pointer again after a rebuild, because the new panel holds another
    // drawing.
    if (auto* view = dynamic_cast<ui::InstrumentView*> (&root))
        return view;
    for (auto* child : root.getChildren())
        if (auto* view = drawingIn (*child))
            return view;
    return nullptr;
}

juce::StringArray groupTitles (PianoProcessor& processor)
{
    juce::StringArray titles;
    // A fresh description is asked for at each call, so the titles are in the language chosen at
    // that moment.
    for (const auto& section : processor.describePanel().sections)
        titles.add (section.title);
    return titles;
}

class PianoEditorTest : public nq::test::LanguageFixture
{
protected:
    void SetUp() override
    {
        LanguageFixture::SetUp();
        std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
        piano.reset (dynamic_cast<PianoProcessor*> (created.release()));
        // Does what a host would do before opening the editor: no inputs, two outputs, 48 kHz and
        // blocks of 512 samples.
        piano->setPlayConfigDetails (0, 2, 48000.0, 512);
        piano->prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<PianoEditor*> (piano->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // The editor works on the processor that created it, so it has to go first.
        editor.reset();
        piano.reset();
        LanguageFixture::TearDown();
    }

    // Takes the value in the parameter's own units and converts it to the 0 to 1 scale that JUCE
    // parameters expect. With three models, 1 becomes 0.5 and 2 becomes 1.
    void set (const char* id, float plain)
    {
        auto* p = piano->getParameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // As a member, the setting is in force before SetUp creates the editor. It is declared ahead
    // of the other two, so it is also destroyed after them.
    nq::plugins::ui3d::test::ScopedUi3dSetting noGl { "0" };
    std::unique_ptr<PianoProcessor> piano;
    std::unique_ptr<PianoEditor> editor;
};
} // namespace

TEST_F (PianoEditorTest, OpensWithTheDrawingFirstAndRebuildsOnceForSeveralModelChanges)
{
    auto* first = editor->getPanelView();
    ASSERT_NE (first, nullptr);
    auto* drawing = drawingIn (*first);
    ASSERT_NE (drawing, nullptr);
    EXPECT_EQ (drawing->getHeight(), 410);
    EXPECT_EQ (editor->getScroller().getViewedComponent(), first);
    EXPECT_GE (editor->getWidth(), 760);

    // Three changes in a row without returning to the message loop. The last one is the upright,
    // whose drawing is 360 high instead of 410, so the height shows which model the rebuild used.
    set ("model", 2.0f);
    set ("model", 0.0f);
    set ("model", 1.0f);
    EXPECT_EQ (editor->getPanelView(), first) << "the rebuild waits for the message thread";
    bool later = false;
    // Messages run in the order they were posted. This one is queued behind the editor's own
    // update, so once the flag is set the rebuild has run.
    juce::MessageManager::callAsync ([&later] { later = true; });
    ASSERT_TRUE (nq::test::waitUntil ([&] { return later; }));
    auto* rebuilt = drawingIn (*editor->getPanelView());
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->getHeight(), 360);

    const auto image = test::render (*editor);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "piano-editor-upright"));
    // The header is 40 pixels high, so row 39 is its last one.
    EXPECT_EQ (image.getPixelAt (editor->getWidth() / 2, 39), juce::Colour (0xFF2E2F34)) << "the header's bottom line";
}

TEST_F (PianoEditorTest, HeightFollowsTheLimitAndWidensByTheScrollBarWhenThePanelScrolls)
{
    // The header's 40 pixels and the MIDI player do not scroll; only the panel below them gives
    // way when the height is limited.
    const int fixed = 40 + editor->getMidiPlayerPanel()->getPreferredHeight();
    const int total = fixed + editor->getPanelView()->getPreferredHeight();
    const int preferredWidth = std::max (editor->getPanelView()->getPreferredWidth(), 760);

    editor->setMaximumHeight (total + 100);
    EXPECT_EQ (editor->getHeight(), total);
    EXPECT_EQ (editor->getWidth(), preferredWidth);

    // Now the limit is below the full height. The scroll bar gets its own width beside the panel
    // instead of covering the controls, and the scroller takes what is left under the fixed part.
    editor->setMaximumHeight (740);
    EXPECT_EQ (editor->getHeight(), 740);
    EXPECT_EQ (editor->getWidth(), preferredWidth + editor->getScroller().getScrollBarThickness());
    EXPECT_EQ (editor->getScroller().getBounds(), juce::Rectangle<int> (0, fixed, editor->getWidth(), 740 - fixed));

    // The scrolling area keeps at least 240 pixels, so a limit of 100 is overruled.
    editor->setMaximumHeight (100);
    EXPECT_EQ (editor->getHeight(), fixed + 240) << "never below the lower bound";

    // The header: transpose control 172 wide left of the language buttons, 86 pixels for its caption.
    EXPECT_EQ (editor->getTransposeControl().getBounds(),
               juce::Rectangle<int> (editor->getWidth() - 16 - 68 - 8 - 172, 0, 172, 40));
    EXPECT_EQ (editor->getTransposeControl().getLabel().getWidth(), 86);
    // Counted from the right edge: a margin of 16, then two buttons of 34 each, which make the 68
    // above. A height of 22 in a header of 40 leaves 9 pixels above and below.
    EXPECT_EQ (editor->getLanguageButton (1).getBounds(),
               juce::Rectangle<int> (editor->getWidth() - 16 - 34, 9, 34, 22));
}

TEST_F (PianoEditorTest, GermanRebuildsTextsAndKeepsLibraryScrollAndChoices)
{
    set ("model", 2.0f);
    // The drawing is 410 high for the model at opening as well, so the height alone cannot tell
    // that the rebuild is done; the pending flag must be clear too.
    ASSERT_TRUE (nq::test::waitUntil (
        [&] { return drawingIn (*editor->getPanelView())->getHeight() == 410 && !editor->isUpdatePending(); }));
    editor->getMidiPlayerPanel()->setLibraryOpen (true);
    // A low limit makes the panel scroll; without it there would be no position to keep.
    editor->setMaximumHeight (500);
    editor->getScroller().setViewPosition (0, 120);
    // Read back instead of assuming 120, since the viewport may clamp the position to its range.
    const int scrolled = editor->getScroller().getViewPositionY();
    ASSERT_GT (scrolled, 0);

    editor->chooseLanguage (nq::plugins::i18n::Language::German);
    EXPECT_TRUE (editor->getLanguageButton (1).getToggleState());
    EXPECT_FALSE (editor->getLanguageButton (0).getToggleState());
    EXPECT_TRUE (editor->getMidiPlayerPanel()->isLibraryOpen());
    EXPECT_EQ (editor->getScroller().getViewPositionY(), scrolled);
    EXPECT_EQ (editor->getTransposeControl().getLabel().getText(), "Transponieren");
    EXPECT_TRUE (groupTitles (*piano).contains ("Korpus und Resonanzboden"));

    auto* model = dynamic_cast<nq::plugins::ui::Choice*> (editor->getPanelView()->findControl ("model"));
    ASSERT_NE (model, nullptr);
    // ComboBox ids start at 1 because 0 means no selection, so model 2 has id 3.
    EXPECT_EQ (model->getComboBox().getSelectedId(), 3);
    EXPECT_EQ (model->getComboBox().getText(), juce::String::fromUTF8 ("Konzertflügel"));
    // The box is too narrow for the German name: the tooltip shows it whole.
    EXPECT_EQ (model->getComboBox().getTooltip(), juce::String::fromUTF8 ("Modell: Konzertflügel"));
    // The choice reaches pianos created later, so English has to be restored for the tests that
    // follow.
    ASSERT_TRUE (piano->chooseLanguage (nq::plugins::i18n::Language::English).has_value());
}

TEST_F (PianoEditorTest, DroppedMidiFilesReachTheSongLibrary)
{
    nq::test::ScratchFolder folder;
    const auto song = folder / "song.mid";
    {
        // A song of one note: at 480 ticks per quarter note, the note off at tick 480 makes it one
        // beat long. The block closes the stream at its end, so the file is complete on disk
        // before the editor is asked about it.
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (480);
        file.addTrack (track);
        juce::FileOutputStream out (song);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (file.writeTo (out));
    }
    const auto text = folder / "notes.txt";
    ASSERT_TRUE (text.replaceWithText ("no song"));

    EXPECT_FALSE (editor->isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ song.getFullPathName() }));
    // The drop has two effects: the file enters the library as a single file, and the library
    // opens to show it.
    editor->filesDropped ({ song.getFullPathName() }, 5, 5);
    EXPECT_TRUE (piano->getMidiLibrary().isSingleFile (song));
    EXPECT_TRUE (editor->getMidiPlayerPanel()->isLibraryOpen());
}

TEST_F (PianoEditorTest, WithoutThe3DViewTheSwitchIsHiddenAndAsksForTheDrawing)
{
    EXPECT_FALSE (editor->getStudioButton().isVisible());
    EXPECT_FALSE (editor->getDrawingButton().isVisible());
    EXPECT_FALSE (editor->isStudioShown());
    EXPECT_TRUE (editor->getDrawingButton().getToggleState());
    // With 3D unavailable the request for the studio is turned into one for the drawing, and that
    // is also what gets stored.
    editor->setStudioShown (true, true);
    EXPECT_FALSE (editor->isStudioShown());
    EXPECT_EQ (editor->getStudioPanel(), nullptr);
    EXPECT_FALSE (ui3d::ViewSettings::isEnabled()) << "the request is stored as the drawing";
    // The setting is static and shared by later editors, so it must not stay at the drawing.
    ui3d::ViewSettings::setEnabled (true);
}

TEST_F (PianoEditorTest, TheStudioReplacesTheDrawingSectionAndGivesItBack)
{
    // Availability and the stored choice are read when an editor is made. The fixture's editor was
    // made without 3D, so it is replaced by one created under the new settings.
    editor.reset();
    nq::plugins::ui3d::test::ScopedUi3dSetting allowed { nullptr };
    ui3d::ViewSettings::setEnabled (false);
    editor.reset (dynamic_cast<PianoEditor*> (piano->createEditor()));
    ASSERT_TRUE (editor->getStudioButton().isVisible());
    ASSERT_FALSE (editor->isStudioShown());
    // This is the panel's preferred height with its drawing section, not the drawing itself.
    const auto drawingFirst = editor->getPanelView()->getPreferredHeight();
    // High enough that the limit never cuts the editor, so the heights below can be compared
    // exactly.
    editor->setMaximumHeight (4000);
    const int drawingHeight = editor->getHeight();

    // Calling the handler directly does not flip the button, so the toggle states checked below
    // are set by the editor.
    editor->getStudioButton().onClick();
    EXPECT_TRUE (editor->isStudioShown());
    EXPECT_TRUE (ui3d::ViewSettings::isEnabled());
    ASSERT_NE (editor->getStudioPanel(), nullptr);
    EXPECT_TRUE (editor->getStudioButton().getToggleState());
    EXPECT_FALSE (editor->getDrawingButton().getToggleState());
    EXPECT_EQ (drawingIn (*editor->getPanelView()), nullptr) << "the drawing is not shown beside the studio";
    const int sectionLess = editor->getPanelView()->getPreferredHeight();
    EXPECT_LT (sectionLess, drawingFirst);
    // The panel loses its drawing section and the studio area adds 448: a gap of 4 above, the
    // studio's 436 and a gap of 8 below.
    EXPECT_EQ (editor->getHeight(), drawingHeight - (drawingFirst - sectionLess) + 448);
    const auto studio = editor->getStudioPanel()->getBounds();
    EXPECT_EQ (studio.getX(), 8);
    EXPECT_EQ (studio.getY(), 40 + editor->getMidiPlayerPanel()->getPreferredHeight() + 4);
    EXPECT_EQ (studio.getWidth(), editor->getWidth() - 16);
    EXPECT_EQ (studio.getHeight(), 436);
    EXPECT_EQ (editor->getScroller().getY(), studio.getBottom() + 8);

    editor->getDrawingButton().onClick();
    EXPECT_FALSE (editor->isStudioShown());
    EXPECT_EQ (editor->getStudioPanel(), nullptr);
    EXPECT_NE (drawingIn (*editor->getPanelView()), nullptr);
    EXPECT_EQ (editor->getHeight(), drawingHeight);
    EXPECT_FALSE (ui3d::ViewSettings::isEnabled());
    ui3d::ViewSettings::setEnabled (true);
}

TEST_F (PianoEditorTest, AFailingStudioFallsBackOnceAndKeepsTheSetting)
{
    editor.reset();
    ui3d::ViewSettings::setEnabled (true);
    {
        // 3D is allowed only while the editor is created, so it opens with the studio. After the
        // block the fixture's setting applies again, and the next studio gets a view that fails.
        nq::plugins::ui3d::test::ScopedUi3dSetting allowed { nullptr };
        editor.reset (dynamic_cast<PianoEditor*> (piano->createEditor()));
    }
    ASSERT_TRUE (editor->isStudioShown());
    // The studio made now has a view that cannot run: it reports its failure, here twice.
    editor->rebuildStudio();
    auto* panel = editor->getStudioPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->getView().hasFailed());
    // Two reports before the message loop runs must lead to a single fallback. The panel is the
    // caller here, so the editor has to put off its removal to a later message.
    panel->onViewStatusChanged();
    panel->onViewStatusChanged();
    EXPECT_EQ (editor->getStudioPanel(), panel) << "never destroyed inside its own callback";

    auto* before = editor->getPanelView();
    bool later = false;
    juce::MessageManager::callAsync ([&later] { later = true; });
    ASSERT_TRUE (nq::test::waitUntil ([&] { return later; }));
    EXPECT_FALSE (editor->isStudioShown());
    EXPECT_EQ (editor->getStudioPanel(), nullptr);
    EXPECT_TRUE (editor->getDrawingButton().getToggleState());
    EXPECT_NE (editor->getPanelView(), before);
    EXPECT_NE (drawingIn (*editor->getPanelView()), nullptr);
    // Unlike a click on the drawing button, the fallback leaves the stored choice alone.
    EXPECT_TRUE (ui3d::ViewSettings::isEnabled()) << "the next editor tries 3D again";
}
