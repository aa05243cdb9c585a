/*
 * Renders the 3D drum studio through OpenGL and checks the pictures by brightness statistics,
 * colour counts and saved snapshots. The fixture's show creates the view, puts it on the desktop
 * and waits for the renderer, so it comes before any other use of view. After a change a test
 * calls freshImage, which keeps requesting frames until the change must be visible. The tests
 * cover cameras, rooms, browser thumbnails and an automatic run of shots; the last one opens the
 * whole editor and uses the studio inside it.
 */
#include "../EditorFixtures.h"

#include "nq/drums/kit/NoteZones.h"
#include "nq/drums/ui/DrumsEditor.h"
#include "nq/drums/ui3d/Kit3DView.h"
#include "nq/test/Snapshots.h"
#include "nq/test/WaitUntil.h"

#include "GlHost.h"

#include <cmath>
#include <utility>

namespace
{
using namespace nq::drums;
using Preset = ui3d::Kit3DView::CameraPreset;

// Brightness figures on a scale from 0 to 1. The brightest cell adds a rough idea of the layout,
// which mean and deviation cannot give.
struct Statistics
{
    double mean = 0.0, deviation = 0.0;
    int brightestColumn = 0, brightestRow = 0; ///< of a 3 x 3 grid
};

Statistics measure (const juce::Image& image)
{
    Statistics s;
    double sum = 0.0, squares = 0.0;
    double cells[3][3] {};
    const int w = image.getWidth(), h = image.getHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Rec. 709 weights, which add up to 1, so white gives exactly full scale.
            const double l = (0.2126 * c.getRed() + 0.7152 * c.getGreen() + 0.0722 * c.getBlue()) / 255.0;
            sum += l;
            squares += l * l;
            // Integer division picks the cell: at a height of 360, rows 0 to 119 go to cell 0,
            // rows 120 to 239 to cell 1 and the rest to cell 2. The cells hold sums, not means,
            // which is close enough because their sizes hardly differ: a width of 640 splits into
            // 214, 213 and 213.
            cells[std::min (2, 3 * y / h)][std::min (2, 3 * x / w)] += l;
        }
    // The image must have pixels, as n divides both sums; the callers wait for or assert a valid
    // image first.
    const double n = static_cast<double> (w) * h;
    s.mean = sum / n;
    // Variance is the mean of the squares minus the square of the mean. For an even picture
    // rounding can push that just below zero, where the root would be NaN, hence the limit at 0.
    s.deviation = std::sqrt (std::max (0.0, squares / n - s.mean * s.mean));
    // Starting below zero lets a black picture still choose a cell, the top left one. On a tie the
    // first cell in reading order stays.
    double best = -1.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (cells[r][c] > best)
            {
                best = cells[r][c];
                s.brightestRow = r;
                s.brightestColumn = c;
            }
    return s;
}

/** The studio on screen, rendering through llvmpipe; driven by its own timer unless a test stops it. */
class Kit3DViewGl : public nq::drums::test::PreparedProcessor
{
protected:
    void SetUp() override
    {
        PreparedProcessor::SetUp();
        // A host without OpenGL fails here; the tests are not skipped.
        ASSERT_TRUE (nq::plugins::ui3d::test::GlHost::available());
    }

    void TearDown() override
    {
        // The view refers to the processor's parameters and calls into its kit, so it has to go
        // first.
        view.reset();
        PreparedProcessor::TearDown();
    }

    /** With `stepped` the test drives every frame step itself. */
    void show (int width = 640, int height = 360, bool stepped = false)
    {
        view = std::make_unique<ui3d::Kit3DView> (processor->getParameterState(),
                                                  [this] (Piece piece) { return processor->getKit().readHit (piece); });
        // Records each strike for the tests to compare, then passes it on to the processor.
        view->onAudition = [this] (int note, float velocity)
        {
            auditions.emplace_back (note, velocity);
            // No audio thread here: a block makes the strike, so the studio sees it.
            processor->audition (note, velocity);
            renderBlock();
        };
        // Stopped before the view is shown, so that no timer step slips in between those the test
        // makes and counts.
        if (stepped)
            view->stopTimer();
        view->setSize (width, height);
        // The browser gets its size separately, as there is no editor here to lay it out.
        view->browser.setSize (width, 112);
        view->addToDesktop (0);
        view->setVisible (true);
        view->requestRender();
        // A failure ends the wait too, so the renderer's own message is reported below and not a
        // mere timeout.
        ASSERT_TRUE (nq::test::waitUntil (
            [this] { return view->getSceneView().isReady() || view->getSceneView().hasFailed(); }));
        ASSERT_FALSE (view->getSceneView().hasFailed()) << view->getSceneView().getFailureMessage();
    }

