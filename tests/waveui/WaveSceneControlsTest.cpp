/*
 * Checks the knobs, printed controls, screens and matrix button of the 3D scene against the play
 * view's layout and the processor's parameters. Gestures go in as rays and drags and come back as
 * parameter values, while parameter and page changes are followed into node transforms, colours,
 * visibility and pictures. Pictures are compared by pointer, so an equal pointer means that
 * nothing was redrawn. The notification list holds one entry per notice, true when geometry
 * changed and false when it did not, and is cleared just before the step under test.
 */
#include "WaveSceneFixture.h"

#include "nq/plugins/ui3d/Textures.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/wave/ui/WaveLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using nq::wave::ui::LayoutControl;
using nq::wave::ui::LayoutDisplay;
using nq::wave::ui::PlayView;
using Kind = LayoutControl::Kind;

class WaveSceneControlsTest : public nq::test::WaveSceneFixture
{
protected:
    Ray onto (int index) const { return WaveScene::rayOnto (scene->getControlCentre (index)); }

    /** The first control of that kind whose parameter has `steps` steps; -1 none. */
    int findKind (Kind kind, int steps) const
    {
        // The step count must match exactly; the kind is tested first, so parameters of other
        // kinds are not asked for theirs.
        for (int i = 0; i < scene->getNumControls(); ++i)
            if (scene->getControl (i).kind == kind && scene->getControl (i).parameter->getNumSteps() == steps)
                return i;
        return -1;
    }
    float plain (int index) const
    {
        const auto& p = *scene->getControl (index).parameter;
        // Turns the stored 0 to 1 value back into the parameter's own range, so a choice with
        // seven entries reads 0 to 6.
        return p.convertFrom0to1 (p.getValue());
    }
    /** Pixel of a control's value picture at layout point (x, y) of the control. */
    juce::Colour pixelOf (int index, float x, float y) const
    {
        const auto& image =
            scene->getScene().nodes[static_cast<size_t> (scene->getControl (index).imageNode)].material.image;
        // The picture has 3 pixels per layout pixel and 4 bytes per pixel. Point (8, 3) is column
        // 24 of row 9, so its bytes start at 4 * (9 * width + 24). x and y count from the
        // control's own corner and must lie inside it, since nothing here checks them.
        const auto at =
            4 * (static_cast<size_t> (3 * y) * static_cast<size_t> (image->width) + static_cast<size_t> (3 * x));
        return juce::Colour (image->pixels[at], image->pixels[at + 1], image->pixels[at + 2], image->pixels[at + 3]);
    }
    /** A slanted ray that passes through `through` and meets the control plane at `plate`. */
    static Ray slanted (Vec3 through, Vec3 plate)
    {
        const auto direction = nq::plugins::ui3d::normalise (plate - through);
        // Starts half a unit before `through`, so that point lies ahead of the ray's origin and is
        // met before the plate.
        return { through - direction * 0.5f, direction };
    }
};

