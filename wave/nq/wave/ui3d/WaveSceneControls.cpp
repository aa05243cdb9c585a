/*
 * Builds the panel's knobs, value pictures and display screens as scene nodes and keeps them in
 * step with parameters, page and power mode. addControl creates a control's nodes and attaches it
 * to its parameter; from then on parameterChanged turns the knob or redraws the picture.
 * updateVisibility decides what the page and mode show, and records visible and enabled flags that
 * the cable code and the drawing here read. Nodes are addressed by stored index, so nodes in front
 * of them must not be added or removed later.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Parts.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/ModKnob.h"
#include "nq/wave/ui/PlayView.h"
#include "nq/wave/ui/WaveLookAndFeel.h"
#include "nq/wave/ui3d/ScenePictures.h"
#include "nq/wave/ui3d/SceneUnits.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <cmath>

// The panel's controls (knobs that turn with their parameters, printed value pictures), the
// display screens, the matrix button's picture and which of them the page and power mode show.
namespace nq::wave::ui3d
{
namespace
{
namespace kit = plugins::ui3d;
namespace theme = plugins::ui::theme;
using Kind = ui::LayoutControl::Kind;

using wave::ui3d::linear;
using wave::ui3d::srgb;

// The size drives everything about a knob: for the default 0.009 the model is scaled by 0.009 /
// 27, about 0.00033, the pick radius is 1.12 times the size, 0.01008, and the height 20 / 27 of
// it, about 0.0067.
float knobSizeOf (Kind kind)
{
    switch (kind)
    {
        case Kind::largeKnob: return 0.0132f;
        case Kind::dial: return 0.0174f;
        default: return 0.009f;
    }
}

kit::Material controlDecal (float grey)
{
    kit::Material material;
    material.baseColour = { grey, grey, grey };
    material.roughness = 0.6f;
    material.opacity = 1.0f;
    material.surfaceScale = 1.0f;
    material.bump = 1.0f;
    return material;
}

/** A flat picture of a control's size, drawn at three times its layout pixels. */
juce::Image valueCanvas (int w, int h)
{
    // At least one pixel each way, so a control with empty bounds still gets a valid image. A 60
    // by 20 control gets 180 by 60 pixels; the callers set a matching scale of 3 and then draw in
    // layout pixels.
    return juce::Image (juce::Image::ARGB, std::max (1, 3 * w), std::max (1, 3 * h), true);
}

// Here `always` marks a source without a page of its own, and jackLit treats it as never lit.
ui::LayoutPage pageOfSource (engine::ModSource source)
{
    switch (source)
    {
        case engine::ModSource::Envelope1: return ui::LayoutPage::envelope1;
        case engine::ModSource::Envelope2: return ui::LayoutPage::envelope2;
        case engine::ModSource::Lfo1: return ui::LayoutPage::lfo1;
        case engine::ModSource::Lfo2: return ui::LayoutPage::lfo2;
        default: return ui::LayoutPage::always;
    }
}
} // namespace

// Unlike isPageShown, `always` counts as no match here: a source without its own page must not
// light its jack on every page.
bool WaveScene::jackLit (const Jack& jack) const noexcept
{
    const auto shownOn = pageOfSource (jack.source);
    return jack.selectsPage && shownOn != ui::LayoutPage::always && static_cast<int> (shownOn) == page;
}

// Borrows LayoutControl::centre through a temporary, so the rule for where a dial's centre lies
// stays in one place. Only kind and bounds are filled in.
juce::Point<float> WaveScene::centreOf (const Control& control)
{
    ui::LayoutControl placed;
    placed.kind = control.kind;
    placed.bounds = control.bounds;
    return placed.centre();
}

bool WaveScene::isPageShown (ui::LayoutPage shownOn) const noexcept
{
    return shownOn == ui::LayoutPage::always || static_cast<int> (shownOn) == page;
}

