#include "AutomPeerMouse.h"
#include "KeyEditorTestSupport.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

namespace
{
using nq::test::KeyEditorTest;

/** A key editor in a window of its own, driven through the window's peer as a user's mouse is:
    the peer finds the component under the pointer and hands it the event in its own coordinates.
    The grid is 1/16 (16 px a step at 64 px a beat); note 72's row is the viewport's first. */
class KeyEditorMouseTest : public KeyEditorTest
{
protected:
    void SetUp() override
    {
        KeyEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        makeEditor();
        editor->setClip (clipId);
        mouse = std::make_unique<nq::test::AutomPeerMouse> (*editor);
    }

    void TearDown() override
    {
        mouse.reset();
        KeyEditorTest::TearDown();
    }

    /** Where a point of the note area lies in the editor as it is scrolled now: the row's middle,
        a fraction into the 1/16 cell from the beat. */
    juce::Point<float> inEditor (double beats, int pitch, float cellFraction = 0.5f)
    {
        auto& viewport = probe().getViewport();
        const auto gridX = probe().getGrid().getBeatMapping().beatsToExactX (beats + cellFraction * 0.25);
        const auto contentX = nq::ui::KeyEditor::keyColumnWidth + gridX;
        const auto contentY = (127 - pitch) * 12 + 6;
        return { (float)(viewport.getX() + contentX - viewport.getViewPositionX()),
                 (float)(viewport.getY() + contentY - viewport.getViewPositionY()) };
    }

    std::vector<nq::services::EditableNote> notes() const { return snapshot().notes; }

    std::unique_ptr<nq::test::AutomPeerMouse> mouse;
};

TEST_F (KeyEditorMouseTest, PencilClicksAndDragsLandOnTheRowAndCellUnderThePointer)
{
    struct Case
    {
        int pitch;
        double cellBeats; // the cell pressed in, a quarter beat wide
        float fraction; // how far into the cell
        int dragCells; // 0: a click; else the release lies this many cells further, on a line
        double expectedLength;
    };
    const Case cases[] = {
        { 72, 0.0, 0.5f, 0, 0.25 },  { 71, 0.5, 0.9f, 0, 0.25 }, { 67, 1.0, 0.5f, 3, 0.75 },
        { 65, 1.25, 0.1f, 5, 1.25 }, { 60, 2.0, 0.5f, 2, 0.5 },  { 62, 2.75, 0.75f, 4, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pitch) + " at " + juce::String (c.cellBeats));
        const auto before = notes().size();
        const auto at = inEditor (c.cellBeats, c.pitch, c.fraction);
        if (c.dragCells == 0)
        {
            mouse->click (at);
        }
        else
        {
            mouse->press (at);
            const auto end = inEditor (c.cellBeats + 0.25 * c.dragCells, c.pitch, 0.0f);
            mouse->dragTo ({ (at.x + end.x) / 2.0f, at.y });
            mouse->dragTo (end);
            mouse->release (end);
        }
        mouse->pause();
        nq::test::deliverPendingMessages();

        const auto now = notes();
        ASSERT_EQ (now.size(), before + 1);
        const auto added = std::find_if (now.begin(), now.end(), [&] (const auto& n) { return n.pitch == c.pitch; });
        ASSERT_NE (added, now.end());
        EXPECT_NEAR (added->startBeats, c.cellBeats, 1e-6);
        EXPECT_NEAR (added->lengthBeats, c.expectedLength, 1e-6);
    }
}

TEST_F (KeyEditorMouseTest, ANoteDrawnWhileTheProjectChangesStillLandsUnderThePress)
{
    // Any change of the project reloads the editor; one can come while the button is down.
    const auto at = inEditor (1.0, 67);
    mouse->press (at);
    const auto end = inEditor (2.0, 67, 0.0f);
    mouse->dragTo ({ (at.x + end.x) / 2.0f, at.y });
    ASSERT_TRUE (clips->addNotes (clipId, { { 0, 40, 3.0, 0.5, 90, {} } }, "Elsewhere"));
    nq::test::deliverPendingMessages();
    mouse->dragTo (end);
    mouse->release (end);

    const auto now = notes();
    ASSERT_EQ (now.size(), 2u);
    const auto drawn = std::find_if (now.begin(), now.end(), [] (const auto& n) { return n.pitch == 67; });
    ASSERT_NE (drawn, now.end());
    EXPECT_NEAR (drawn->startBeats, 1.0, 1e-6);
    EXPECT_NEAR (drawn->lengthBeats, 1.0, 1e-6);
}

TEST_F (KeyEditorMouseTest, WhileThePencilIsHeldTheDesktopSeesTheButtonDown)
{
    // Only then does the window's peer drop the pointer crossings a shared display sends as other
    // windows come and go; one of them would end the stroke and the next drag would start a note.
    const auto at = inEditor (1.0, 67);
    mouse->press (at);
    EXPECT_TRUE (juce::Component::isMouseButtonDownAnywhere());
    mouse->release (at);
    EXPECT_FALSE (juce::Component::isMouseButtonDownAnywhere());
}

