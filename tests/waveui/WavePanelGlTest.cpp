/*
 * Opens real editor windows on an X display and checks the 3D view by rendering still images and
 * measuring their pixels. The WaveEditorGl fixture allows 3D by unsetting NQ_UI3D; a test then
 * turns the view on in ViewSettings, opens the editor and waits for the view to settle before it
 * asks for stills. Rendering finishes later and reports through a callback, so results are polled
 * with waitUntil. The last two tests belong together: the parent starts this same program again on
 * an X server without GLX, and the child writes what its editor did to a file that the parent
 * reads.
 */
#include "nq/test/ChildProcess.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplayAvailable.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/WaveEditor.h"
#include "nq/wave/ui3d/ViewSettings.h"

#include "WaveUiFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace
{
using nq::wave::WaveEditor;
using nq::wave::ui3d::ViewSettings;
using nq::wave::ui3d::WaveScene;

// Brightness figures on the scale 0 to 255, and the number of pixels in the accent colour.
struct Statistics
{
    double meanLuminance = 0.0;
    double deviation = 0.0;
    int accentPixels = 0;
};

// Goes over the image once, summing luminance and its square, from which mean and standard
// deviation follow. The image must not be empty, since the sums are divided by the pixel count;
// callers check isValid first.
Statistics measure (const juce::Image& image)
{
    Statistics s;
    double sum = 0.0, squares = 0.0;
    const auto count = static_cast<double> (image.getWidth()) * image.getHeight();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // The Rec. 709 weights add up to 1, so white gives 255. They are applied to the stored
            // values without undoing gamma.
            const auto l = 0.2126 * c.getRed() + 0.7152 * c.getGreen() + 0.0722 * c.getBlue();
            sum += l;
            squares += l * l;
            // The accent's teal: green and blue well above red.
            if (c.getGreen() > 90 && c.getBlue() > 80 && c.getGreen() > c.getRed() + 50)
                ++s.accentPixels;
        }
    s.meanLuminance = sum / count;
    // Variance as the mean of the squares minus the square of the mean. Half the pixels at 0 and
    // half at 100 give 5000 - 2500, a deviation of 50. The max keeps a rounding error on a uniform
    // image from putting a negative number under the root.
    s.deviation = std::sqrt (std::max (0.0, squares / count - s.meanLuminance * s.meanLuminance));
    return s;
}

