/*
 * Checks modulation cables in the 3D scene, from the slots in the processor to the plugs at the
 * knobs and back. Some tests add slots to the processor, call refresh() and look at the plugs and
 * nodes that result. Others press, drag and release on jacks and plugs and then read the slots the
 * gesture left behind. After a release no refresh() is needed, because the release itself brings
 * the cables up to date.
 */
#include "WaveSceneFixture.h"

#include <gtest/gtest.h>

namespace
{
using nq::wave::engine::ModSource;
using nq::wave::engine::ModTarget;
using nq::wave::ui::PlayView;

class WaveSceneCablesTest : public nq::test::WaveSceneFixture
{
protected:
    // Counts nodes beyond the fixed ones. A drawn cable takes three, so 3, 6 and 9 below stand for
    // one, two and three cables; a loose cable being dragged counts as well.
    size_t cableNodes() const
    {
        return scene->getScene().nodes.size() - static_cast<size_t> (scene->getCables().getStaticNodeCount());
    }

    /** Drags from what the press ray hits to the ray onto `to`, then lets go. */
    void dragTo (const Ray& press, Vec3 to,
                 juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        const auto id = pressAt (press, mods);
        // The press uses its own ray; from here on the drag looks along the ray onto the drop
        // point. Both moves, 30 and 60 px, are longer than the 4 px that start a drag.
        dragRay = WaveScene::rayOnto (to);
        dragBy (id, 30.0f, 0.0f, mods);
        dragBy (id, 60.0f, 0.0f, mods);
        release (id);
    }
    Vec3 plugOf (int slot) const
    {
        Vec3 position;
        // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE (scene->getPlugCentre (slot, position)) << slot;
        return position;
    }
    Ray ontoPlug (int slot) const
    {
        // Looks the plug up on each call, so the ray follows a cable that has been moved to
        // another knob.
        auto top = plugOf (slot);
        return WaveScene::rayOnto (top);
    }
    Vec3 knobCentre (const juce::String& id) const { return scene->getControlCentre (control (id)); }
};

TEST_F (WaveSceneCablesTest, EachAssignmentRunsAsACableToAPlugRowAtItsKnob)
{
    makeScene();
    ASSERT_EQ (scene->getCables().getJacks().size(), 12u);
    const auto& jack = scene->getCables().getJacks()[0];
    const auto* placed = scene->getLayout().find (jack.source);
    ASSERT_NE (placed, nullptr);
    const auto expected = scene->pointOnPlate (placed->bounds.getX() + 11.0f,
                                               placed->bounds.getY() + placed->bounds.getHeight() / 2, 0.0016f);
    EXPECT_NEAR (jack.position.x, expected.x, 1e-6f);
    EXPECT_NEAR (jack.position.z, expected.z, 1e-6f);
    // ModSource::None has no jack and gives the zero vector.
    EXPECT_EQ (scene->getJackCentre (ModSource::None), Vec3 {});

    // One cable: its plug in the middle of the knob, 7 px above the bottom edge.
    const auto cutoff = control ("vcf1.cutoff");
    const auto slot = processor->addModulation (ModSource::Lfo1, ModTarget::Cutoff, 0.25f);
    scene->refresh();
    ASSERT_EQ (scene->getCables().getPlugs().size(), 1u);
    EXPECT_EQ (cableNodes(), 3u);
    const auto& b = scene->getControl (cutoff).bounds;
    // Dividing by 2.0f keeps the half pixel of an odd width, which integer division would drop.
    const auto middle =
        scene->pointOnPlate (b.getX() + b.getWidth() / 2.0f, static_cast<float> (b.getBottom() - 7), 0.0016f);
    EXPECT_NEAR (plugOf (slot).x, middle.x, 1e-6f);
    EXPECT_NEAR (plugOf (slot).z, middle.z, 1e-6f);

    // Five slots on one knob: three plugs in a 55 px row centred on it, three cables.
    for (const auto source : { ModSource::Lfo2, ModSource::Envelope2, ModSource::Velocity, ModSource::Key })
        processor->addModulation (source, ModTarget::Cutoff, 0.2f);
    scene->refresh();
    ASSERT_EQ (scene->getCables().getPlugs().size(), 3u);
    EXPECT_EQ (cableNodes(), 9u);
    const auto left = scene->getCables().getPlugs()[0].position;
    const auto right = scene->getCables().getPlugs()[2].position;
    // 38 px lie between the outer plug centres. The remaining 17 px of the 55 px row are split
    // between its two ends.
    EXPECT_NEAR (right.x - left.x, 38.0f * PlateFrame::layoutScale, 1e-6f);
    EXPECT_NEAR ((left.x + right.x) / 2.0f, middle.x, 1e-6f);

    // A cable arches 0.22 of its length plus 3 cm above the plug tops.
    const auto path = PatchCables::cablePath ({ 0.0f, 0.06f, 0.0f }, { 0.5f, 0.06f, 0.0f });
    // Both ends start 0.013 above the given points: 0.06 + 0.013 = 0.073. For a length of 0.5 the
    // inner points rise by 0.22 * 0.5 + 0.03 = 0.14. Halfway along a cubic curve the two inner
    // points together weigh 0.75, so the middle lies at 0.073 + 0.105 = 0.178.
    EXPECT_NEAR (path.front().y, 0.073f, 1e-6f);
    EXPECT_NEAR (path.back().x, 0.5f, 1e-6f);
    EXPECT_NEAR (path[9].y, 0.073f + 0.75f * 0.14f, 1e-5f)
        << "the middle of a curve whose inner points lie 0.14 higher";

    // Page switches hide knobs and their cables.
    view->showTab (PlayView::Tab::lfo1);
    processor->addModulation (ModSource::Envelope1, ModTarget::Lfo2Rate, 0.2f);
    scene->refresh();
    EXPECT_EQ (scene->getCables().getPlugs().size(), 3u) << "the LFO 2 rate knob is not on the LFO 1 page";
}

TEST_F (WaveSceneCablesTest, CableTextsAndWheelAndDoubleClick)
{
    makeScene();
    const auto slot = processor->addModulation (ModSource::Lfo1, ModTarget::Cutoff, 0.254f);
    scene->refresh();
    const auto id = WavePicks::cableIdBase + slot;
    EXPECT_EQ (scene->controlAt (ontoPlug (slot)), id);
    EXPECT_TRUE (scene->controlTakesWheel (id));
    EXPECT_EQ (scene->controlName (id), nq::wave::WaveProcessor::sourceName (ModSource::Lfo1) + " > " +
                                            nq::wave::WaveProcessor::targetName (ModTarget::Cutoff));
    struct Text
    {
        float amount;
        const char* text;
    };
    // Amounts are shown as whole percent, 0.254 as 25, with a sign except at zero.
    for (const auto t : { Text { 0.254f, "+25 %" }, Text { -0.3f, "-30 %" }, Text { 0.0f, "0 %" } })
    {
        processor->setModulationAmount (slot, t.amount);
        EXPECT_EQ (scene->controlValueText (id), t.text);
    }

    struct Wheel
    {
        float amount, delta, expected;
    };
    // The last row shows the rate: a delta of 0.4 adds 0.1, a quarter of it. At that rate the
    // first two would reach 1.15 and -1.2, so they are held at 1 and -1.
    for (const auto w : { Wheel { 0.9f, 1.0f, 1.0f }, Wheel { -0.95f, -1.0f, -1.0f }, Wheel { 0.2f, 0.4f, 0.3f } })
    {
        processor->setModulationAmount (slot, w.amount);
        scene->controlWheel (id, w.delta);
        EXPECT_NEAR (processor->getModulation (slot).amount, w.expected, 1e-5f);
    }

    const auto jackId = WavePicks::jackIdBase + static_cast<int> (ModSource::Lfo1);
    EXPECT_EQ (scene->controlAt (WaveScene::rayOnto (scene->getJackCentre (ModSource::Lfo1))), jackId);
    EXPECT_FALSE (scene->controlTakesWheel (jackId));
    EXPECT_TRUE (scene->controlName (jackId).contains ("drag a cable onto a knob"));
    scene->controlDoubleClicked (jackId);
    EXPECT_TRUE (processor->getModulation (slot).active()) << "jacks ignore double-clicks";

    // On a cable, unlike on a jack, a double-click removes the assignment.
    scene->controlDoubleClicked (id);
    EXPECT_FALSE (processor->getModulation (slot).active());
}

TEST_F (WaveSceneCablesTest, ACableDraggedOutOfAJackPatchesAKnob)
{
    makeScene();
    const auto lfoJack = WaveScene::rayOnto (scene->getJackCentre (ModSource::Lfo1));

    // Held over a knob, the loose cable snaps to its plug row; the refresh leaves it alone.
    const auto id = pressAt (lfoJack);
    dragRay = WaveScene::rayOnto (knobCentre ("vcf1.cutoff"));
    dragBy (id, 2.0f, 0.0f);
    EXPECT_FALSE (scene->getCables().isDragging()) << "4 px before anything moves";
    dragBy (id, 30.0f, 0.0f);
    EXPECT_TRUE (scene->getCables().isDragging());
    EXPECT_EQ (cableNodes(), 3u);
    // Changes the processor in mid-drag. Its cable may only appear after the release, otherwise a
    // rebuild would replace the nodes of the loose cable in the user's hand.
    processor->addModulation (ModSource::Lfo2, ModTarget::Resonance, 0.5f);
    notifications.clear();
    scene->refresh();
    EXPECT_TRUE (notifications.empty()) << "no cables rebuilt during a drag";
    EXPECT_EQ (cableNodes(), 3u);
    release (id);
    const auto slot = processor->findModulation (ModSource::Lfo1, ModTarget::Cutoff);
    ASSERT_GE (slot, 0);
    // A newly patched cable starts at an amount of 0.25.
    EXPECT_FLOAT_EQ (processor->getModulation (slot).amount, 0.25f);
    // Six nodes are two cables: the one just patched and the one added during the drag.
    EXPECT_EQ (cableNodes(), 6u);
    notifications.clear();
    scene->refresh();
    EXPECT_TRUE (notifications.empty()) << "the release took the new signature";

    // Over a knob without a target, over a choice or empty panel: nothing is added, the loose cable goes.
    const auto count = processor->getModulationCount();
    for (const auto& target :
         { knobCentre ("delay.time"), knobCentre ("vcf1.type"), scene->pointOnPlate (600.0f, 237.0f, 0.0016f) })
    {
        dragTo (lfoJack, target);
        EXPECT_EQ (processor->getModulationCount(), count);
        EXPECT_EQ (cableNodes(), 6u);
    }

    // A click on a page jack shows its page; the velocity jack has none.
    click (WaveScene::rayOnto (scene->getJackCentre (ModSource::Velocity)));
    // The page is still the first one, which also shows that the drags from the LFO 1 jack above
    // did not count as clicks on it.
    EXPECT_EQ (view->getTab(), PlayView::Tab::envelope1);
    click (lfoJack);
    EXPECT_EQ (view->getTab(), PlayView::Tab::lfo1);
}

TEST_F (WaveSceneCablesTest, APlugIsPutBackMovedOrPulledOut)
{
    makeScene();
    const auto slot = processor->addModulation (ModSource::Lfo1, ModTarget::Cutoff, 0.4f);
    scene->refresh();
    const auto plug = plugOf (slot);

    // Let go 10 mm away over empty panel: put back; 15 mm: pulled out.
    dragTo (ontoPlug (slot), plug + Vec3 { 0.0f, 0.0f, 0.010f });
    EXPECT_TRUE (processor->getModulation (slot).active());
    EXPECT_EQ (scene->controlAt (ontoPlug (slot)), WavePicks::cableIdBase + slot);

    // Alt-click inverts without starting a drag.
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // The drop point is 50 mm away, far beyond the pull-out distance. Had the Alt press started a
    // drag, the slot would now be empty instead of inverted.
    dragTo (ontoPlug (slot), plug + Vec3 { 0.0f, 0.0f, 0.05f }, alt);
    EXPECT_FLOAT_EQ (processor->getModulation (slot).amount, -0.4f);

    // Dropped on another knob the cable moves there with its amount.
    dragTo (ontoPlug (slot), knobCentre ("vcf1.resonance"));
    // Looked up again by source and target, because the moved cable need not keep its slot number.
    const auto moved = processor->findModulation (ModSource::Lfo1, ModTarget::Resonance);
    ASSERT_GE (moved, 0);
    EXPECT_FLOAT_EQ (processor->getModulation (moved).amount, -0.4f);
    EXPECT_LT (processor->findModulation (ModSource::Lfo1, ModTarget::Cutoff), 0);
    // Dropped on its own knob: nothing changes.
    dragTo (ontoPlug (moved), knobCentre ("vcf1.resonance"));
    // The same slot number means the cable was left alone.
    EXPECT_EQ (processor->findModulation (ModSource::Lfo1, ModTarget::Resonance), moved);

    dragTo (ontoPlug (moved), plugOf (moved) + Vec3 { 0.0f, 0.0f, 0.015f });
    EXPECT_FALSE (processor->getModulation (moved).active());
    EXPECT_EQ (cableNodes(), 0u);
}

TEST_F (WaveSceneCablesTest, ConnectRefusesHiddenDisabledAndUnknownControls)
{
    makeScene();
    EXPECT_FALSE (scene->connect (ModSource::Lfo1, -1));
    // The count is one past the last valid index, so both ends of the range are tried.
    EXPECT_FALSE (scene->connect (ModSource::Lfo1, scene->getNumControls()));
    EXPECT_FALSE (scene->connect (ModSource::Lfo1, control ("power.drive"))) << "disabled in Digital";
    EXPECT_FALSE (scene->connect (ModSource::Lfo1, control (nq::wave::WaveProcessor::lfoId (1, "rate"))))
        << "on another page";
    // The refusals must leave nothing behind; the accepted call below shows that connect() works
    // in this same state.
    EXPECT_EQ (processor->getModulationCount(), 0);
    EXPECT_TRUE (scene->connect (ModSource::Lfo1, control ("vcf1.cutoff")));
    EXPECT_EQ (processor->getModulationCount(), 1);
}
} // namespace
