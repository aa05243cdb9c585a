/*
 * Runs the editor with its 3D studio allowed but off screen, and checks how the studio and the
 * flat drawing share the page. The fixture sets the environment switch before a test calls open(),
 * since the editor must find it when it is created. Page changes, strikes, a failure callback and
 * saved settings then go through the public methods, and the tests read back visibility, bounds,
 * cameras and the settings file. Timers are stepped by hand, so a strike arrives when a test asks
 * for it.
 */
#include "EditorFixtures.h"

#include "nq/drums/kit/NoteZones.h"
#include "nq/drums/ui/DrumsEditor.h"
#include "nq/test/WaitUntil.h"

namespace
{
using namespace nq::drums;
using Page = DrumsEditor::Page;
using Preset = ui3d::Kit3DView::CameraPreset;

/** The editor with 3D allowed, off screen: the studio is shown and works, but opens no context. */
class DrumsEditor3D : public nq::drums::test::PreparedProcessor
{
protected:
    // Called by the tests and not by SetUp, so that a test can first write a settings file for the
    // editor to read.
    void open()
    {
        editor.reset (dynamic_cast<DrumsEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // The processor keeps a pointer to its open editor, so it must be told before the editor
        // is deleted, and both must happen before the base class tears the processor down.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        PreparedProcessor::TearDown();
    }

    // A member, so it is set before SetUp runs and stays in force until the fixture is destroyed.
    nq::drums::test::ScopedEnvironment with3D { "NQ_UI3D", std::string ("1") };
    std::unique_ptr<DrumsEditor> editor;
};

TEST_F (DrumsEditor3D, TheStudioTakesThePictureAndTheRoomPageLooksAtTheRoom)
{
    open();
    ASSERT_TRUE (editor->isShowing3D());
    auto& studio = editor->getKit3DView();
    // The header takes 40 and the closed player 68, so the page starts at y = 108. The studio's
    // 400 and the browser's 112 put the piece buttons at 108 + 512 + 3 = 623.
    const int top = 40 + 68;
    EXPECT_TRUE (studio.isVisible());
    EXPECT_TRUE (studio.browser.isVisible());
    EXPECT_FALSE (editor->getKitView().isVisible());
    EXPECT_FALSE (editor->getToggle3D().isVisible()) << "left only through the studio's own 2D button";
    EXPECT_EQ (studio.getBounds(), juce::Rectangle<int> (0, top, 1180, 400));
    EXPECT_EQ (studio.browser.getBounds(), juce::Rectangle<int> (0, top + 400, 1180, 112));
    EXPECT_EQ (editor->getPieceButton (Piece::kick).getY(), top + 512 + 3);

    editor->showPage (Page::mixerPage);
    EXPECT_FALSE (studio.isVisible());
    EXPECT_FALSE (studio.browser.isVisible());

    // The Room page switches to the room camera once, however often it is entered, and puts back
    // the camera the user had.
    studio.setCameraPreset (Preset::top, false);
    editor->showPage (Page::roomPage);
    // If this second call took the room camera for the user's own, leaving the page would return
    // to the room and not to the top camera.
    editor->showPage (Page::roomPage);
    EXPECT_TRUE (studio.isVisible());
    EXPECT_EQ (studio.getCameraPreset(), Preset::room);
    EXPECT_EQ (studio.browser.getCategory(), 3);
    EXPECT_EQ (editor->getRoomView().getBounds(),
               juce::Rectangle<int> (0, top + 516, 290, editor->getHeight() - top - 516));
    EXPECT_TRUE (DrumsEditor::viewSettingsFile().existsAsFile()) << "the camera change is a view change";
    editor->showPage (Page::kitPage);
    EXPECT_EQ (studio.getCameraPreset(), Preset::top);
    EXPECT_EQ (studio.browser.getCategory(), 0);

    // A camera picked while on the Room page stays when the page is left.
    editor->showPage (Page::roomPage);
    studio.setCameraPreset (Preset::front, false);
    editor->showPage (Page::kitPage);
    EXPECT_EQ (studio.getCameraPreset(), Preset::front);
    EXPECT_EQ (readViewSettings (DrumsEditor::viewSettingsFile()), (ViewSettings { true, 1, 2 }));

    // On a 1366 x 768 screen the studio is lower, and the Room page's plan moves up under it.
    editor->setSize (1180, 708);
    ASSERT_LT (studio.getHeight(), 400);
    // At full height the same rule gives 108 + 400 + 112 + 4 = 624; a fixed y would leave a gap
    // here.
    EXPECT_EQ (editor->getRoomView().getY(), studio.browser.getBottom() + 4);
    EXPECT_EQ (editor->getRoomViewport().getY(), studio.browser.getBottom() + 4);
}

TEST_F (DrumsEditor3D, OnlyTheShownKitViewTakesTheStrikes)
{
    open();
    const auto strike = [this]
    {
        processor->audition (auditionNote (Piece::snare), 1.0f);
        renderBlock();
    };
    strike();
    // The hidden drawing is stepped first, and would flash now if it had been given the strike.
    editor->getKitView().timerCallback();
    EXPECT_EQ (editor->getKitView().getFlash (Piece::snare), 0.0f);
    // Advancing by 0 seconds takes in the waiting strike without letting its glow fade.
    editor->getKit3DView().advance (0.0);
    EXPECT_GT (editor->getKit3DView().getKitMotion().of (Piece::snare).glow, 0.0f);

    // Back to the drawing through the studio's "2D" button: saved, and the drawing takes the next strike.
    editor->getKit3DView().getButtons().getTwoDButton().triggerClick();
    // triggerClick posts a message and returns, so the change shows only once the message loop has
    // run.
    ASSERT_TRUE (nq::test::waitUntil ([this] { return !editor->isShowing3D(); }));
    EXPECT_TRUE (editor->getKitView().isVisible());
    EXPECT_TRUE (editor->getToggle3D().isVisible());
    EXPECT_EQ (readViewSettings (DrumsEditor::viewSettingsFile()), (ViewSettings { false, 1, 0 }));
    strike();
    editor->getKitView().timerCallback();
    EXPECT_GT (editor->getKitView().getFlash (Piece::snare), 0.0f);
    // The first strike may have left some glow, so the studio is compared with its earlier value
    // and not with 0.
    const float glow = editor->getKit3DView().getKitMotion().of (Piece::snare).glow;
    editor->getKit3DView().advance (0.0);
    EXPECT_LE (editor->getKit3DView().getKitMotion().of (Piece::snare).glow, glow) << "the hidden studio got no strike";

    editor->getToggle3D().triggerClick();
    ASSERT_TRUE (nq::test::waitUntil ([this] { return editor->isShowing3D(); }));
}

TEST_F (DrumsEditor3D, AStudioThatCannotRenderLeavesTheDrawingForGood)
{
    open();
    ASSERT_TRUE (editor->getKit3DView().onFailed);
    // Stands in for the renderer's report of a failure. It withdraws 3D for this editor, and
    // asking for it again below has no effect.
    editor->getKit3DView().onFailed();
    EXPECT_FALSE (editor->isShowing3D());
    EXPECT_FALSE (editor->isAvailable3D());
    EXPECT_TRUE (editor->getKitView().isVisible());
    EXPECT_FALSE (editor->getToggle3D().isVisible());
    editor->setShow3D (true, false);
    EXPECT_FALSE (editor->isShowing3D());
    EXPECT_FALSE (DrumsEditor::viewSettingsFile().exists()) << "the next editor tries 3D again";
}

TEST_F (DrumsEditor3D, TheSettingsFileRestoresTheCameraButNeverTheRoom)
{
    const auto file = DrumsEditor::viewSettingsFile();
    // Camera 4 is restored, while 5, the room, falls back to the overview. The array in the last
    // case is valid JSON but not an object, and gives the defaults.
    for (const auto& [text, preset] :
         { std::pair { "{\"show3d\": true, \"quality\": 0, \"camera\": 4}", Preset::detail },
           std::pair { "{\"camera\": 5}", Preset::overview }, std::pair { "[4]", Preset::overview } })
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
        open();
        EXPECT_EQ (editor->getKit3DView().getCameraPreset(), preset) << text;
        EXPECT_EQ (editor->getKit3DView().getQuality(), nq::plugins::ui3d::Quality::medium);
        EXPECT_TRUE (editor->isShowing3D());
        EXPECT_EQ (file.loadFileAsString(), juce::String (text)) << "reading writes nothing back";
        // createEditorIfNeeded returns the open editor while the processor still knows one, so
        // each round must sign its editor off to have the next file read.
        processor->editorBeingDeleted (editor.get());
        editor.reset();
    }
}
} // namespace