void WaveScene::addControl (const ui::LayoutControl& layoutControl)
{
    auto control = std::make_unique<Control>();
    control->parameterId = layoutControl.id;
    control->caption = layoutControl.caption;
    control->kind = layoutControl.kind;
    control->bounds = layoutControl.bounds;
    control->panel = layoutControl.panel;
    control->page = layoutControl.page;
    control->parameter = processor.getParameterState().getParameter (layoutControl.id);
    // An id the processor doesn't know is dropped before any node is added, so `controls` holds
    // only entries with a parameter, and the other methods use it without a null check.
    if (control->parameter == nullptr)
        return;

    // firstNode and nodeCount describe one unbroken run of nodes, which updateVisibility shows or
    // hides as a block; nothing else may be appended to the scene until nodeCount is set.
    control->firstNode = static_cast<int> (scene.nodes.size());
    const auto c = layoutControl.centre();
    if (!control->isRotary())
    {
        control->imageNode = static_cast<int> (scene.nodes.size());
        kit::Node node;
        node.mesh = std::make_shared<const kit::MeshData> (
            kit::mesh::decalQuad (static_cast<float> (control->bounds.getWidth()) * layoutScale,
                                  static_cast<float> (control->bounds.getHeight()) * layoutScale));
        node.world = onPlate (c.x, c.y, 0.002f);
        node.material = controlDecal (1.4f);
        scene.nodes.push_back (std::move (node));
    }
    else
    {
        // Standing on the plates' top surface, the knob's own Z axis pointing up.
        control->base = onPlate (c.x, c.y, 0.0016f);
        const auto size = knobSizeOf (control->kind);
        control->pieces = kit::parts::knob ("machined", srgb (0x5b5f68), linear (ui::waveAccent), true, size / 27.0f);
        control->partNode = kit::addPart (scene, control->pieces, control->base);
        control->pickRadius = 1.12f * size;
        control->knobHeight = 20.0f * size / 27.0f;
    }
    control->nodeCount = static_cast<int> (scene.nodes.size()) - control->firstNode;

    // The callback holds the control's address, which stays the same when the unique_ptr moves
    // into the vector and when the vector grows.
    auto* raw = control.get();
    control->attachment = std::make_unique<juce::ParameterAttachment> (
        *control->parameter, [this, raw] (float) { parameterChanged (*raw); }, nullptr);
    controls.push_back (std::move (control));
    // Creating the attachment doesn't send the present value, so the first state is set by hand.
    updateControl (*raw);
}

// Runs for a change from any side, host or panel, since it hangs on the parameter and not on the
// gesture.
void WaveScene::parameterChanged (Control& control)
{
    updateControl (control);
    if (control.parameterId == "power.mode")
    {
        // Comes first because it sets the enabled flags for the new mode, on which the steps after
        // it can then rely.
        updateVisibility();
        updatePowerStage();
        // The drive knob's printed scale dims and brightens with the knob itself.
        rebuildPrint();
    }
    changed (true);
}

void WaveScene::updateControl (Control& control)
{
    if (!control.isRotary())
    {
        updateValueImage (control);
        return;
    }
    const auto v = control.parameter->getValue();
    // The value 0 gives +135 degrees, 0.5 gives 0 and 1 gives -135, the opposite sign to
    // getKnobAngle. The angle is always worked out from the value, so rounding can't build up over
    // many turns.
    const auto angle = 0.75f * juce::MathConstants<float>::pi - 1.5f * juce::MathConstants<float>::pi * v;
    kit::placePart (scene, control.partNode, control.pieces, control.base * Mat4::rotationZ (angle));
}