    /** Waits for two more frames, so the newest picture shows what was set before the call. */
    juce::Image freshImage()
    {
        // Frames come only on request; keep asking until two more have arrived.
        const int from = view->getSceneView().getFrameCount();
        // The next frame to finish may have been started before the call and still show the old
        // state, so one is not enough: from a count of 10 this waits for 12.
        EXPECT_TRUE (nq::test::waitUntil (
            [this, from]
            {
                view->requestRender();
                return view->getSceneView().getFrameCount() >= from + 2;
            }));
        return view->getSceneView().getImage();
    }

    // Set while the fixture is constructed, so it is in place before SetUp runs. Being declared
    // ahead of view, it is also destroyed after it.
    nq::drums::test::ScopedEnvironment with3D { "NQ_UI3D", std::string ("1") };
    std::unique_ptr<ui3d::Kit3DView> view;
    std::vector<std::pair<int, float>> auditions;
};

/** What a still measures with the software renderer here, which draws the same picture every time. */
struct StudioPicture
{
    const char* name;
    double mean, deviation;
    // Row comes before column here, the reverse of Statistics: the drummer camera's 0, 2 means the
    // top right cell.
    int brightestRow, brightestColumn;
};

void expectStudioPicture (const juce::Image& image, const StudioPicture& expected)
{
    // Stops before measuring, since an image without pixels has no statistics.
    ASSERT_TRUE (image.isValid()) << expected.name;
    EXPECT_TRUE (nq::test::saveSnapshot (image, expected.name)) << expected.name;
    const auto s = measure (image);
    std::cout << expected.name << ": mean " << s.mean << ", deviation " << s.deviation << ", brightest cell row "
              << s.brightestRow << " column " << s.brightestColumn << std::endl;
    // Close enough for the renderer's rounding, closer than any two cameras or rooms lie.
    EXPECT_NEAR (s.mean, expected.mean, 0.003) << expected.name;
    EXPECT_NEAR (s.deviation, expected.deviation, 0.003) << expected.name;
    EXPECT_EQ (s.brightestRow, expected.brightestRow) << expected.name;
    EXPECT_EQ (s.brightestColumn, expected.brightestColumn) << expected.name;
    EXPECT_GT (nq::drums::test::distinctColours (image), 60) << expected.name;
}

TEST_F (Kit3DViewGl, EveryCameraAndEveryRoomRenders)
{
    show();
    // No single figure tells the cameras apart. Top and detail differ by just 0.0005 in mean, well
    // within the tolerance, but their deviations are 0.2120 and 0.1905.
    const std::pair<Preset, StudioPicture> cameras[] {
        { Preset::overview, { "kettavo_3d_camera_overview", 0.2437, 0.1550, 1, 1 } },
        { Preset::drummer, { "kettavo_3d_camera_drummer", 0.3651, 0.2330, 0, 2 } },
        { Preset::front, { "kettavo_3d_camera_front", 0.2369, 0.1623, 1, 1 } },
        { Preset::top, { "kettavo_3d_camera_top", 0.2785, 0.2120, 1, 1 } },
        { Preset::detail, { "kettavo_3d_camera_detail", 0.2780, 0.1905, 1, 1 } },
        { Preset::room, { "kettavo_3d_camera_room", 0.2839, 0.1503, 2, 0 } },
    };
    for (const auto& [preset, picture] : cameras)
    {
        view->setCameraPreset (preset, false);
        expectStudioPicture (freshImage(), picture);
    }

    auto* room = processor->getParameterState().getParameter ("room.type");
    ASSERT_NE (room, nullptr);
    // Type 0 has the same figures as the room camera above, since it is the same room seen from
    // the same place.
    const StudioPicture rooms[] {
        { "kettavo_3d_room_0", 0.2839, 0.1503, 2, 0 }, { "kettavo_3d_room_1", 0.4089, 0.1638, 0, 0 },
        { "kettavo_3d_room_2", 0.4336, 0.1654, 0, 0 }, { "kettavo_3d_room_3", 0.3580, 0.2644, 1, 1 },
        { "kettavo_3d_room_4", 0.3485, 0.1753, 1, 1 },
    };
    for (int type = 0; type < 5; ++type)
    {
        // The host side takes values from 0 to 1, so the five types lie a quarter apart: type 3 is
        // sent as 0.75.
        room->setValueNotifyingHost (static_cast<float> (type) / 4.0f);
        // A step of zero length runs the view's update without moving time on, so the new
        // parameter value can be taken up before the picture.
        view->advance (0.0);
        view->setCameraPreset (Preset::room, false);
        expectStudioPicture (freshImage(), rooms[type]);
    }
}

