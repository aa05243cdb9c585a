/*
 * Drives real views through an OpenGL context and checks what reaches the screen, the still
 * callbacks and the owner. Most tests take a view from readyOwner, change its scene, quality or
 * shader, and then wait with waitUntil, because frames, stills and status calls arrive later than
 * the request. Failure is covered from several sides: a shader that does not compile, a first
 * frame that never comes, and a driver that is too old. The last one needs its own process, so the
 * test program starts itself again with a changed environment and reads a result file. Two more
 * tests destroy a view while work is still outstanding.
 */
#include "GlHost.h"
#include "ReferenceScene.h"
#include "SceneViewTestSupport.h"

#include "nq/test/Snapshots.h"
#include "nq/test/ChildProcess.h"
#include "nq/test/FirstFrameWatch.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>

#include <sys/wait.h>

namespace nq::plugins::ui3d
{
using test::ReferenceScene;

namespace
{
// Fixture for the tests that need a driver. Without a usable OpenGL host SetUp fails the test
// instead of skipping it, so a machine that lacks one cannot pass unnoticed.
class SceneViewGl : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (test::GlHost::available()); }

    // An on-screen view showing the reference scene, ready or failed.
    std::unique_ptr<test::ViewOwner> readyOwner (int width = 212, int height = 160, Quality quality = Quality::medium)
    {
        // Quality, scene, limits and camera are all set before the view goes on screen, so the
        // first frame already shows them. The limits come before the camera because setCamera
        // clamps to whatever limits are in force at that moment.
        auto owner = std::make_unique<test::ViewOwner> (width, height);
        owner->view->setQuality (quality);
        owner->view->setScene (ReferenceScene::make(), true);
        owner->view->setCameraLimits ({ 0.1f, 10, -1.5f, 1.5f, -4, 4, { -10, -10, -10 }, { 10, 10, 10 } });
        owner->view->setCamera (ReferenceScene::camera(), false);
        owner->putOnScreen();
        auto& view = *owner->view;
        // Waiting for either outcome ends a failed start early instead of using up the whole wait.
        // The result is not checked here, so each caller has to assert isReady() itself.
        nq::test::waitUntil ([&view] { return view.isReady() || view.hasFailed(); });
        return owner;
    }

    // A null value leaves the setting unset, which allows views. As a member it is in force before
    // SetUp and outlives the locals of the test body, views included.
    test::ScopedUi3dSetting on { nullptr };
};

Scene withBackground (Vec3 colour)
{
    auto s = ReferenceScene::make();
    s.background = colour;
    return s;
}
} // namespace

TEST_F (SceneViewGl, LiveViewBecomesReadyAndDeliversStills)
{
    auto owner = readyOwner();
    auto& view = *owner->view;
    ASSERT_TRUE (view.isReady()) << view.getFailureMessage();
    // The view can be ready before its owner has been told, so the call is awaited on its own.
    // After that the count must be exactly 1.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return owner->statusCalls > 0; }));
    EXPECT_EQ (owner->statusCalls, 1);
    EXPECT_FALSE (owner->showsPlaceholder());
    // llvmpipe is Mesa's software rasteriser. The pixel checks are meant for its output, and on a
    // hardware driver this line fails.
    EXPECT_TRUE (view.getDeviceDescription().contains ("llvmpipe"));
    EXPECT_GE (view.getFrameCount(), 1);
    EXPECT_GT (view.getLastDrawCalls(), 0);
    EXPECT_GT (view.getLastFrameMilliseconds(), 0.0);

    for (const auto quality : { Quality::low, Quality::medium, Quality::high })
    {
        // The count is read before the change, and a newer frame is required as well as the size.
        // Low and medium both render 212 x 160, so the size alone would already match the old
        // picture. High renders 1.5 times as much per side: 212 * 1.5 = 318 and 160 * 1.5 = 240.
        const auto before = view.getFrameCount();
        view.setQuality (quality);
        const auto size = quality == Quality::high ? juce::Rectangle<int> (318, 240) : juce::Rectangle<int> (212, 160);
        ASSERT_TRUE (
            nq::test::waitUntil ([&] { return view.getFrameCount() > before && view.getImage().getBounds() == size; }));
        const auto image = view.getImage();
        nq::test::saveSnapshot (image, "live-quality-" + juce::String (int (quality)));
        const auto corner =
            test::expectedComposite (ReferenceScene::make().background, 1, 1, image.getWidth(), image.getHeight());
        const auto seen = image.getPixelAt (1, 1);
        // Only background is expected at this corner pixel, and a difference of 2 levels out of
        // 255 is left for rounding.
        EXPECT_LE (std::abs (seen.getGreen() - corner.getGreen()), 2);
    }

    juce::Image still;
    bool delivered = false;
    view.renderStill (ReferenceScene::make(), ReferenceScene::camera(), 200, 150,
                      [&] (juce::Image image)
                      {
                          still = image;
                          delivered = true;
                      });
    ASSERT_TRUE (nq::test::waitUntil ([&] { return delivered; }));
    ASSERT_TRUE (still.isValid());
    EXPECT_EQ (still.getWidth(), 200);
    EXPECT_EQ (still.getHeight(), 150);
    EXPECT_EQ (view.getNumPendingStills(), 0);
    nq::test::saveSnapshot (still, "reference-still");
    // The lamp's position is projected with the same camera and image size as the still, so the
    // bright spot must lie exactly there. A flipped or shifted picture would miss it.
    const auto light = test::projectToImage (ReferenceScene::camera(), ReferenceScene::lightPosition, 200, 150);
    EXPECT_GT (test::brightness (test::meanAround (still, light, 1)), 230.0f);
}