TEST_F (KeyEditorMouseTest, AfterAHorizontalScrollTheKeysStayAtTheLeftEdgeAndDrawingFollowsTheGrid)
{
    probe().getGrid().setPixelsPerBeat (400.0);
    editor->resized();
    auto& viewport = probe().getViewport();
    viewport.setViewPosition (500, viewport.getViewPositionY());
    ASSERT_EQ (viewport.getViewPositionX(), 500);

    auto& keys = probe().getKeys();
    const auto keysInViewport = viewport.getLocalArea (&keys, keys.getLocalBounds());
    EXPECT_EQ (keysInViewport.getX(), 0);
    EXPECT_EQ (keysInViewport.getWidth(), nq::ui::KeyEditor::keyColumnWidth);

    // A press where the keys stand plays a key and places no note.
    const auto keyPoint = juce::Point<float> ((float)viewport.getX() + 20.0f, inEditor (0.0, 69).y);
    mouse->press (keyPoint);
    EXPECT_EQ (keys.getPressedNote(), 69);
    mouse->release (keyPoint);
    mouse->pause();
    EXPECT_TRUE (notes().empty());

    // Right of the keys the pencil places the note at the beat the ruler shows there.
    const double firstVisibleBeat = 500.0 / 400.0;
    const double beats = std::ceil (firstVisibleBeat / 0.25) * 0.25 + 0.5;
    const auto at = inEditor (beats, 64, 0.5f);
    EXPECT_GT (at.x, (float)(viewport.getX() + nq::ui::KeyEditor::keyColumnWidth));
    nq::test::deliverPendingMessages();
    const auto before = nq::test::paintComponent (*editor);
    mouse->click (at);
    ASSERT_EQ (notes().size(), 1u);
    EXPECT_EQ (notes()[0].pitch, 64);
    EXPECT_NEAR (notes()[0].startBeats, beats, 1e-6);

    auto& ruler = probe().getRuler();
    const auto rulerX = (double)at.x - ruler.getX() - 0.5 * 0.25 * 400.0;
    EXPECT_NEAR (timeline->secondsToBeats (ruler.xToSeconds (rulerX)), beats, 1e-6);

    nq::test::deliverPendingMessages();
    const auto drawn = nq::test::paintComponent (*editor);
    EXPECT_TRUE (nq::test::saveSnapshot (drawn, "key-editor-scrolled"));
    // The note shows where it was drawn, and the keys beside it stay as they were.
    const auto cell = juce::Rectangle<int> (juce::roundToInt (at.x) - 10, juce::roundToInt (at.y) - 3, 20, 6);
    EXPECT_GT (nq::test::countChangedPixels (before, drawn, cell), cell.getWidth() * cell.getHeight() / 2)
        << "the new note in view";
    const auto keyArea =
        juce::Rectangle<int> (viewport.getX(), juce::roundToInt (at.y) - 3, nq::ui::KeyEditor::keyColumnWidth - 2, 6);
    EXPECT_EQ (nq::test::countChangedPixels (before, drawn, keyArea), 0) << "and not over the keys";
}

TEST_F (KeyEditorMouseTest, ShiftWithTheWheelScrollsTheTimeAndNeverTheKeys)
{
    auto& viewport = probe().getViewport();
    auto wheel = [&] (juce::ModifierKeys keys)
    {
        juce::ModifierKeys::currentModifiers = keys;
        const juce::MouseWheelDetails down { 0.0f, -0.5f, false, false, false };
        editor->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inEditor (1.0, 70), 0,
                                             down);
        juce::ModifierKeys::currentModifiers = {};
    };

    struct Row
    {
        const char* name;
        double pixelsPerBeat;
        bool sideways; // else there is nowhere to go sideways, and nothing moves
    };
    for (const auto& row : { Row { "a clip that fits the width", 64.0, false }, Row { "a wider clip", 800.0, true } })
    {
        SCOPED_TRACE (row.name);
        probe().getGrid().setPixelsPerBeat (row.pixelsPerBeat);
        editor->resized();
        viewport.setViewPosition (0, 660);
        wheel (juce::ModifierKeys::shiftModifier);
        EXPECT_EQ (viewport.getViewPositionY(), 660);
        EXPECT_EQ (viewport.getViewPositionX() > 0, row.sideways);

        // without Shift the wheel still scrolls the keys
        const auto x = viewport.getViewPositionX();
        wheel ({});
        EXPECT_GT (viewport.getViewPositionY(), 660);
        EXPECT_EQ (viewport.getViewPositionX(), x);
    }
}
} // namespace