TEST_F (Kit3DViewGl, TheStudioWithAPosedMicrophoneDockAndBrowser)
{
    show (1000, 400);
    setParameter ("oh.pattern", 2.0f);
    view->setCameraPreset (Preset::overview, false);
    view->openDock (14);
    view->advance (0.0);
    (void)freshImage();
    // Every visible card's picture, made one per frame step.
    ASSERT_TRUE (nq::test::waitUntil (
        [this]
        {
            // The entries are read again on every poll. Cards outside the visible strip are not
            // waited for; the first visible one without a picture keeps the wait going.
            const auto& entries = view->browser.getEntries();
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (view->browser.cardBounds (static_cast<int> (i)).intersects (view->browser.stripBounds()) &&
                    !nq::plugins::ui::GearBrowser::getThumbnail (entries[i].key).isValid())
                    return false;
            return true;
        }));
    // Shown as the editor shows it: the studio over its browser.
    juce::Image picture (juce::Image::RGB, 1000, 512, true);
    {
        // The inner block ends the drawing before the picture is saved.
        juce::Graphics g (picture);
        g.drawImageAt (view->createComponentSnapshot (view->getLocalBounds()), 0, 0);
        // The studio's 400 rows and the browser's 112 make up the height of 512.
        g.drawImageAt (view->browser.createComponentSnapshot (view->browser.getLocalBounds()), 0, 400);
    }
    EXPECT_TRUE (nq::test::saveSnapshot (picture, "kettavo_3d_studio_dock_browser"));
    EXPECT_GT (nq::drums::test::distinctColours (picture), 100);
}

TEST_F (Kit3DViewGl, EachBrowserCategoryGetsItsThumbnails)
{
    show();
    auto& browser = view->browser;
    for (int category = 0; category < 4; ++category)
    {
        browser.setCategory (category);
        // The entries are rebuilt after the category changes, so the first one read below belongs
        // to the new category.
        view->rebuildBrowser();
        ASSERT_FALSE (browser.getEntries().empty()) << category;
        // Thumbnails are looked up by key alone, without going through this browser object.
        const auto key = browser.getEntries().front().key;
        ASSERT_TRUE (
            nq::test::waitUntil ([&key] { return nq::plugins::ui::GearBrowser::getThumbnail (key).isValid(); }))
            << key;
        const auto image = nq::plugins::ui::GearBrowser::getThumbnail (key);
        EXPECT_EQ (image.getWidth(), 264);
        EXPECT_EQ (image.getHeight(), 150);
        // A plain, evenly filled picture would have a deviation of 0.
        EXPECT_GT (measure (image).deviation, 0.02) << key;
        EXPECT_TRUE (nq::test::saveSnapshot (image, "kettavo_3d_thumbnail_" + juce::String (category))) << category;
    }
    // The loop has left the browser on its last category, which is the one pictured and counted
    // here.
    const auto room = nq::drums::test::snapshot (browser, "kettavo_3d_browser_room");
    int shownCards = 0;
    for (std::size_t i = 0; i < browser.getEntries().size(); ++i)
        if (const auto card = browser.cardBounds (static_cast<int> (i)); card.intersects (browser.stripBounds()))
        {
            ++shownCards;
            // Only the part of a card inside the strip is measured, since a card may be cut off at
            // the edge.
            EXPECT_GT (nq::test::inkShare (room, card.getIntersection (browser.stripBounds())), 0.05)
                << "card " << i << " shows its picture";
        }
    // Without this the checks in the loop would pass unnoticed if no card were in view.
    EXPECT_GT (shownCards, 0);
}