TEST_F (SceneViewGl, TwoQuickScenesGiveTwoFramesEndingWithTheSecond)
{
    auto owner = readyOwner();
    auto& view = *owner->view;
    ASSERT_TRUE (view.isReady());
    // Both scenes are set without a pause, and each must still get its own frame: the second may
    // not replace the first before it is drawn. The count is therefore compared with its value
    // before the first call.
    const auto before = view.getFrameCount();
    int framesSeen = 0;
    view.onFrame = [&] { ++framesSeen; };
    view.setScene (withBackground ({ 0.4f, 0, 0 }), false);
    view.setScene (withBackground ({ 0, 0.4f, 0 }), false);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return view.getFrameCount() >= before + 2 && framesSeen >= 2; }));
    const auto corner = view.getImage().getPixelAt (1, 1);
    // The second background has green only and the first red only, so an image left over from the
    // first scene would fail both checks.
    EXPECT_GT (corner.getGreen(), 100);
    EXPECT_LT (corner.getRed(), 60);
}

TEST_F (SceneViewGl, RenderSizeFollowsTheCapAndQuality)
{
    struct Case
    {
        int width, height;
        Quality quality;
        juce::Rectangle<int> rendered;
    };
    // The large view is scaled down evenly, 2352 / 3000 = 1568 / 2000 = 0.784, so the proportions
    // are kept. Low quality alone does not shrink a picture, so this comes from the cap. The
    // smaller view stays below it and gets the full factor: 1000 * 1.5 = 1500 and 800 * 1.5 =
    // 1200.
    for (const auto& c :
         { Case { 3000, 2000, Quality::low, { 2352, 1568 } }, Case { 1000, 800, Quality::high, { 1500, 1200 } } })
    {
        auto owner = readyOwner (c.width, c.height, c.quality);
        ASSERT_TRUE (owner->view->isReady()) << owner->view->getFailureMessage();
        EXPECT_EQ (owner->view->getImage().getBounds(), c.rendered);
    }
}

TEST_F (SceneViewGl, BrokenProductShaderNullsTheStillAndFailsTheView)
{
    auto owner = readyOwner();
    auto& view = *owner->view;
    ASSERT_TRUE (view.isReady());
    // The call for becoming ready has to be counted first, so that the second call further down
    // can only be the one for the failure.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return owner->statusCalls == 1; }));

    auto broken = ReferenceScene::make();
    auto source = std::make_shared<ShaderSource>();
    source->vertex = "#version 150 core\nvoid main() { gl_Position = vec4 (0.0); }";
    // The fragment stage uses an undeclared name, so it cannot compile, while the vertex stage is
    // valid.
    source->fragment = "#version 150 core\nout vec4 c; void main() { c = undefinedThing; }";
    broken.shader = source;

    bool delivered = false;
    // Starts as a valid image, so finding it invalid later proves that the callback delivered a
    // null one.
    juce::Image still (juce::Image::RGB, 1, 1, true);
    view.renderStill (broken, ReferenceScene::camera(), 64, 48,
                      [&] (juce::Image image)
                      {
                          still = image;
                          delivered = true;
                      });
    ASSERT_TRUE (nq::test::waitUntil ([&] { return delivered; }));
    EXPECT_FALSE (still.isValid());
    // A still with a bad shader costs only that still. The same scene set as the live one fails
    // the whole view, as the next step shows.
    EXPECT_TRUE (view.isReady());

    view.setScene (broken, false);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return view.hasFailed() && owner->statusCalls == 2; }));
    EXPECT_TRUE (view.getFailureMessage().startsWith ("Shader: ")) << view.getFailureMessage();
    EXPECT_FALSE (view.isReady());
    EXPECT_TRUE (owner->showsPlaceholder());
    EXPECT_TRUE (view.getImage().isValid()); // the last picture stays

    // Failed is final: a further still is answered at once with no picture, and none waits.
    bool late = false;
    juce::Image lateStill (juce::Image::RGB, 1, 1, true);
    view.renderStill (ReferenceScene::make(), ReferenceScene::camera(), 64, 48,
                      [&] (juce::Image image)
                      {
                          late = true;
                          lateStill = image;
                      });
    // Checked before any waiting, so the request must never have entered the queue.
    EXPECT_EQ (view.getNumPendingStills(), 0);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return late; }));
    EXPECT_FALSE (lateStill.isValid());
}