TEST_F (WaveSceneControlsTest, EveryLayoutControlStandsWhereThePlayViewHasIt)
{
    makeScene();
    const auto& layout = scene->getLayout();
    ASSERT_EQ (scene->getNumControls(), static_cast<int> (layout.controls.size()));
    int rotary = 0;
    for (int i = 0; i < scene->getNumControls(); ++i)
    {
        const auto& control = scene->getControl (i);
        const auto& placed = layout.controls[static_cast<size_t> (i)];
        EXPECT_EQ (control.parameterId, placed.id);
        const auto centre = scene->pointOnPlate (placed.centre().x, placed.centre().y, 0.0016f);
        // Rotary controls are built from several nodes and have no picture. Printed ones are a
        // single node whose picture is 3 pixels wide per layout pixel.
        if (control.isRotary())
        {
            ++rotary;
            EXPECT_EQ (control.imageNode, -1);
            EXPECT_EQ (control.partNode, control.firstNode);
            EXPECT_GT (control.nodeCount, 0);
            // Only x and z are compared, as these are the directions along the plate; the height
            // of the base is left open.
            const auto at = control.base.translationPart();
            EXPECT_NEAR (at.x, centre.x, 1e-5f) << placed.id;
            EXPECT_NEAR (at.z, centre.z, 1e-5f) << placed.id;
        }
        else
        {
            EXPECT_EQ (control.nodeCount, 1);
            ASSERT_NE (scene->getScene().nodes[static_cast<size_t> (control.imageNode)].material.image, nullptr)
                << placed.id;
            EXPECT_EQ (scene->getScene().nodes[static_cast<size_t> (control.imageNode)].material.image->width,
                       3 * placed.bounds.getWidth());
        }
    }
    EXPECT_EQ (rotary, 53);

    struct Size
    {
        Kind kind;
        float pickRadius, knobHeight;
    };
    // The three sizes are one shape scaled: the pick radius is 1.512 times the knob height in
    // each, for example 0.0066667 * 1.512 = 0.01008.
    for (const auto s : { Size { Kind::knob, 0.01008f, 0.0066667f }, Size { Kind::largeKnob, 0.014784f, 0.0097778f },
                          Size { Kind::dial, 0.019488f, 0.0128889f } })
        for (int j = 0; j < scene->getNumControls(); ++j)
            if (scene->getControl (j).kind == s.kind)
            {
                EXPECT_NEAR (scene->getControl (j).pickRadius, s.pickRadius, 1e-6f);
                EXPECT_NEAR (scene->getControl (j).knobHeight, s.knobHeight, 1e-6f);
            }
}

TEST_F (WaveSceneControlsTest, KnobsTurnThroughTheirScaleWithTheParameter)
{
    makeScene();
    const auto cutoff = control ("vcf1.cutoff");
    const auto& knob = scene->getControl (cutoff);
    // A reference into the scene, so the loop below sees each new world transform without fetching
    // the node again.
    const auto& node = scene->getScene().nodes[static_cast<size_t> (knob.partNode)];
    struct Case
    {
        float value, angle;
    };
    // 2.3561945 is three quarters of pi, or 135 degrees. The knob sweeps 270 degrees in all and
    // stands at zero in the middle of its range.
    for (const auto c : { Case { 0.0f, -2.3561945f }, Case { 0.5f, 0.0f }, Case { 1.0f, 2.3561945f } })
    {
        notifications.clear();
        setValue ("vcf1.cutoff", c.value);
        EXPECT_NEAR (scene->getKnobAngle (cutoff), c.angle, 1e-3f);
        // The part's own +Y (its marker at rest) points to the back at the middle of the range
        // and turns clockwise seen from above.
        const auto marker = node.world.transformDirection ({ 0.0f, 1.0f, 0.0f });
        // -z is the back, so atan2 (x, -z) is zero there and grows towards +x, which is clockwise
        // from above. At value 1 the marker has x = 0.707 and z = 0.707 and points to the front
        // right.
        EXPECT_NEAR (std::atan2 (marker.x, -marker.z), c.angle, 1e-3f) << c.value;
        // Comparing the whole list also checks that one value change gives exactly one notice.
        EXPECT_EQ (notifications, std::vector<bool> { true }) << "a turn is told as geometry";
    }
}