// Redraws the whole picture from the parameter's present value, caption and enabled flag; nothing
// of the previous image is reused.
void WaveScene::updateValueImage (Control& control)
{
    // Rotary controls have no picture node; addControl sets one only for the flat kinds.
    if (control.imageNode < 0)
        return;
    const auto w = static_cast<float> (control.bounds.getWidth());
    const auto h = static_cast<float> (control.bounds.getHeight());
    auto image = valueCanvas (control.bounds.getWidth(), control.bounds.getHeight());
    {
        // The inner block ends the Graphics object before toImageData reads the pixels, so all
        // drawing has reached the image by then.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (3.0f));
        const auto text = control.enabled ? theme::textPrimary : theme::textDisabled;
        const auto accent = control.enabled ? ui::waveAccent : theme::textDisabled;
        const auto v = control.parameter->getValue();

        if (control.kind == Kind::toggle)
        {
            // The parameter's value runs from 0 to 1, and the upper half, 0.5 included, counts as
            // on.
            const auto on = v >= 0.5f;
            g.setColour (juce::Colour (0xff0b0d10));
            g.fillEllipse (1.5f, h / 2.0f - 6.5f, 13.0f, 13.0f);
            g.setColour (on ? accent : accent.withAlpha (0.18f));
            g.fillEllipse (3.5f, h / 2.0f - 4.5f, 9.0f, 9.0f);
            g.setFont (smallFont (11.0f, on));
            g.setColour (on ? theme::textPrimary : theme::textSecondary);
            g.drawText (control.caption, juce::Rectangle<float> (18.0f, 0.0f, std::max (w - 18.0f, 0.0f), h),
                        juce::Justification::centredLeft, true);
        }
        else
        {
            g.setColour (juce::Colour (0xff0b0d10));
            g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.5f);
            g.setColour (juce::Colours::white.withAlpha (0.1f));
            g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 3.5f, 1.0f);
            if (control.kind == Kind::field)
            {
                g.setColour (accent.withAlpha (0.22f));
                // The bar lies inside a 1 px border: at value 0.25 a field 62 px wide is filled
                // for 15 px. The lower bounds of 0 keep very small fields from giving negative
                // sizes.
                g.fillRoundedRectangle (1.0f, 1.0f, std::max (v * (w - 2.0f), 0.0f), std::max (h - 2.0f, 0.0f), 3.0f);
                g.setFont (smallFont (11.0f, false));
                g.setColour (text);
                g.drawText (control.caption + " " + control.parameter->getText (v, 0),
                            juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, true);
            }
            else
            {
                // Remaining kinds are choices: 12 px at either end hold the arrows, and the text
                // gets the w - 24 px between them.
                g.setFont (smallFont (11.0f, true));
                g.setColour (accent.withAlpha (0.85f));
                g.drawText ("<", juce::Rectangle<float> (0.0f, 0.0f, 12.0f, h), juce::Justification::centred, false);
                g.drawText (">", juce::Rectangle<float> (w - 12.0f, 0.0f, 12.0f, h), juce::Justification::centred,
                            false);
                g.setFont (smallFont (11.0f, false));
                g.setColour (text);
                g.drawText (control.parameter->getCurrentValueAsText(),
                            juce::Rectangle<float> (12.0f, 0.0f, std::max (w - 24.0f, 0.0f), h),
                            juce::Justification::centred, true);
            }
        }
    }
    // Only the material's image is swapped; mesh and node index stay, so a new value needs no
    // change of geometry.
    scene.nodes[static_cast<size_t> (control.imageNode)].material.image = toImageData (image);
}

void WaveScene::updateMatrixButton()
{
    const auto text =
        plugins::i18n::format (juce::translate ("MATRIX  {count} of {total}"),
                               { { "count", juce::String (processor.getModulationCount()) }, { "total", "16" } });
    const auto shown = page == static_cast<int> (ui::LayoutPage::matrix);
    // The key holds all that the picture depends on besides its size: the translated text with the
    // count, and whether the matrix page is open. An unchanged key skips the redraw, so anything
    // new that affects the drawing must join the key.
    const auto key = text + (shown ? "/shown" : "/hidden");
    if (!print.matrixChanged (key))
        return;

    const auto w = static_cast<float> (layout.matrixButton.getWidth());
    const auto h = static_cast<float> (layout.matrixButton.getHeight());
    auto image = valueCanvas (layout.matrixButton.getWidth(), layout.matrixButton.getHeight());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (3.0f));
        g.setColour (juce::Colour (shown ? 0xff17191du : 0xff2a2b30u));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.5f);
        g.setColour (juce::Colours::white.withAlpha (0.14f));
        g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 3.5f, 1.0f);
        g.setColour (theme::textPrimary);
        g.setFont (smallFont (11.0f, shown));
        g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, true);
    }
    // The node is the one addSources registered, so this can only run after it.
    scene.nodes[static_cast<size_t> (print.getMatrixButtonNode())].material.image = toImageData (image);
}