TEST_F (SceneViewGl, DestroyingAViewWithQueuedStillsCallsNothing)
{
    auto owner = readyOwner();
    ASSERT_TRUE (owner->view->isReady());
    int calls = 0;
    // The lambda writes to a local by reference. The test runs no message loop between these
    // requests and the reset, so the stills are still outstanding when the view goes.
    for (int i = 0; i < 3; ++i)
        owner->view->renderStill (ReferenceScene::make(), ReferenceScene::camera(), 160, 120,
                                  [&calls] (juce::Image) { ++calls; });
    owner.reset();
    // Gives callbacks already posted to the message queue the chance to run. Without this the
    // count would be 0 even if some were left behind.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (calls, 0);
}

// The driver is told, through the probe, that the view's first shader program never finishes
// building until the view is gone: closing the view must not wait for that build. A teardown that
// waits shows as the probe asked again and again while it runs; after 50 asks it gives in, so a
// failing run ends.
namespace
{
// The probe takes no argument that could carry state, so its state is static. It is atomic because
// the asking may happen on another thread than the test's.
struct EndlessBuild
{
    static inline std::atomic<int> asked { 0 }, askedInTeardown { 0 };
    static inline std::atomic<bool> tearingDown { false }, viewGone { false };

    static bool probe()
    {
        ++asked;
        // The counter is raised only while the flag is set, since && stops at a false left side.
        // Asks from before the teardown therefore do not count towards the 50.
        if (tearingDown.load() && ++askedInTeardown > 50)
            return true;
        return viewGone.load();
    }
};
} // namespace

TEST_F (SceneViewGl, ClosingAViewWhoseShadersAreStillBuildingDoesNotWaitForThem)
{
    // Has to be installed before the view goes on screen, or the first program could finish
    // building without the probe being asked.
    Renderer::setBuildProbe (EndlessBuild::probe);
    auto owner = std::make_unique<test::ViewOwner> (212, 160);
    owner->view->setScene (ReferenceScene::make(), true);
    owner->putOnScreen();
    // Makes sure that a build is really under way; closing a view that has not begun one would
    // prove nothing.
    ASSERT_TRUE (nq::test::waitUntil ([] { return EndlessBuild::asked.load() > 0; }));
    EXPECT_FALSE (owner->view->isReady());

    EndlessBuild::tearingDown = true;
    owner.reset();
    EndlessBuild::tearingDown = false;
    // From here the probe answers true, so a build that outlived the view can finish. It is set
    // before the probe is removed.
    EndlessBuild::viewGone = true;
    Renderer::setBuildProbe (nullptr);
    // One ask is allowed, because a check may already be running as the teardown begins.
    EXPECT_LE (EndlessBuild::askedInTeardown.load(), 1) << "the teardown waited for the shaders";
}