TEST_F (WaveSceneControlsTest, PickingPrefersWhatStandsAboveThePlate)
{
    makeScene();
    const auto feedback = control ("delay.feedback");
    const auto pingPong = control ("delay.pingpong");
    EXPECT_EQ (scene->controlAt (onto (feedback)), feedback);
    EXPECT_EQ (scene->controlAt (onto (pingPong)), pingPong);
    EXPECT_EQ (scene->controlAt (WaveScene::rayOnto (scene->pointOnPlate (89.0f, 488.0f, 0.0016f))),
               WavePicks::matrixButtonId);

    // A slanted ray through the knob's pick disc that meets the plate on the switch: the knob wins.
    const auto& knob = scene->getControl (feedback);
    // The knob's own z axis runs upwards, so this is the centre of the pick disc at half the
    // knob's height.
    const auto disc = knob.base.transformPoint ({ 0.0f, 0.0f, 0.5f * knob.knobHeight });
    const auto& b = scene->getControl (pingPong).bounds;
    const auto onSwitch =
        scene->pointOnPlate (static_cast<float> (b.getRight() - 4), static_cast<float> (b.getCentreY()), 0.0016f);
    juce::Point<float> point;
    // These two checks prove that the ray really meets the switch on the plate. Without them the
    // knob could win simply because nothing else was hit.
    ASSERT_TRUE (scene->layoutPointAt (slanted (disc, onSwitch), point));
    ASSERT_TRUE (b.toFloat().contains (point));
    EXPECT_EQ (scene->controlAt (slanted (disc, onSwitch)), feedback);

    // Hidden (another page) and disabled (Digital drive) knobs are not picked.
    const auto lfoRate = control (nq::wave::WaveProcessor::lfoId (0, "rate"));
    EXPECT_FALSE (scene->isControlVisible (lfoRate));
    // Only "not this knob" is asked, since a control of the page being shown may stand at the same
    // spot. At the drive knob below nothing else does, so -1 is expected there.
    EXPECT_NE (scene->controlAt (onto (lfoRate)), lfoRate);
    const auto drive = control ("power.drive");
    EXPECT_FALSE (scene->isControlEnabled (drive));
    EXPECT_EQ (scene->controlAt (onto (drive)), -1);
    view->showTab (PlayView::Tab::lfo1);
    scene->refresh();
    EXPECT_EQ (scene->controlAt (onto (lfoRate)), lfoRate);
    // A horizontal ray never meets the plate, so there is no layout point to look up.
    EXPECT_EQ (scene->controlAt ({ { 0.0f, 0.1f, 0.0f }, { 1.0f, 0.0f, 0.0f } }), -1) << "parallel to the plate";
}

TEST_F (WaveSceneControlsTest, OverlappingPrintedControlsGiveTheLaterOneAndTheMatrixButtonWins)
{
    // Narrow play views push the right-hand sections over the left ones.
    bool overlapFound = false, buttonFound = false;
    for (const auto size : { juce::Point<int> (300, 600), juce::Point<int> (700, 516) })
    {
        // Size and page are set before makeScene(), so that the scene is built on the narrowed
        // layout.
        view->setSize (size.x, size.y);
        view->showTab (PlayView::Tab::lfo1);
        makeScene();
        // Printed controls that can be picked at the moment. Knobs are left out because they stand
        // above the plate and win by another rule.
        const auto flat = [this] (int i)
        { return !scene->getControl (i).isRotary() && scene->isControlVisible (i) && scene->isControlEnabled (i); };
        const auto pickAt = [this] (juce::Rectangle<int> area)
        {
            const auto centre = area.toFloat().getCentre();
            return scene->controlAt (WaveScene::rayOnto (scene->pointOnPlate (centre.x, centre.y, 0.0016f)));
        };
        const auto button = scene->getLayout().matrixButton;
        for (int i = 0; i < scene->getNumControls(); ++i)
        {
            if (!flat (i))
                continue;
            const auto a = scene->getControl (i).bounds;
            // Wherever a printed control and the button share an area, the button must get the
            // click.
            if (const auto shared = a.getIntersection (button); !shared.isEmpty())
            {
                buttonFound = true;
                EXPECT_EQ (pickAt (shared), WavePicks::matrixButtonId) << scene->getControl (i).parameterId;
            }
            for (int j = i + 1; j < scene->getNumControls(); ++j)
            {
                const auto shared = a.getIntersection (scene->getControl (j).bounds);
                // Overlaps that touch the button are skipped, because the button would win there
                // rather than control j.
                if (!flat (j) || shared.isEmpty() || !shared.getIntersection (button).isEmpty())
                    continue;
                overlapFound = true;
                // Only a still later printed control can take the point from j.
                EXPECT_GE (pickAt (shared), j)
                    << scene->getControl (i).parameterId << " / " << scene->getControl (j).parameterId;
            }
        }
    }
    // Both flags guard against a layout without overlaps, in which the loops would pass without
    // having compared anything.
    EXPECT_TRUE (overlapFound);
    EXPECT_TRUE (buttonFound);
}