TEST_F (Kit3DViewGl, ASnapshotRunWritesEveryShotAndLeavesTheMessageLoopRunning)
{
    nq::drums::test::ScratchFolder shots ("kettavo-shot-run");
    // Both variables are set before show creates the view, because the loop below ends at once
    // unless a run is already under way.
    nq::drums::test::ScopedEnvironment dir { "KETTAVO_3D_SHOT_DIR", shots.get().getFullPathName().toStdString() };
    nq::drums::test::ScopedEnvironment quit { "KETTAVO_3D_SHOT_QUIT", std::string ("1") };
    show (640, 360, true);
    std::vector<std::pair<int, float>> playing;
    int steps = 0;
    int waitedFor = -1;
    // The step limit ends a run that gets stuck; the exact count checked afterwards then reports
    // it.
    while (view->getStills().getShotIndex() >= 0 && steps < 2000)
    {
        // Read before the step, because advance may move on to the next index.
        const int index = view->getStills().getShotIndex();
        // Before a capture let the renderer catch up: a frame after the set-up, or the thumbnails.
        if (index % 2 == 1 && index != waitedFor)
        {
            waitedFor = index;
            // The indices below 26 form 13 pairs of set-up and capture, in line with the 13 lines
            // expected in info.txt. From 26 on, thumbnails are awaited instead, after every step.
            if (index < 26)
                (void)freshImage();
        }
        // Strikes are recorded during advance itself, so whatever lies beyond this count came from
        // this one step.
        const auto before = auditions.size();
        view->advance (1.0 / 30.0);
        ++steps;
        // Index 22 is the set-up half of the twelfth pair, which fits the name 12_overview_playing
        // below. assign replaces the list, so the strikes have to arrive together in one step to
        // pass the comparison at the end.
        if (auditions.size() > before && index == 22)
            playing.assign (auditions.begin() + static_cast<std::ptrdiff_t> (before), auditions.end());
        // Strip pages: each step takes the next thumbnail once the last one is done.
        if (index >= 26)
        {
            // With the pending stills finished before the next step, the number of steps does not
            // depend on how fast the renderer is.
            EXPECT_TRUE (nq::test::waitUntil ([this] { return view->getSceneView().getNumPendingStills() == 0; }));
        }
    }
    // The run advances by fixed thirtieths, so its length is a fixed number of steps, about 34.7
    // seconds of view time.
    EXPECT_EQ (steps, 1040);

    const auto pngs = shots.get().findChildFiles (juce::File::findFiles, false, "*.png");
    EXPECT_EQ (pngs.size(), 23);
    for (const auto& png : pngs)
        EXPECT_GT (png.getSize(), 1000) << png.getFileName();
    juce::StringArray lines;
    // Splitting at the line feed alone leaves the carriage return on each line, where the check
    // below looks for it. The empty piece after the last line break is removed next.
    lines.addTokens (shots.get().getChildFile ("info.txt").loadFileAsString(), "\n", {});
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 13);
    for (const auto& line : lines)
    {
        EXPECT_TRUE (line.endsWith (" Knoten\r")) << line;
        EXPECT_TRUE (line.contains (", 640x360, ")) << line;
    }
    std::cout << lines[0] << std::endl;
    for (const auto* name : { "12_overview_playing", "05_detail_snare", "browser_kick", "browser_mic" })
        EXPECT_TRUE (nq::test::saveSnapshot (
            juce::PNGImageFormat::loadFrom (shots.get().getChildFile (juce::String (name) + ".png")),
            "kettavo_3d_shot_" + juce::String (name)))
            << name;

    std::vector<std::pair<int, float>> expected;
    for (const Piece piece : { Piece::crash1, Piece::ride, Piece::kick, Piece::hihat, Piece::crash2, Piece::fx })
        expected.emplace_back (auditionNote (piece), 1.0f);
    // Order and velocity count as well as the notes: six strikes at full velocity, from the first
    // crash to the effect piece.
    EXPECT_EQ (playing, expected);

    // The run asked for no quit inside this host: posted calls still run.
    bool ran = false;
    juce::MessageManager::callAsync ([&ran] { ran = true; });
    EXPECT_TRUE (nq::test::waitUntil ([&ran] { return ran; }));
}
} // namespace

namespace
{
TEST_F (Kit3DViewGl, TheEditorShowsTheStudioOnTheKitAndRoomPages)
{
    // The test owns the editor and so has to tell the processor before it is destroyed, as the
    // last line does.
    std::unique_ptr<DrumsEditor> editor (dynamic_cast<DrumsEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    // This is the editor's own studio. show is not called here, so the fixture's view stays null.
    auto& studio = editor->getKit3DView();
    ASSERT_TRUE (nq::test::waitUntil (
        [&studio] { return studio.getSceneView().isReady() || studio.getSceneView().hasFailed(); }));
    // Checked after the wait, since the renderer may have ended in failure, and then its message
    // is printed.
    ASSERT_TRUE (editor->isShowing3D()) << studio.getSceneView().getFailureMessage();
    for (const auto& [page, name] : { std::pair { DrumsEditor::Page::kitPage, "kettavo_editor_3d_kit" },
                                      std::pair { DrumsEditor::Page::roomPage, "kettavo_editor_3d_room" } })
    {
        editor->showPage (page);
        const int from = studio.getSceneView().getFrameCount();
        // Frames are counted from after the page change, so earlier ones cannot satisfy the wait.
        ASSERT_TRUE (nq::test::waitUntil (
            [&studio, from]
            {
                studio.requestRender();
                return studio.getSceneView().getFrameCount() >= from + 3;
            }));
        // Let the browser's pictures arrive before the picture is taken.
        nq::test::waitUntil (
            [&studio] {
                // The queue must be empty and the stills already handed to the renderer finished.
                // The result of this wait is not checked, so after a timeout the picture is taken
                // with whatever has arrived.
                return studio.getStills().getThumbnailQueue().isEmpty() &&
                       studio.getSceneView().getNumPendingStills() == 0;
            });
        const auto image = nq::drums::test::snapshot (*editor, name);
        EXPECT_GT (nq::drums::test::distinctColours (image), 200) << name;
    }
    // The processor keeps a pointer to its active editor and must drop it before the unique_ptr
    // deletes the editor at the end of the scope.
    processor->editorBeingDeleted (editor.get());
}
} // namespace
