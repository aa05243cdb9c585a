#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/editor/AmpSimEditor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/drums/ui/DrumsEditor.h"
#include "nq/piano/ui/PianoEditor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/test/WaitUntil.h"
#include "nq/plugins/ui3d/SceneView.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/WaveEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace
{
using nq::plugins::ui3d::SceneView;

/** The scene view showing in a component, or null. */
SceneView* showingView (juce::Component& c)
{
    if (auto* view = dynamic_cast<SceneView*> (&c); view != nullptr && view->isShowing())
        return view;
    for (auto* child : c.getChildren())
        if (auto* view = showingView (*child))
            return view;
    return nullptr;
}

struct Studio
{
    const char* product;
    std::function<std::unique_ptr<nq::products::ProductProcessor>()> make;
    /** Turns the editor's 3D view on, as its button does. */
    std::function<void (juce::AudioProcessorEditor&)> show3d;
    /** Where the window lays the view out on the test command's 1920 x 1080 screen. */
    int width, height;
};

const Studio studios[] = {
    { "Brasko", [] { return std::make_unique<nq::ampsim::AmpSimProcessor>(); },
      [] (juce::AudioProcessorEditor& e) { dynamic_cast<nq::ampsim::AmpSimEditor&> (e).setRoomShown (true); }, 816,
      428 },
    { "Ondrel", [] { return std::make_unique<nq::wave::WaveProcessor>(); },
      [] (juce::AudioProcessorEditor& e) { dynamic_cast<nq::wave::WaveEditor&> (e).show3d (true, false); }, 1270, 516 },
    { "Kettavo", [] { return std::make_unique<nq::drums::DrumsProcessor>(); },
      [] (juce::AudioProcessorEditor& e) { dynamic_cast<nq::drums::DrumsEditor&> (e).setShow3D (true, false); }, 1180,
      400 },
    { "Sostavo", [] { return std::make_unique<nq::piano::PianoProcessor>(); },
      [] (juce::AudioProcessorEditor& e) { dynamic_cast<nq::piano::PianoEditor&> (e).setStudioShown (true, false); },
      828, 436 },
};

void PrintTo (const Studio& studio, std::ostream* out) { *out << studio.product; }

class ProductStudioGl : public ::testing::TestWithParam<Studio>
{
};

// Each product's window, at the size it gives itself, draws its 3D view's first frame whole.
TEST_P (ProductStudioGl, TheWindowsThreeDViewDrawsItsFirstFrameAtItsSize)
{
    const auto processor = GetParam().make();
    processor->prepareToPlay (48000.0, 256);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    GetParam().show3d (*editor);
    editor->addToDesktop (0);
    editor->setVisible (true);
    SceneView* view = nullptr;
    ASSERT_TRUE (nq::test::waitUntil (
        [&]
        {
            view = showingView (*editor);
            return view != nullptr && (view->isReady() || view->hasFailed());
        }));
    ASSERT_FALSE (view->hasFailed()) << view->getFailureMessage();
    EXPECT_EQ (view->getLocalBounds(), juce::Rectangle<int> (GetParam().width, GetParam().height));
    // Medium quality at scale 1: the picture has the view's own size, not a shrunken or stale one.
    EXPECT_EQ (view->getQuality(), nq::plugins::ui3d::Quality::medium);
    EXPECT_EQ (view->getImage().getBounds(), view->getLocalBounds());
    editor->removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P (Products, ProductStudioGl, ::testing::ValuesIn (studios),
                          [] (const auto& param) { return std::string (param.param.product); });
} // namespace