TEST_F (WaveSceneControlsTest, DragsWheelsClicksAndDoubleClicksFollowTheGestureTable)
{
    makeScene();
    const auto resonance = control ("vcf1.resonance");
    struct Drag
    {
        bool ctrl;
        float expected;
    };
    // The same drag adds 0.6 to the starting 0.2 without Ctrl and 0.12 with it, so Ctrl makes the
    // knob five times finer. The value is set back to 0.2 for each run.
    for (const auto d : { Drag { false, 0.8f }, Drag { true, 0.32f } })
    {
        setValue ("vcf1.resonance", 0.2f);
        const auto id = pressAt (onto (resonance));
        ASSERT_EQ (id, resonance);
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                              (d.ctrl ? juce::ModifierKeys::ctrlModifier : 0));
        dragBy (id, 200.0f, 50.0f, mods);
        release (id);
        EXPECT_NEAR (value ("vcf1.resonance"), d.expected, 0.002f) << d.ctrl;
    }
    // A double-click returns a knob to its parameter's default.
    scene->controlDoubleClicked (resonance);
    EXPECT_FLOAT_EQ (value ("vcf1.resonance"), scene->getControl (resonance).parameter->getDefaultValue());

    // A seven-entry choice wraps both ways, by wheel and by a click on either half.
    const auto choice = findKind (Kind::choice, 7);
    ASSERT_GE (choice, 0);
    // Puts the choice on its seventh entry, index 6, so that one step forward has to wrap to 0.
    const auto last = [&]
    {
        auto& p = *scene->getControl (choice).parameter;
        p.setValueNotifyingHost (p.convertTo0to1 (6.0f));
    };
    last();
    // A delta of 0.1 is already a full step: for a choice the sign counts and not the size.
    scene->controlWheel (choice, 0.1f);
    EXPECT_EQ (plain (choice), 0.0f);
    scene->controlWheel (choice, -0.1f);
    EXPECT_EQ (plain (choice), 6.0f);
    const auto& bounds = scene->getControl (choice).bounds;
    // A ray onto the choice at a fraction of its width, at mid height: 0.8 falls in the right half
    // and 0.2 in the left.
    const auto half = [&] (float fraction)
    {
        return WaveScene::rayOnto (
            scene->pointOnPlate (static_cast<float> (bounds.getX()) + fraction * static_cast<float> (bounds.getWidth()),
                                 static_cast<float> (bounds.getCentreY()), 0.0016f));
    };
    click (half (0.8f));
    EXPECT_EQ (plain (choice), 0.0f) << "right half steps on";
    click (half (0.2f));
    EXPECT_EQ (plain (choice), 6.0f) << "left half steps back";
    // Dragged, it changes one entry per 18 px and does not step again on release.
    scene->getControl (choice).parameter->setValueNotifyingHost (0.0f);
    auto id = pressAt (half (0.8f));
    // 40 px hold two full steps of 18 px, so the choice goes from 0 to 2. The press was on the
    // right half, so a release that also counted as a click would give 3.
    dragBy (id, 40.0f, 0.0f);
    release (id);
    EXPECT_EQ (plain (choice), 2.0f);

    // An eight-step field moves one step per wheel notch, whatever the delta.
    const auto field = findKind (Kind::field, 8);
    ASSERT_GE (field, 0);
    scene->getControl (field).parameter->setValueNotifyingHost (0.0f);
    // The lowest value is read instead of assumed to be 0, as the field's range may begin
    // elsewhere.
    const auto start = plain (field);
    for (const auto delta : { 0.02f, 3.0f })
    {
        scene->controlWheel (field, delta);
        // The notches add up: the first gives start + 1 and the second start + 2, although its
        // delta is 150 times larger.
        EXPECT_EQ (plain (field), start + (delta > 1.0f ? 2.0f : 1.0f));
    }
    scene->controlWheel (field, -0.5f);
    EXPECT_EQ (plain (field), start + 1.0f);

    // The ping-pong switch: a click toggles; the two clicks of a double-click cancel out and the
    // double-click itself changes nothing.
    const auto toggle = control ("delay.pingpong");
    const auto before = value ("delay.pingpong");
    click (onto (toggle));
    EXPECT_NE (value ("delay.pingpong"), before);
    click (onto (toggle));
    // A double-click reaches the scene after its two single clicks. If it toggled too, the switch
    // would end up in the opposite state.
    scene->controlDoubleClicked (toggle);
    EXPECT_EQ (value ("delay.pingpong"), before);
    // The wheel does nothing over a switch.
    scene->controlWheel (toggle, 1.0f);
    EXPECT_EQ (value ("delay.pingpong"), before);

    EXPECT_TRUE (scene->controlName (resonance).isNotEmpty());
    EXPECT_EQ (scene->controlValueText (resonance), scene->getControl (resonance).parameter->getCurrentValueAsText());
    EXPECT_TRUE (scene->controlTakesWheel (resonance));
    EXPECT_EQ (scene->controlName (WavePicks::matrixButtonId), "Show all modulation assignments");
}