// The watch reads the tests' clock, which moves only when told: a view whose first frame never comes
// (its 5 x 5 render is refused without a message) fails once more than 6000 ms have passed since it
// was last shown, and then shows its owner's placeholder.
TEST_F (SceneViewGl, NoFirstFrameWithinSixSecondsOfShowingFailsTheView)
{
    test::ViewOwner owner (40, 40);
    auto& view = *owner.view;
    // 40 * 0.125 = 5, which gives the 5 x 5 render.
    view.setTransform (juce::AffineTransform::scale (0.125f));
    view.setScene (ReferenceScene::make(), true);
    owner.putOnScreen();
    ASSERT_TRUE (view.isShowing());

    view.timerCallback(); // the wait starts
    nq::test::moveFirstFrameWatchOn (6000.0);
    view.timerCallback();
    EXPECT_FALSE (view.hasFailed()) << "6000 ms are not more than 6000";
    // Hiding and showing must discard the 6000 ms already waited. If they were kept, the 1 ms
    // added next would make 6001 and fail the view too early.
    view.setVisible (false);
    view.setVisible (true);
    view.timerCallback(); // shown again: the wait starts anew
    nq::test::moveFirstFrameWatchOn (1.0);
    view.timerCallback();
    EXPECT_FALSE (view.hasFailed()) << "the wait before the view was hidden counts";

    // Now 1 + 6000 = 6001 ms have passed since the view was shown again, just over the limit.
    nq::test::moveFirstFrameWatchOn (6000.0);
    view.timerCallback();
    EXPECT_TRUE (view.hasFailed());
    EXPECT_FALSE (view.isReady());
    // The text holds a letter outside ASCII, which a juce::String must not take from a plain char
    // pointer, hence fromUTF8.
    EXPECT_EQ (view.getFailureMessage(), juce::String::fromUTF8 ("Kein Bild vom OpenGL-Kontext (Zeitüberschreitung)"));
    ASSERT_TRUE (nq::test::waitUntil ([&] { return owner.statusCalls > 0; }));
    EXPECT_EQ (owner.statusCalls, 1);
    EXPECT_TRUE (owner.showsPlaceholder());
}

// Run in a child process by the test below: reports how a view fares on an OpenGL 3.1 driver.
TEST (SceneViewChild, DISABLED_ReportsOnOldOpenGL)
{
    // The path comes through the environment because the parent starts this case by a gtest filter
    // and has no other argument to pass.
    const auto* resultPath = std::getenv ("NQ_UI3D_TEST_RESULT");
    ASSERT_NE (resultPath, nullptr) << "a child case, started by the test after it";
    test::ViewOwner owner (160, 120);
    owner.view->setScene (ReferenceScene::make(), true);
    owner.putOnScreen();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    nq::test::waitUntil ([&] { return owner.statusCalls > 0; });
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    // The parent reads these lines by position: message, what the owner shows, milliseconds. The
    // message must therefore stay on one line. The file is written even if the wait ran out, so
    // the parent has something to report.
    juce::File (resultPath)
        .replaceWithText (owner.view->getFailureMessage() + "\n" + (owner.showsPlaceholder() ? "placeholder" : "3d") +
                          "\n" + juce::String (juce::roundToInt (elapsed)) + "\n");
}

TEST_F (SceneViewGl, OldOpenGLFailsAndTheOwnerFallsBackTo2D)
{
    nq::test::ScratchFolder folder ("ui3d-child");
    const auto result = folder / "result.txt";
    // The child inherits the environment as it is at its start, so both variables are set first.
    // Mesa then reports version 3.1 to the child.
    setenv ("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
    setenv ("NQ_UI3D_TEST_RESULT", result.getFullPathName().toRawUTF8(), 1);
    const auto program =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    const auto child = nq::test::startChildProcess (
        { program, "--gtest_filter=SceneViewChild.*", "--gtest_also_run_disabled_tests" }, true);
    // Removed before the first assertion, since a failing ASSERT returns at once and would leave
    // the old version in force for later tests in this process.
    unsetenv ("MESA_GL_VERSION_OVERRIDE");
    unsetenv ("NQ_UI3D_TEST_RESULT");
    ASSERT_GT (child, 0);
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs, so the poll goes on without blocking.
    // It returns the child's id once, when the child has ended, and reaps it.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return waitpid (child, &status, WNOHANG) == child; }));
    ASSERT_TRUE (result.existsAsFile());
    juce::StringArray lines;
    lines.addLines (result.loadFileAsString());
    ASSERT_GE (lines.size(), 3);
    std::cout << "OpenGL 3.1 child: \"" << lines[0] << "\" after " << lines[2] << " ms" << std::endl;
    // The driver's refusal itself fails the view; the watch's clock stands still in the child too.
    EXPECT_TRUE (lines[0].startsWith ("OpenGL 3.2 fehlt (vorhanden: ")) << lines[0];
    EXPECT_EQ (lines[1], "placeholder");
}
} // namespace nq::plugins::ui3d
