/*
 * Paints the face of every amp model and every pool effect in a real view over a real processor,
 * then works the controls with a simulated mouse and checks that each moves its own parameter
 * alone. The tests choose the faces and hand them to the fixture's exercise, which compares the
 * parameter values before a gesture with those after it. The processor is shared by all faces of a
 * test and the gestures are not undone, so a face starts from the values the one before left.
 */
#include "ArtworkTestSupport.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/artwork/RigFaces.h"
#include "nq/plugins/ui/DeviceFaceView.h"

#include "nq/test/XDisplayAvailable.h"

#include "../../ui/AutomPeerMouse.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

#include <map>

namespace facebindingtest
{
using namespace nq::ampsim;
using nq::plugins::ui::DeviceFaceView;
using nq::plugins::ui::FaceControl;
using nq::plugins::ui::FaceDescription;

// Values are the normalised ones, 0 to 1, keyed by parameter ID; parameters that are not ranged
// are left out.
std::map<juce::String, float> parameterValues (juce::AudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

// NaN is unequal to itself, so without the second test a parameter that stays at NaN would count
// as moved after each gesture.
bool sameValue (float a, float b) { return a == b || (std::isnan (a) && std::isnan (b)); }

/** The rig's real modules and the real store, faces shown in a window of their own. */
class FaceBinding : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no view is made without a
    // display.
    void SetUp() override { ASSERT_TRUE (nq::test::xDisplayAvailable()); }

    // Members are built in order of declaration, so the asset folder is unset before the store
    // below is constructed.
    artworktest::AssetFolderVariable noPaintings { nullptr };
    AmpSimProcessor processor;
    RigAssetStore store;

    juce::AudioProcessorValueTreeState& tree() { return processor.getParameterState(); }

    /** Every control with a parameter is bound, sits on top at its own centre, and a click (a drag
        for knobs and treadles) there changes its parameter and no other. Returns the face as painted before the clicks.
        */
    juce::Image exercise (const FaceDescription& face, int width)
    {
        DeviceFaceView view (tree(), store, face);
        view.setSize (width, view.getHeightForWidth (width));

        // A control without a parameter, such as the amp's pilot lamp, still gets a part but is
        // not counted as bound.
        const auto withParameter = std::count_if (face.controls.begin(), face.controls.end(),
                                                  [] (const auto& c) { return c.parameterId.isNotEmpty(); });
        EXPECT_EQ (view.getParts().size(), face.controls.size()) << face.assetId;
        EXPECT_EQ (view.getNumBoundControls(), (int)withParameter) << face.assetId;

        // Painted on black, so that a pixel still black afterwards counts as not covered by the
        // face.
        auto image = nq::test::makeBackdrop (view.getWidth(), view.getHeight(), juce::Colours::black);
        {
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
        }
        EXPECT_GT (nq::test::shareDiffering (image, image.getBounds(), juce::Colours::black), 0.5)
            << face.assetId << ": the face's artwork covers the view";
        for (const auto& part : view.getParts())
            EXPECT_GT (nq::test::inkShare (image, part->component().getBounds()), 0.02)
                << face.assetId << " " << part->control.parameterId << ": each control is drawn";

        nq::test::AutomPeerMouse mouse (view);
        for (const auto& part : view.getParts())
        {
            const auto& c = part->control;
            if (c.kind == FaceControl::Kind::led || c.kind == FaceControl::Kind::lamp)
                continue; // clicks pass through indicators
            SCOPED_TRACE ((face.assetId + " " + c.parameterId).toStdString());
            auto* parameter = tree().getParameter (c.parameterId);
            // Reported as a non-fatal failure, since gtest's fatal ones need a void function; the
            // loop goes on with the next part.
            if (parameter == nullptr)
            {
                ADD_FAILURE() << "no parameter";
                continue;
            }
            const auto dragged = c.kind == FaceControl::Kind::knob || c.kind == FaceControl::Kind::treadle;
            // From the middle there is room to go up; at 1 an upward drag could not raise the
            // value. It is set before the values are recorded below, so it does not count as
            // movement.
            if (dragged)
                parameter->setValueNotifyingHost (0.5f);

            const auto centre = part->component().getBounds().getCentre();
            EXPECT_EQ (view.getComponentAt (centre), &part->component()) << "another control covers this one";

            auto before = parameterValues (processor);
            const auto at = centre.toFloat();
            if (dragged)
            {
                mouse.press (at);
                mouse.dragTo (at.translated (0.0f, -40.0f));
                mouse.release (at.translated (0.0f, -40.0f));
            }
            else
                mouse.click (at);
            mouse.pause();

            auto after = parameterValues (processor);
            // A toggle or selector can go either way from where it stood, so for those a change in
            // either direction will do.
            if (dragged)
                EXPECT_GT (after[c.parameterId], before[c.parameterId]);
            else
                EXPECT_NE (after[c.parameterId], before[c.parameterId]);
            juce::StringArray othersMoved;
            for (const auto& [id, value] : after)
                if (id != c.parameterId && !sameValue (value, before[id]))
                    othersMoved.add (id);
            EXPECT_TRUE (othersMoved.isEmpty())
                << "only the control's own parameter moves: " << othersMoved.joinIntoString (", ");
        }

        return image;
    }
};

TEST_F (FaceBinding, EveryAmpModelsFaceBindsAndTurnsItsOwnParameters)
{
    auto* amp = dynamic_cast<AmpModule*> (processor.getChain()->findModule ("amp"));
    ASSERT_NE (amp, nullptr);
    const auto& models = amp->getModels();
    ASSERT_EQ (models.size(), 25u);

    const std::map<juce::String, juce::String> snapshots { { "tweed-59", "face-amp-tweed-59" },
                                                           { "british-800", "face-amp-british-800" },
                                                           { "custom", "face-amp-custom" } };
    for (const auto& model : models)
    {
        const auto face = ampFace (model, amp->getInfo().id);
        EXPECT_TRUE (store.contains (face.assetId)) << face.assetId;
        ASSERT_EQ (face.controls.back().kind, FaceControl::Kind::lamp);
        EXPECT_TRUE (store.contains (face.controls.back().assetId)) << face.controls.back().assetId;
        const auto image = exercise (face, 1200);
        // Each model is exercised, but just the three in the map also leave a picture.
        if (auto name = snapshots.find (model.id); name != snapshots.end())
        {
            EXPECT_TRUE (nq::test::saveSnapshot (image, name->second));
        }
    }
}

TEST_F (FaceBinding, EveryEffectOfThePoolGetsAFaceThatBindsAndTurnsItsOwnParameters)
{
    int faces = 0;
    for (const auto& module : processor.getChain()->getModules())
    {
        const auto type = module->getInfo().type;
        if (type != ModuleInfo::Type::effect && type != ModuleInfo::Type::postEffect)
            continue;
        const auto face = pedalFace (store, *module, tree());
        SCOPED_TRACE (module->getInfo().id.toStdString());
        // An empty asset id is how pedalFace reports a missing face. The test has to stop here, as
        // the id is used below to look up the logical size.
        ASSERT_FALSE (face.assetId.isEmpty());
        EXPECT_GE (face.controls.size(), 2u) << "at least the bypass";
        // Twice the logical width, so a face 300 wide is shown at 600.
        const auto image = exercise (face, 2 * store.logicalSize (face.assetId).x);
        ++faces;
        const auto& id = module->getInfo().id;
        if (id == "overdrive" || id == "delay" || id == "wah" || id == "eq")
        {
            EXPECT_TRUE (nq::test::saveSnapshot (image, "face-pedal-" + id));
        }
    }
    // Without this the test would pass with nothing checked if the type filter matched no module.
    EXPECT_GT (faces, 20) << "the pool's effects were found";
}
} // namespace facebindingtest