TEST_F (WaveSceneControlsTest, TheMatrixButtonOpensTheListAndRedrawsOnlyWhenItsTextChanges)
{
    makeScene();
    const auto node = static_cast<size_t> (scene->getPrint().getMatrixButtonNode());
    const auto first = scene->getScene().nodes[node].material.image;
    ASSERT_NE (first, nullptr);
    const auto id = pressAt (WaveScene::rayOnto (scene->pointOnPlate (89.0f, 488.0f, 0.0016f)));
    ASSERT_EQ (id, WavePicks::matrixButtonId);
    // The page changes in the play view at the release, but the button's picture follows only with
    // the next refresh().
    release (id);
    EXPECT_EQ (view->getTab(), PlayView::Tab::matrix);
    scene->refresh();
    const auto dark = scene->getScene().nodes[node].material.image;
    EXPECT_NE (dark, first);
    // Near the left end of the button, away from the text: the dark background of the shown list.
    const auto at = 4 * (static_cast<size_t> (dark->height / 2) * static_cast<size_t> (dark->width) + 9);
    EXPECT_EQ (juce::Colour (dark->pixels[at], dark->pixels[at + 1], dark->pixels[at + 2]), juce::Colour (0xff17191d));

    processor->addModulation (nq::wave::engine::ModSource::Lfo1, nq::wave::engine::ModTarget::Cutoff, 0.3f);
    scene->refresh();
    const auto counted = scene->getScene().nodes[node].material.image;
    EXPECT_NE (counted, dark) << "the count changed";
    // Swaps one assignment for another, so the count is 1 again. The button prints only the count,
    // so its picture must be kept.
    processor->removeModulation (0);
    processor->addModulation (nq::wave::engine::ModSource::Lfo2, nq::wave::engine::ModTarget::Resonance, 0.3f);
    scene->refresh();
    EXPECT_EQ (scene->getScene().nodes[node].material.image, counted) << "same count, same text";
}