class WaveEditorGl : public testing::Test
{
protected:
    // NQ_UI3D has to be unset before an editor is built, and TearDown sets it to 0 again so that
    // tests outside this fixture run without 3D.
    void SetUp() override
    {
        ASSERT_TRUE (nq::test::xDisplayAvailable());
        ::unsetenv ("NQ_UI3D");
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        processor = std::make_unique<nq::wave::WaveProcessor>();
        processor->setPlayConfigDetails (0, 2, 48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
    }
    void TearDown() override
    {
        // The editor refers to the processor, so it has to go first.
        editor.reset();
        processor.reset();
        ::setenv ("NQ_UI3D", "0", 1);
    }

    // The 3D choice must be made in ViewSettings before this call, as the tests expect the panel
    // to exist right after it.
    void openEditor()
    {
        editor = std::make_unique<WaveEditor> (*processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    /** Waits until the 3D view is ready or has failed; false when a failed view has already
        given way to the 2D panel (the editor deletes it then), so no test holds on to it. */
    bool viewSettles()
    {
        nq::test::waitUntil (
            [this]
            {
                // Fetched anew on each poll, because the editor may delete the panel between two
                // of them.
                auto* panel = editor->getPanel3d();
                return panel == nullptr || panel->getView().isReady() || panel->getView().hasFailed();
            });
        // True means just that a panel is still there; callers ask hasFailed next.
        return editor->getPanel3d() != nullptr;
    }

    std::unique_ptr<nq::wave::WaveProcessor> processor;
    std::unique_ptr<WaveEditor> editor;
};

TEST_F (WaveEditorGl, ChosenThreeDViewBecomesReadyAndShowsTheDevice)
{
    // Set explicitly, since the setting is shared by the whole process and an earlier test may
    // have changed it.
    ViewSettings::setEnabled (true);
    openEditor();
    ASSERT_NE (editor->getPanel3d(), nullptr);
    ASSERT_TRUE (viewSettles());
    auto& view = editor->getPanel3d()->getView();
    ASSERT_FALSE (view.hasFailed()) << view.getFailureMessage();
    // The editor hears of the first frame through the view's state callback.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return !editor->getPlayView().isVisible(); }));
    EXPECT_TRUE (editor->is3dShown());
    EXPECT_FALSE (editor->getPlayView().isVisible());
    EXPECT_TRUE (editor->getPanel3d()->isVisible());
    EXPECT_EQ (editor->getPanel3d()->getBounds(), editor->getPlayView().getBounds());
    EXPECT_TRUE (editor->getThreeDButton().getToggleState());

    auto& panel = *editor->getPanel3d();
    const char* names[] = { "wave3d-whole-device", "wave3d-from-above", "wave3d-keyboard" };
    // The index is cast to WaveScene::View, so the names have to stay in the order of that enum.
    for (int i = 0; i < 3; ++i)
    {
        const auto framing = panel.getScene().getFraming (static_cast<WaveScene::View> (i));
        juce::Image still;
        // A flag apart from the image, because a still that could not be made may arrive as an
        // invalid image and must end the wait too.
        bool delivered = false;
        view.renderStill (panel.getScene().getScene(), view.cameraFor (framing), 1270, 516,
                          [&] (juce::Image image)
                          {
                              still = image;
                              delivered = true;
                          });
        ASSERT_TRUE (nq::test::waitUntil ([&] { return delivered; }));
        ASSERT_TRUE (still.isValid()) << names[i];
        nq::test::saveSnapshot (still, names[i]);
        const auto s = measure (still);
        std::cout << names[i] << ": mean " << s.meanLuminance << ", deviation " << s.deviation << ", accent "
                  << s.accentPixels << std::endl;
        // A blank frame has a deviation of 0. The two limits on the mean catch a picture that is
        // nearly black or washed out.
        EXPECT_GT (s.deviation, 4.0) << names[i] << " is not uniform";
        EXPECT_GT (s.meanLuminance, 15.0) << names[i];
        EXPECT_LT (s.meanLuminance, 90.0) << names[i];
        if (i < 2)
        {
            EXPECT_GT (s.accentPixels, 40) << names[i] << " shows the cheek lines";
        }
    }

    // Switching back to 2D removes the panel and stores the choice.
    editor->getThreeDButton().triggerClick();
    // The click is handled later through the message queue, so the panel is still there right
    // after it.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return editor->getPanel3d() == nullptr; }));
    EXPECT_TRUE (editor->getPlayView().isVisible());
    EXPECT_FALSE (ViewSettings::isEnabled());
    // The click stored "off" for the whole process; this restores the default for the tests that
    // follow.
    ViewSettings::setEnabled (true);
}

/** A still of the scene from the framing, delivered by the view's render thread. */
juce::Image stillOf (nq::plugins::ui3d::SceneView& view, const nq::plugins::ui3d::Scene& scene,
                     const nq::plugins::ui3d::Framing& framing, int width, int height)
{
    // Both are filled in by the callback; if no still arrives in time, the image returned is
    // invalid, which the callers check.
    juce::Image still;
    bool delivered = false;
    view.renderStill (scene, view.cameraFor (framing), width, height,
                      [&] (juce::Image image)
                      {
                          still = image;
                          delivered = true;
                      });
    nq::test::waitUntil ([&] { return delivered; });
    return still;
}

// Mean absolute difference per colour channel, from 0 for equal images to 255. Ten pixels of which
// one differs by 30 in red alone give 30 / 30 = 1. Both images must have the same size, because
// the loops run over the first one.
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                   std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (3.0 * a.getWidth() * a.getHeight());
}

TEST_F (WaveEditorGl, CablesTubesAndThePrintShowInTheDevice)
{
    using nq::wave::engine::ModSource;
    using nq::wave::engine::ModTarget;
    // Four routes, two of them to the same target, must give the four plugs expected below.
    processor->addModulation (ModSource::Lfo1, ModTarget::Cutoff, 0.5f);
    processor->addModulation (ModSource::Envelope2, ModTarget::Cutoff, -0.3f);
    processor->addModulation (ModSource::Macro1, ModTarget::Resonance, 0.4f);
    processor->addModulation (ModSource::Velocity, ModTarget::Drive, 0.2f);
    auto* mode = processor->getParameterState().getParameter ("power.mode");
    // The host interface takes values from 0 to 1, so the plain value 2 is converted first.
    mode->setValueNotifyingHost (mode->convertTo0to1 (2.0f));
    ViewSettings::setEnabled (true);
    openEditor();
    ASSERT_NE (editor->getPanel3d(), nullptr);
    ASSERT_TRUE (viewSettles());
    auto& panel = *editor->getPanel3d();
    auto& view = panel.getView();
    ASSERT_FALSE (view.hasFailed()) << view.getFailureMessage();

    const auto& scene = panel.getScene();
    ASSERT_EQ (scene.getCables().getPlugs().size(), 4u);
    const auto& layout = scene.getLayout();
    const auto filter = panel.getScene().getPanelFraming (layout.panelIndex ("filter"));
    const auto device = panel.getScene().getFraming (WaveScene::View::wholeDevice);

    // Works on a copy and keeps the leading static nodes only, which drops the cables. This relies
    // on the cable nodes standing behind the static ones in the list.
    auto withoutCables = scene.getScene();
    withoutCables.nodes.resize (static_cast<size_t> (scene.getCables().getStaticNodeCount()));
    const auto patched = stillOf (view, scene.getScene(), device, 1270, 516);
    const auto closeUp = stillOf (view, scene.getScene(), filter, 1270, 516);
    const auto bare = stillOf (view, withoutCables, filter, 1270, 516);
    ASSERT_TRUE (patched.isValid() && closeUp.isValid() && bare.isValid());
    nq::test::saveSnapshot (patched, "wave3d-cables");
    nq::test::saveSnapshot (closeUp, "wave3d-filter-print");
    // Both stills share framing and size, so the cables are all that differs. The limit of 1.0
    // asks for an average change of more than one colour step per channel.
    const auto cableShare = meanDifference (closeUp, bare);
    std::cout << "cables change the close-up by " << cableShare << std::endl;
    EXPECT_GT (cableShare, 1.0) << "the cables are drawn";
    const auto s = measure (closeUp);
    EXPECT_GT (s.deviation, 4.0);
    EXPECT_GT (s.accentPixels, 200) << "the accent print of the filter panel";

    // The tube stage glows warm behind the power amp panel.
    auto tubes = panel.getScene().getPanelFraming (layout.panelIndex ("power"));
    // Moves the point looked at from the panel to the depth of the first glowing node, so that the
    // tubes come into the picture.
    tubes.centre.z =
        scene.getScene().nodes[static_cast<size_t> (scene.getPowerStage().getGlowNodes()[0])].world.translationPart().z;
    tubes.pitch = 0.5f;
    const auto tubeStill = stillOf (view, scene.getScene(), tubes, 900, 600);
    ASSERT_TRUE (tubeStill.isValid());
    nq::test::saveSnapshot (tubeStill, "wave3d-tubes");
    int warm = 0;
    for (int y = 0; y < tubeStill.getHeight(); ++y)
        for (int x = 0; x < tubeStill.getWidth(); ++x)
        {
            const auto c = tubeStill.getPixelAt (x, y);
            // Red must be strong and exceed blue by more than 80: (230, 140, 60) counts, while
            // white does not, as 255 + 80 is not below 255.
            if (c.getRed() > 200 && c.getBlue() + 80 < c.getRed())
                ++warm;
        }
    std::cout << "warm pixels " << warm << std::endl;
    EXPECT_GT (warm, 20) << "the heaters glow";
}

// Run by the test below on an X server without GLX: writes what the editor did after the view failed.
TEST (WaveEditorGlChild, DISABLED_FallsBackWithoutOpenGl)
{
    // The DISABLED_ prefix keeps this case out of ordinary runs. If someone runs it by hand
    // without the variable, it stops here with a hint.
    const auto* resultPath = std::getenv ("NQ_WAVE3D_TEST_RESULT");
    ASSERT_NE (resultPath, nullptr) << "a child case, started by the test after it";
    ::unsetenv ("NQ_UI3D");
    nq::wave::WaveProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    ViewSettings::setEnabled (true);
    WaveEditor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    const auto chosenAtStart = editor.is3dChosen();
    // Ends on either outcome, failure or success, so that a view which does work is reported as
    // well and not waited out.
    nq::test::waitUntil ([&] { return !editor.getThreeDButton().isEnabled() || editor.is3dShown(); });
    // The parent reads these lines by index, so their order is part of the agreement between the
    // two tests. The tooltip in fourth place carries the reason for the failure.
    juce::StringArray lines { chosenAtStart ? "chosen" : "not chosen",
                              editor.getPanel3d() == nullptr ? "removed" : "present",
                              editor.getThreeDButton().isEnabled() ? "enabled" : "disabled",
                              editor.getThreeDButton().getTooltip(),
                              editor.getPlayView().isVisible() ? "2d shown" : "2d hidden",
                              ViewSettings::isEnabled() ? "kept" : "lost" };
    // Written at the very end, so the file's existence tells the parent that the child got through
    // all of its steps.
    juce::File (resultPath).replaceWithText (lines.joinIntoString ("\n") + "\n");
}

TEST (WaveEditorNoGlx, ThreeDFailureLeavesTheTwoDPanelAndTheChoice)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    nq::test::ScratchFolder folder ("wave3d-child");
    // The child learns this path from its environment. The variable is therefore set before the
    // start and removed right after it.
    const auto result = folder / "result.txt";
    ::setenv ("NQ_WAVE3D_TEST_RESULT", result.getFullPathName().toRawUTF8(), 1);
    const auto program =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    // xvfb-run looks for a free display number and starts a server with the GLX extension switched
    // off, so the OpenGL context cannot be created. The filter picks the child case, which also
    // needs the flag for disabled tests.
    const auto child =
        nq::test::startChildProcess ({ "xvfb-run", "-a", "-s", "-extension GLX -screen 0 1600x900x24", program,
                                       "--gtest_filter=WaveEditorGlChild.*", "--gtest_also_run_disabled_tests" },
                                     true);
    ::unsetenv ("NQ_WAVE3D_TEST_RESULT");
    ASSERT_GT (child, 0);
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child is running and its process id once it has
    // ended, so waitUntil can give up on a child that hangs.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return waitpid (child, &status, WNOHANG) == child; }));
    ASSERT_TRUE (result.existsAsFile());
    juce::StringArray lines;
    lines.addLines (result.loadFileAsString());
    ASSERT_GE (lines.size(), 6);
    std::cout << "without GLX: " << lines[3] << std::endl;
    EXPECT_EQ (lines[0], "chosen");
    EXPECT_EQ (lines[1], "removed");
    EXPECT_EQ (lines[2], "disabled");
    EXPECT_TRUE (lines[3].startsWith ("The 3D view is not available on this computer: ")) << lines[3];
    // The fixed beginning is 47 characters long, so more than 48 means that at least two
    // characters of a reason follow.
    EXPECT_GT (lines[3].length(), 48) << "names the reason";
    EXPECT_EQ (lines[4], "2d shown");
    // The failure must not be stored as a choice: the setting stays on, so the 3D view is tried
    // again where it can work.
    EXPECT_EQ (lines[5], "kept");
}
} // namespace
