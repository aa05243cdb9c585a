/*
 * Draws the panel titles, labels, knob scales, captions and jack names into one image and hands it
 * to the print node of the scene. rebuildPrint first compares a signature of the page, macro names
 * and control states, and stops if it is unchanged. The drawing uses layout coordinates
 * throughout, with a transform that doubles the resolution.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/WaveLookAndFeel.h"
#include "nq/wave/ui3d/ScenePictures.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <cmath>

// Everything printed on the front panel rather than modelled, drawn as one picture of the layout.
namespace nq::wave::ui3d
{
namespace
{
namespace theme = plugins::ui::theme;
using Kind = ui::LayoutControl::Kind;

float scaleRadius (Kind kind)
{
    switch (kind)
    {
        case Kind::largeKnob: return 26.5f;
        case Kind::dial: return 33.5f;
        default: return 19.5f;
    }
}
} // namespace

// Page, macro names and one letter per control: "-" hidden, "e" enabled, "d" disabled. Page 1 with
// the single macro name Cut and an enabled, a hidden and a disabled control gives "1/Cute-d".
// Equal signatures skip the redraw, so further changeable print content needs its share in this
// string.
juce::String WaveScene::printSignatureNow() const
{
    auto signature = juce::String (page) + "/";
    juce::StringArray names;
    for (const auto& name : print.getMacroNames())
        names.add (name);
    signature << names.joinIntoString ("|");
    for (const auto& control : controls)
        signature << (!control->visible ? "-" : (control->enabled ? "e" : "d"));
    return signature;
}

void WaveScene::rebuildPrint()
{
    const auto signature = printSignatureNow();
    if (!print.printChanged (signature))
        return;

    // Twice the layout size for sharper print, at least one pixel so that an empty layout still
    // gives a valid image, and cleared to transparent.
    juce::Image image (juce::Image::ARGB, std::max (1, 2 * layout.width), std::max (1, 2 * layout.height), true);
    {
        // The inner block destroys the graphics context before toImageData reads the image, so
        // that all drawing has reached it.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));

        const auto titleFont = smallFont (11.0f, true).withExtraKerningFactor (0.08f);
        for (const auto& panel : layout.panels)
        {
            const auto r = panel.bounds.toFloat();
            const auto dot = panel.accent ? ui::waveAccent : theme::textSecondary;
            g.setColour (dot.withAlpha (0.25f));
            g.fillEllipse (r.getX() + 7.0f, r.getY() + 6.5f, 9.0f, 9.0f);
            g.setColour (dot);
            g.fillEllipse (r.getX() + 9.0f, r.getY() + 8.5f, 5.0f, 5.0f);
            // Both limits keep the title's width from going negative in a narrow panel. A panel
            // 100 wide has 82 available: the title starts 20 from the left and is 71 wide.
            const auto available = std::max (r.getWidth() - 18.0f, 0.0f);
            const auto indent = std::min (11.0f, available);
            g.setFont (titleFont);
            g.setColour (panel.accent ? ui::waveAccent.brighter (0.2f) : theme::textPrimary);
            g.drawText (panel.title,
                        juce::Rectangle<float> (r.getX() + 9.0f + indent, r.getY(), available - indent, 22.0f),
                        juce::Justification::centredLeft, false);
        }

        g.setFont (smallFont (9.0f, true));
        g.setColour (theme::textSecondary);
        for (const auto& label : layout.labels)
            g.drawText (label.text, label.bounds.toFloat(), juce::Justification::centredLeft, false);

        for (const auto& owned : controls)
        {
            const auto& control = *owned;
            if (!control.isRotary() || !control.visible)
                continue;
            const auto c = centreOf (control);
            const auto radius = scaleRadius (control.kind);
            const auto ink = juce::Colours::white.withAlpha (control.enabled ? 0.26f : 0.12f);
            g.setColour (ink);
            juce::Path arc;
            const auto pi = juce::MathConstants<float>::pi;
            // JUCE measures these angles clockwise from the top, so the arc runs from lower left
            // (225 degrees) over the top (360) to lower right (495).
            arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, 1.25f * pi, 2.75f * pi, true);
            g.strokePath (arc,
                          juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            // Dots at both ends and the middle of the arc. As the angle starts at the top and y
            // grows downwards, x takes the sine and y the negative cosine.
            for (const auto phi : { 1.25f * pi, 2.0f * pi, 2.75f * pi })
                g.fillEllipse (juce::Rectangle<float> (2.6f, 2.6f)
                                   .withCentre ({ c.x + radius * std::sin (phi), c.y - radius * std::cos (phi) }));

            if (control.kind == Kind::dial)
                continue;
            auto caption = control.caption;
            // A macro knob shows its macro's name; an empty name leaves the control's own caption.
            for (size_t k = 0; k < print.getMacroNames().size(); ++k)
                if (control.parameterId == WaveProcessor::macroId (static_cast<int> (k)) &&
                    print.getMacroNames()[k].isNotEmpty())
                    caption = print.getMacroNames()[k];
            g.setFont (smallFont (10.5f, false));
            g.setColour (control.enabled ? theme::textSecondary.brighter (0.25f) : theme::textDisabled);
            g.drawText (caption, control.bounds.withHeight (14).toFloat(), juce::Justification::centred, false);
        }

        for (const auto& jack : cables.getJacks())
        {
            const auto lit = jackLit (jack);
            const auto r = jack.bounds.toFloat();
            g.setFont (smallFont (11.0f, lit));
            g.setColour (lit ? theme::textPrimary : theme::textSecondary.brighter (0.3f));
            g.drawText (jack.caption,
                        juce::Rectangle<float> (r.getX() + 23.0f, r.getY(), std::max (r.getWidth() - 23.0f, 0.0f),
                                                r.getHeight()),
                        juce::Justification::centredLeft, true);
        }
    }

    // The image has to be stored before the node fetches it through getPrintImage below.
    print.setPrintImage (toImageData (image));
    auto& node = scene.nodes[static_cast<size_t> (print.getPrintNode())];
    node.material.image = print.getPrintImage();
    node.visible = true;
}
} // namespace nq::wave::ui3d