TEST_F (WaveSceneControlsTest, PageAndPowerModeDecideWhatIsShownAndEnabled)
{
    makeScene();
    const auto& nodes = scene->getScene().nodes;
    const auto drive = control ("power.drive");
    const auto transistor = control ("power.transistor");
    const auto tube = control ("power.tube");
    // A lambda, so that the colour is read again after each change of mode; a stored value would
    // stay at the disabled shade.
    const auto bodyColour = [&]
    { return nodes[static_cast<size_t> (scene->getControl (drive).partNode)].material.baseColour; };
    EXPECT_FALSE (scene->isControlEnabled (drive));
    EXPECT_EQ (bodyColour(), nq::plugins::ui3d::linearFromSrgb (0x3a3c42));
    EXPECT_FALSE (scene->isControlVisible (transistor));
    EXPECT_FALSE (nodes[static_cast<size_t> (scene->getControl (transistor).imageNode)].visible);

    notifications.clear();
    auto* mode = processor->getParameterState().getParameter ("power.mode");
    // setValueNotifyingHost() takes 0 to 1, so the mode's index has to be converted first.
    mode->setValueNotifyingHost (mode->convertTo0to1 (1.0f));
    // The mode change reaches the scene without a refresh() and gives a single notice, although it
    // changes several controls at once.
    EXPECT_EQ (notifications, std::vector<bool> { true });
    EXPECT_TRUE (scene->isControlEnabled (drive));
    EXPECT_EQ (bodyColour(), nq::plugins::ui3d::linearFromSrgb (0x5b5f68));
    EXPECT_TRUE (scene->isControlVisible (transistor));
    EXPECT_FALSE (scene->isControlVisible (tube));
    mode->setValueNotifyingHost (mode->convertTo0to1 (2.0f));
    EXPECT_FALSE (scene->isControlVisible (transistor));
    EXPECT_TRUE (scene->isControlVisible (tube));

    // The matrix page hides the envelope and LFO controls and screens and shows the list.
    const auto attack = control ("env1.attack");
    EXPECT_TRUE (scene->isControlVisible (attack));
    view->showTab (PlayView::Tab::matrix);
    scene->refresh();
    EXPECT_FALSE (scene->isControlVisible (attack));
    for (const auto& display : scene->getPrint().getDisplayNodes())
    {
        // Envelope and LFO screens belong to pages and must be hidden here, while the matrix list
        // must be shown. Other screens are on every page and are passed over. The shown flag and
        // the node's visibility have to agree.
        const auto paged =
            display.display.kind == LayoutDisplay::Kind::envelope || display.display.kind == LayoutDisplay::Kind::lfo;
        if (paged || display.display.kind == LayoutDisplay::Kind::matrix)
        {
            EXPECT_EQ (display.shown, !paged);
            EXPECT_EQ (nodes[static_cast<size_t> (display.node)].visible, !paged);
        }
    }
    for (const auto& jack : scene->getCables().getJacks())
    {
        // The mask removes the alpha byte, because linearFromSrgb() is given plain 0xRRGGBB
        // values. On the matrix page no jack is singled out, so all of them glow at 0.7 of their
        // colour.
        const auto colour =
            nq::plugins::ui3d::linearFromSrgb (nq::wave::ui::sourceColour (jack.source).getARGB() & 0xffffffu);
        EXPECT_NEAR (nodes[static_cast<size_t> (jack.firstNode)].material.emissive.x, 0.7f * colour.x, 1e-5f);
    }
    // On the LFO 1 page its jack glows brighter.
    view->showTab (PlayView::Tab::lfo1);
    scene->refresh();
    for (const auto& jack : scene->getCables().getJacks())
    {
        const auto colour =
            nq::plugins::ui3d::linearFromSrgb (nq::wave::ui::sourceColour (jack.source).getARGB() & 0xffffffu);
        // Only the jack whose page is open is raised to 2.6; the others must stay at 0.7.
        const auto lit = jack.source == nq::wave::engine::ModSource::Lfo1;
        EXPECT_NEAR (nodes[static_cast<size_t> (jack.firstNode)].material.emissive.x, (lit ? 2.6f : 0.7f) * colour.x,
                     1e-5f);
    }
}

TEST_F (WaveSceneControlsTest, ValuePicturesShowLampAndBar)
{
    makeScene();
    const auto toggle = control ("delay.pingpong");
    const auto h = static_cast<float> (scene->getControl (toggle).bounds.getHeight());
    setValue ("delay.pingpong", 1.0f);
    // Alpha is set to full on the pixel, so that only its colour is compared. The lamp is sampled
    // 8 px from the left edge at mid height.
    EXPECT_EQ (pixelOf (toggle, 8.0f, h / 2.0f).withAlpha (1.0f), nq::wave::ui::waveAccent) << "lit lamp";
    setValue ("delay.pingpong", 0.0f);
    EXPECT_NE (pixelOf (toggle, 8.0f, h / 2.0f).withAlpha (1.0f), nq::wave::ui::waveAccent);

    const auto field = findKind (Kind::field, 8);
    ASSERT_GE (field, 0);
    const auto& b = scene->getControl (field).bounds;
    const auto w = static_cast<float> (b.getWidth());
    // Samples the green channel 3 px below the top edge, which is enough to tell the bar from the
    // dark well behind it.
    const auto bar = [&] (float x) { return pixelOf (field, x, 3.0f).getGreen(); };
    const auto well = juce::Colour (0xff0b0d10).getGreen();
    scene->getControl (field).parameter->setValueNotifyingHost (0.0f);
    EXPECT_EQ (bar (3.0f), well) << "no bar at the minimum";
    scene->getControl (field).parameter->setValueNotifyingHost (1.0f);
    // The well's green is 0x0d, or 13, so the bar has to be brighter than 23. The margin of 10
    // keeps small drawing differences from counting as a bar.
    EXPECT_GT (bar (3.0f), well + 10);
    EXPECT_GT (bar (w - 3.0f), well + 10) << "the bar fills the field at its maximum";
}