void WaveScene::addDisplays()
{
    for (const auto& display : layout.displays)
    {
        auto r = display.bounds;
        // Meters get 3 px more on all four sides: one of 10 by 100 at (50, 20) becomes 16 by 106
        // at (47, 17), with its centre unmoved. The other displays keep their layout size.
        if (display.kind == ui::LayoutDisplay::Kind::powerMeter || display.kind == ui::LayoutDisplay::Kind::dizoMeter ||
            display.kind == ui::LayoutDisplay::Kind::outputMeter)
            r = { r.getX() - 3, r.getY() - 3, std::max (0, r.getWidth() + 6), std::max (0, r.getHeight() + 6) };
        kit::Node node;
        node.mesh = std::make_shared<const kit::MeshData> (kit::mesh::decalQuad (
            static_cast<float> (r.getWidth()) * layoutScale, static_cast<float> (r.getHeight()) * layoutScale));
        const auto centre = r.toFloat().getCentre();
        node.world = onPlate (centre.x, centre.y, 0.002f);
        node.material = controlDecal (1.3f);
        // -1e300 marks a display whose picture has not been drawn for its present state;
        // updateDisplayImage overwrites it with the real one.
        print.addDisplay ({ display, static_cast<int> (scene.nodes.size()), -1e300, true });
        scene.nodes.push_back (std::move (node));
    }
}

void WaveScene::updateDisplayImage (DisplayNode& display)
{
    // The state is read before the picture is made, so if it moves on in between, the stored value
    // is the older one and not one newer than the picture.
    display.lastState = playView.getDisplayState (display.display.kind, display.display.index);
    const auto picture = playView.renderDisplay (display.display.kind, display.display.index, 2.0f);
    scene.nodes[static_cast<size_t> (display.node)].material.image = toImageData (picture);
}

std::shared_ptr<const ImageData> WaveScene::getDisplayImage (ui::LayoutDisplay::Kind kind, int index) const
{
    return print.getDisplayImage (scene, kind, index);
}

// Makes a new set of pieces at the same size but copies only their materials into the scene, so
// the knob keeps its meshes and its angle. control.pieces is replaced as well, because
// updateControl passes it to placePart on the next turn.
void WaveScene::setKnobLook (Control& control)
{
    const auto body = control.enabled ? srgb (0x5b5f68) : srgb (0x3a3c42);
    const auto marker = linear (control.enabled ? ui::waveAccent : theme::textDisabled);
    control.pieces = kit::parts::knob ("machined", body, marker, true, knobSizeOf (control.kind) / 27.0f);
    for (size_t j = 0; j < control.pieces.size(); ++j)
    {
        const auto node = static_cast<size_t> (control.partNode) + j;
        if (node < scene.nodes.size())
            scene.nodes[node].material = control.pieces[j].material;
    }
}

// Sets flags and looks only: it neither rebuilds cables nor reports a change. rebuildCables skips
// hidden controls, so it must run after this for the cables to match a new page.
void WaveScene::updateVisibility()
{
    const auto mode = powerMode();
    for (auto& owned : controls)
    {
        auto& control = *owned;
        auto visible = isPageShown (control.page);
        // The two stage controls exclude each other: mode 1 can show the transistor's, mode 2 the
        // tube's, and mode 0 neither.
        if (control.parameterId == "power.transistor")
            visible = visible && mode == 1;
        if (control.parameterId == "power.tube")
            visible = visible && mode == 2;
        // Only the drive control can be disabled, and only in mode 0; it stays visible then and is
        // drawn dimmed.
        const auto enabled = control.parameterId != "power.drive" || mode != 0;
        // Has to be compared before control.enabled is overwritten below.
        const auto enabledChanged = enabled != control.enabled;
        control.visible = visible;
        control.enabled = enabled;
        for (int n = control.firstNode; n < control.firstNode + control.nodeCount; ++n)
            scene.nodes[static_cast<size_t> (n)].visible = visible;
        // Both looks depend on the enabled flag, so they are redone only when it flips. While
        // building, they are set in any case, since the flag may already hold its final value.
        if (enabledChanged || building)
        {
            if (control.isRotary())
                setKnobLook (control);
            else
                updateValueImage (control);
        }
    }

    for (auto& display : print.displays())
    {
        display.shown = isPageShown (display.display.page);
        scene.nodes[static_cast<size_t> (display.node)].visible = display.shown;
        // Forgets the state last drawn, so the stored value can't pass for the current one after a
        // page change.
        if (display.shown)
            display.lastState = -1e300;
    }

    // Recolours the ring at firstNode, the first node addSources added for the jack: strength 2.6
    // when its page is open, otherwise the 0.7 it was built with.
    for (const auto& jack : cables.getJacks())
        scene.nodes[static_cast<size_t> (jack.firstNode)].material =
            kit::materials::light (linear (ui::sourceColour (jack.source)), jackLit (jack) ? 2.6f : 0.7f);
}
} // namespace nq::wave::ui3d