TEST_F (WaveSceneControlsTest, ScreensShowThePlayViewsPicturesAndRedrawWhenTheyComeBack)
{
    makeScene();
    const auto filter = scene->getPrint().getDisplayImage (scene->getScene(), LayoutDisplay::Kind::filter, 0);
    ASSERT_NE (filter, nullptr);
    EXPECT_GT (filter->width, 100);
    // An index without a screen gives a null picture rather than another screen's.
    EXPECT_EQ (scene->getPrint().getDisplayImage (scene->getScene(), LayoutDisplay::Kind::filter, 5), nullptr);
    const auto* meter = scene->getLayout().find (LayoutDisplay::Kind::outputMeter, 0);
    ASSERT_NE (meter, nullptr);
    for (const auto& display : scene->getPrint().getDisplayNodes())
        if (display.display.kind == LayoutDisplay::Kind::outputMeter)
        {
            // Meter screens reach 3 px beyond the meter on every side.
            const auto& mesh = *scene->getScene().nodes[static_cast<size_t> (display.node)].mesh;
            // The width is taken from the outermost vertices; the start values lie far outside the
            // scene, so the first vertex replaces both.
            float minX = 1e9f, maxX = -1e9f;
            for (const auto& v : mesh.vertices)
            {
                minX = std::min (minX, v.position.x);
                maxX = std::max (maxX, v.position.x);
            }
            // 3 px on each side make 6 px in all, turned into scene units by the layout scale.
            EXPECT_NEAR (maxX - minX, static_cast<float> (meter->bounds.getWidth() + 6) * PlateFrame::layoutScale,
                         1e-6f);
        }

    // This first refresh settles whatever is still waiting to be drawn, so the picture taken next
    // is a fair starting point for the comparison.
    scene->refresh();
    const auto envelope = scene->getPrint().getDisplayImage (scene->getScene(), LayoutDisplay::Kind::envelope, 0);
    scene->refresh();
    EXPECT_EQ (scene->getPrint().getDisplayImage (scene->getScene(), LayoutDisplay::Kind::envelope, 0), envelope)
        << "unchanged, not redrawn";
    view->showTab (PlayView::Tab::envelope2);
    // Each page switch gets its own refresh, so that the scene passes through a state in which the
    // first envelope screen is out of view. That absence is what makes it draw afresh.
    scene->refresh();
    view->showTab (PlayView::Tab::envelope1);
    scene->refresh();
    EXPECT_NE (scene->getPrint().getDisplayImage (scene->getScene(), LayoutDisplay::Kind::envelope, 0), envelope)
        << "back in view, drawn afresh";

    // A display change and new macro names inside one refresh: one notice without geometry.
    notifications.clear();
    setValue ("vcf1.cutoff", 0.3f);
    // Cleared a second time, because turning the cutoff knob has already given its own geometry
    // notice.
    notifications.clear();
    // Four names with the third left blank, so an empty entry goes through the same path.
    processor->getParameterState().state.setProperty ("presetMacros", "Bright, Wobble, , Space", nullptr);
    scene->refresh();
    // The filter curve and the names only change pictures, so both are gathered into one notice
    // with false.
    EXPECT_EQ (notifications, std::vector<bool> { false });
}

TEST_F (WaveSceneControlsTest, AKnobDraggedWhenTheSceneGoesEndsItsGesture)
{
    // Counts begun gestures less ended ones, so 0 means that every begin has had its end. The
    // first two overrides are empty because the listener interface requires them.
    struct Gestures : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++open; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { --open; }
        int open = 0;
    } gestures;
    processor->addListener (&gestures);
    makeScene();
    const auto knob = control ("vcf1.resonance");
    const auto id = pressAt (onto (knob));
    dragBy (id, 30.0f, 0.0f);
    EXPECT_EQ (gestures.open, 1) << "the drag holds the parameter";
    // Destroys the scene with the button still down, without a release. The gesture has to be
    // closed on the way out, or the host would go on treating the parameter as held.
    scene.reset();
    EXPECT_EQ (gestures.open, 0) << "the host is told the gesture ended";
    // The listener is a local object, so it has to be removed before it goes out of scope while
    // the processor lives on.
    processor->removeListener (&gestures);
}
} // namespace
