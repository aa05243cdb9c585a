/*
 * Turns parameter and modulation state into the pictures on the play view: wavetable stacks,
 * envelopes, LFO shapes, the filter curve and the modulation list. The small graphs share one
 * component class that is given a draw callback and a signature callback, which folds the values
 * it depends on into one number. Polling that number through check() repaints a graph only when it
 * has changed. The graphs sit in one vector and are later found by position, so wavetables must be
 * added first, then envelopes, then LFOs. The last part renders a display to an image or reports
 * its state as a number without going through the screen.
 */
#include "nq/wave/ui/PlayView.h"

#include "nq/wave/engine/FactoryWavetables.h"
#include "nq/wave/engine/FilterBank.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::wave::ui
{
namespace
{
namespace theme = plugins::ui::theme;
using engine::ModTarget;
using Kind = LayoutDisplay::Kind;

// Reads a parameter in its own units, such as a cutoff in hertz, while normalisedValue gives the 0
// to 1 position of the control. An unknown id reads as zero, so a mistyped id shows up as a flat
// display and not as a crash.
float raw (WaveProcessor& processor, const juce::String& id)
{
    const auto* value = processor.getParameterState().getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

float normalisedValue (WaveProcessor& processor, const juce::String& id)
{
    const auto* parameter = processor.getParameterState().getParameter (id);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

juce::String valueText (WaveProcessor& processor, const juce::String& id)
{
    const auto* parameter = processor.getParameterState().getParameter (id);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

// The plus sign depends on the rounded percentage, so 0.25 gives "+25 %", -0.25 gives "-25 %", and
// 0.004 rounds to zero and gives "0 %" without a sign.
juce::String amountText (float amount)
{
    const int percent = juce::roundToInt (amount * 100.0f);
    return (percent >= 1 ? "+" : "") + juce::String (percent) + " %";
}

/** A modulated value while notes sound and a slot acts on the target, else the parameter's own. */
float liveValue (WaveProcessor& processor, ModTarget target, const juce::String& id)
{
    if (processor.getEngine().getActiveVoiceCount() > 0 && !processor.modulationsOf (target).empty())
        return processor.getEngine().getModulatedValue (target);
    return raw (processor, id);
}

void strokeRoundPath (juce::Graphics& g, const juce::Path& path, float width)
{
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Draws the frames of a table as a receding stack, with frame 0 at the lower left and the last
// frame smaller at the upper right. The frame at the current position is highlighted. An
// oscillator whose level is zero is drawn in the disabled colour and without glow.
void drawWavetable (juce::Graphics& g, juce::Rectangle<float> r, WaveProcessor& processor, int oscillator)
{
    const auto tables = engine::factoryWavetables();
    const int tableIndex =
        juce::jlimit (0, static_cast<int> (tables.size()) - 1,
                      juce::roundToInt (raw (processor, WaveProcessor::oscillatorId (oscillator, "table"))));
    const auto& table = tables[static_cast<size_t> (tableIndex)];
    const auto posId = WaveProcessor::oscillatorId (oscillator, "pos");
    const float p = juce::jlimit (0.0f, 1.0f, liveValue (processor, WaveProcessor::targetForParameter (posId), posId));
    const bool active = raw (processor, WaveProcessor::oscillatorId (oscillator, "level")) > 0.0f;
    const auto c = active ? waveAccent : theme::textDisabled;

    const float fw = 0.74f * r.getWidth();
    const float fh = 0.24f * r.getHeight();
    // The front frame is 0.74 of the width and the back one is scaled by 0.62, so this start makes
    // the back frame end exactly at the right edge. With a width of 200, fw is 148, the back frame
    // is 91.76 wide and starts at 108.24. The two y values likewise leave one pixel beyond a
    // full-scale wave at the top and bottom.
    const float x1 = r.getX() + r.getWidth() - 0.62f * fw;
    const float y0 = r.getY() + r.getHeight() - fh - 1.0f;
    const float y1 = r.getY() + 0.62f * fh + 1.0f;

    // Builds one frame at depth d, from 0 at the front to 1 at the back: the open waveform for
    // stroking, and the same shape closed below its lowest point for filling.
    const auto frame = [&] (float d, juce::Path& curve, juce::Path& region)
    {
        const float X = r.getX() + (x1 - r.getX()) * d;
        const float Y = y0 + (y1 - y0) * d;
        const float s = 1.0f - 0.38f * d;
        for (int j = 0; j <= 56; ++j)
        {
            const float v = table.read (static_cast<double> (j) / 56.0, d, 3);
            const juce::Point<float> point { X + s * fw * static_cast<float> (j) / 56.0f, Y - s * fh * v };
            if (j == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }
        // The region runs two pixels below a full-scale trough, so filling it covers the parts of
        // deeper frames that lie behind this one.
        region = curve;
        region.lineTo (X + s * fw, Y + s * fh + 2.0f);
        region.lineTo (X, Y + s * fh + 2.0f);
        region.closeSubPath();
    };
    const auto background = [&] (float d)
    {
        juce::Path curve, region;
        frame (d, curve, region);
        g.setColour (wellBottom.withAlpha (0.92f));
        g.fillPath (region);
        // Outlines fade with depth, from an alpha of 0.65 at the front to 0.2 at the back.
        g.setColour (c.withAlpha (0.2f + 0.45f * (1.0f - d)));
        g.strokePath (curve, juce::PathStrokeType (0.9f));
    };
    const auto played = [&]
    {
        juce::Path curve, region;
        frame (p, curve, region);
        g.setColour (wellBottom.withAlpha (0.78f));
        g.fillPath (region);
        g.setColour (c.withAlpha (0.22f));
        g.fillPath (region);
        if (active)
            strokeGlow (g, curve, juce::Colours::white.interpolatedWith (c, 0.35f), 1.5f);
        else
        {
            g.setColour (c.withAlpha (0.9f));
            g.strokePath (curve, juce::PathStrokeType (1.4f));
        }
    };

    // A table with a single frame would otherwise make the divisions by N below divide by zero.
    const int N = std::max (table.frameCount - 1, 1);
    bool playedDrawn = false;
    // Runs from back to front because each filled frame must cover those behind it. The played
    // frame goes in as soon as the depth reaches p, so nearer frames still overlap it.
    for (int n = N; n >= 0; --n)
    {
        const float d = static_cast<float> (n) / static_cast<float> (N);
        if (!playedDrawn && d <= p)
        {
            played();
            playedDrawn = true;
        }
        // Leaves out a stored frame within half a step of the played one, where the two outlines
        // would nearly coincide. With N = 4 and p = 0.3, the frame at 0.25 is skipped because 0.05
        // is below 0.125, while the one at 0.5 is drawn.
        if (std::abs (d - p) > 0.5f / static_cast<float> (N))
            background (d);
    }
    if (!playedDrawn)
        played();
}

// Expects all four values normalised to 0 to 1. The widths are therefore positions of the controls
// and not a true time scale.
void drawEnvelope (juce::Graphics& g, juce::Rectangle<float> r, float a, float dc, float s, float rel, juce::Colour c)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // Three timed stages of at most one unit each plus a fixed sustain of 0.6 units make 3.6, so
    // the longest envelope just fills the width. With a width of 180 a unit is 50, an attack of 0
    // is 3 wide and an attack of 1 is 50 wide. The 0.06 keeps a stage visible at zero.
    const float u = w / 3.6f;
    const float A = (0.06f + 0.94f * a) * u;
    const float D = (0.06f + 0.94f * dc) * u;
    const float R = (0.06f + 0.94f * rel) * u;
    const float ys = y + h - s * h;
    const float xs = x + A + D + 0.6f * u;
    juce::Path path;
    path.startNewSubPath (x, y + h);
    path.lineTo (x + A, y);
    // The control point already lies at the target level a quarter of the way along, which makes
    // the decay drop quickly and then flatten. The release below is bent in the same way.
    path.quadraticTo (x + A + 0.25f * D, ys, x + A + D, ys);
    path.lineTo (xs, ys);
    path.quadraticTo (xs + 0.25f * R, y + h, xs + R, y + h);
    auto filled = path;
    filled.lineTo (x, y + h);
    filled.closeSubPath();
    g.setColour (c.withAlpha (0.16f));
    g.fillPath (filled);
    g.setColour (c);
    strokeRoundPath (g, path, 1.7f);
}

void drawLfo (juce::Graphics& g, juce::Rectangle<float> r, float shape, juce::Colour c)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    g.setColour (theme::gridBeat);
    g.drawHorizontalLine (juce::roundToInt (y + h / 2.0f), x, x + w);
    const int k = juce::roundToInt (shape);
    // A fixed pattern stands in for the stepped shape, so its picture is the same on each repaint.
    static constexpr float steps[] { 0.3f, -0.6f, 0.8f, -0.1f, -0.9f, 0.5f, 0.1f, -0.4f };
    juce::Path path;
    for (int i = 0; i <= 200; ++i)
    {
        // The width covers two cycles: t runs from 0 to 2, and f is the phase within the current
        // cycle.
        const float t = 2.0f * static_cast<float> (i) / 200.0f;
        const float f = t - std::floor (t);
        float v = 0.0f;
        switch (k)
        {
            case 0: v = std::sin (juce::MathConstants<float>::twoPi * f); break;
            // Triangle: -1 at phase 0, 1 at phase 0.5 and back to -1 at the end of the cycle.
            case 1: v = 1.0f - 4.0f * std::abs (f - 0.5f); break;
            case 2: v = 1.0f - 2.0f * f; break;
            case 3: v = f < 0.5f ? 1.0f : -1.0f; break;
            // Four steps per cycle use up the eight values over two cycles. At the last point t is
            // 2, which gives index 8, so the limit of 7 keeps the read inside the array.
            default: v = steps[std::min (static_cast<int> (std::floor (4.0f * t)), 7)]; break;
        }
        // The factor 0.46 instead of one half leaves a small margin, so the stroke at full swing
        // stays inside the area.
        const juce::Point<float> point { x + w * static_cast<float> (i) / 200.0f, y + h / 2.0f - 0.46f * h * v };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    g.setColour (c);
    g.strokePath (path, juce::PathStrokeType (1.7f));
}
} // namespace

// The graph is display only; clicks pass through to whatever lies beneath it.
PlayView::Graph::Graph() { setInterceptsMouseClicks (false, false); }

// Repaints and returns true only if the signature differs from the one last seen. Exact comparison
// works because unchanged inputs produce the identical number. Anything draw depends on must
// therefore enter the signature as well, or the picture goes stale.
bool PlayView::Graph::check()
{
    const double now = signature ? signature() : 0.0;
    if (now == lastSignature)
        return false;
    lastSignature = now;
    repaint();
    return true;
}

void PlayView::Graph::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // One pixel is kept free at the bottom because drawWell puts its light edge line just below
    // the rectangle it is given.
    drawWell (g, b.withHeight (std::max (b.getHeight() - 1.0f, 0.0f)), 4.0f);
    if (draw)
        draw (g, { b.getX() + 7.0f, b.getY() + 8.0f, std::max (b.getWidth() - 14.0f, 0.0f),
                   std::max (b.getHeight() - 17.0f, 0.0f) });
}

// The graph lives on the heap, so the returned reference stays valid when the vector grows. The
// position in the vector is what displayComponent uses to find it again.
PlayView::Graph& PlayView::addWavetableGraph (int oscillator)
{
    auto& graph = *graphs.emplace_back (std::make_unique<Graph>());
    graph.draw = [this, oscillator] (juce::Graphics& g, juce::Rectangle<float> r)
    { drawWavetable (g, r, processor, oscillator); };
    graph.signature = [this, oscillator]
    {
        const auto posId = WaveProcessor::oscillatorId (oscillator, "pos");
        // The level enters only as on or off, since the drawing makes no other use of it. Position
        // 0.25 on table 3 with a level above zero gives 0.25 + 300 + 1000 = 1300.25.
        return static_cast<double> (liveValue (processor, WaveProcessor::targetForParameter (posId), posId)) +
               100.0 * raw (processor, WaveProcessor::oscillatorId (oscillator, "table")) +
               (raw (processor, WaveProcessor::oscillatorId (oscillator, "level")) > 0.0f ? 1000.0 : 0.0);
    };
    addAndMakeVisible (graph);
    return graph;
}

PlayView::Graph& PlayView::addEnvelopeGraph (int envelope)
{
    auto& graph = *graphs.emplace_back (std::make_unique<Graph>());
    const auto prefix = "env" + juce::String (envelope + 1) + ".";
    const auto colour = sourceColour (envelope == 0 ? engine::ModSource::Envelope1 : engine::ModSource::Envelope2);
    // Drawing and signature share this one reader, so both look at the same four parameters. The
    // index counts from zero but the ids from one: envelope 0 reads "env1.attack" and its
    // siblings.
    const auto values = [this, prefix]
    {
        return std::array<float, 4> { normalisedValue (processor, prefix + "attack"),
                                      normalisedValue (processor, prefix + "decay"),
                                      normalisedValue (processor, prefix + "sustain"),
                                      normalisedValue (processor, prefix + "release") };
    };
    graph.draw = [values, colour] (juce::Graphics& g, juce::Rectangle<float> r)
    {
        const auto v = values();
        drawEnvelope (g, r, v[0], v[1], v[2], v[3], colour);
    };
    graph.signature = [values]
    {
        const auto v = values();
        // Unequal weights make swapped values count as a change: attack 0.2 with decay 0.4 gives
        // 1.4, the reverse gives 1.0.
        return static_cast<double> (v[0]) + 3.0 * v[1] + 7.0 * v[2] + 13.0 * v[3];
    };
    addAndMakeVisible (graph);
    return graph;
}

PlayView::Graph& PlayView::addLfoGraph (int lfo)
{
    auto& graph = *graphs.emplace_back (std::make_unique<Graph>());
    const auto id = WaveProcessor::lfoId (lfo, "shape");
    const auto colour = sourceColour (lfo == 0 ? engine::ModSource::Lfo1 : engine::ModSource::Lfo2);
    graph.draw = [this, id, colour] (juce::Graphics& g, juce::Rectangle<float> r)
    { drawLfo (g, r, raw (processor, id), colour); };
    // The shape is the only parameter the drawing reads, so it alone serves as the signature.
    graph.signature = [this, id] { return static_cast<double> (raw (processor, id)); };
    addAndMakeVisible (graph);
    return graph;
}

PlayView::FilterDisplay::FilterDisplay (WaveProcessor& owner) : processor (owner)
{
    setInterceptsMouseClicks (false, false);
}

float PlayView::FilterDisplay::live (ModTarget target, const juce::String& id) const
{
    return liveValue (processor, target, id);
}

// Combines what the picture depends on. Cutoff and resonance together reach at most 120000, well
// below one step of the filter type. A cutoff of 1000 with resonance 0.5, type 2 and character 1
// gives 120051000. The character does not shape the curve but is printed as text, so it has to
// count too.
double PlayView::FilterDisplay::signature() const
{
    return juce::jlimit (20.0f, 20000.0f, live (ModTarget::Cutoff, "vcf1.cutoff")) +
           100000.0 * juce::jlimit (0.0f, 1.0f, live (ModTarget::Resonance, "vcf1.resonance")) +
           1.0e7 * processor.getPlayedFilterType() + 1.0e8 * raw (processor, "vcf1.character");
}

void PlayView::FilterDisplay::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    drawWell (g, b.withHeight (std::max (b.getHeight() - 1.0f, 0.0f)), 4.0f);
    const float x0 = b.getX() + 6.0f, y0 = b.getY() + 5.0f;
    const float W = std::max (b.getWidth() - 12.0f, 0.0f), H = std::max (b.getHeight() - 11.0f, 0.0f);
    // Logarithmic frequency axis from 20 Hz to 20 kHz, a ratio of 1000. 1 kHz lands at log 50 /
    // log 1000, about 0.57 of the width.
    const auto column = [&] (float f) { return x0 + std::log (f / 20.0f) * W / std::log (1000.0f); };
    // The height spans 60 dB, from +18 at the top to -42 at the bottom, which puts the 0 dB line
    // at 30 percent from the top.
    const auto row = [&] (float db) { return y0 + (18.0f - db) * H / 60.0f; };

    g.setColour (juce::Colours::white.withAlpha (0.06f));
    for (const float f : { 100.0f, 1000.0f, 10000.0f })
        g.drawVerticalLine (juce::roundToInt (column (f)), y0, y0 + H);
    g.drawHorizontalLine (juce::roundToInt (row (0.0f)), x0, x0 + W);

    const auto type = static_cast<engine::FilterType> (processor.getPlayedFilterType());
    const float k = 4.6f * juce::jlimit (0.0f, 1.0f, live (ModTarget::Resonance, "vcf1.resonance"));
    // The lower limit also keeps the division f / fc below away from zero.
    const float fc = juce::jlimit (20.0f, 20000.0f, live (ModTarget::Cutoff, "vcf1.cutoff"));
    juce::Path curve;
    for (int j = 0; j <= 150; ++j)
    {
        const float f = 20.0f * std::pow (1000.0f, static_cast<float> (j) / 150.0f);
        const float m = engine::filterMagnitude (type, f / fc, k);
        // The floor lies 6 dB under the visible range and the cap of 24 lies 6 dB over it, so a
        // steep curve runs out of the picture instead of along its edge. A magnitude of zero keeps
        // the floor, as it has no logarithm.
        float level = -48.0f;
        if (m > 0.0f)
        {
            const float db = 20.0f * std::log10 (m);
            if (db > -120.0f && db >= -48.0f)
                level = std::min (db, 24.0f);
        }
        const juce::Point<float> point { column (f), row (level) };
        if (j == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    {
        // The clip holds the curve, its fill and its glow inside the well. It ends with this
        // block, so the texts below are drawn without it.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<float> (x0, y0, W, H).toNearestInt());
        auto filled = curve;
        filled.lineTo (x0 + W, y0 + H + 8.0f);
        filled.lineTo (x0, y0 + H + 8.0f);
        filled.closeSubPath();
        g.setGradientFill (juce::ColourGradient (waveAccent.withAlpha (0.3f), 0.0f, y0, waveAccent.withAlpha (0.02f),
                                                 0.0f, y0 + H, false));
        g.fillPath (filled);
        strokeGlow (g, curve, waveAccent, 1.6f);
    }
    const juce::Rectangle<float> text { x0 + 3.0f, y0 + 1.0f, std::max (W - 6.0f, 0.0f), std::max (H - 2.0f, 0.0f) };
    g.setFont (smallFont (10.0f));
    g.setColour (waveAccent.withAlpha (0.9f));
    // The texts show the parameters' own values, while the curve follows the live ones. Under
    // modulation the curve moves and the printed cutoff stays.
    g.drawText (valueText (processor, "vcf1.type"), text, juce::Justification::topLeft, false);
    g.setFont (plugins::ui::makeFont (10.0f));
    g.setColour (theme::textSecondary);
    g.drawText (valueText (processor, "vcf1.character") + "   " + valueText (processor, "vcf1.cutoff"), text,
                juce::Justification::topRight, false);
}

PlayView::MatrixList::MatrixList (WaveProcessor& owner) : processor (owner) {}

// Lists the active slots in ascending order. The place in this list is the row on screen: with
// only slots 2 and 5 active, slot 5 is in row 1. Painting, hit testing and getMatrixRows all rely
// on this mapping.
std::vector<int> PlayView::MatrixList::slots() const
{
    std::vector<int> active;
    for (int slot = 0; slot < 16; ++slot)
        if (processor.getModulation (slot).active())
            active.push_back (slot);
    return active;
}

double PlayView::MatrixList::signature() const
{
    double sum = 0.0;
    // Counting from 1 gives the first slot weight as well, and the factor j makes the same
    // modulation count differently in another slot. Amount 0.5, source 1 and target 2 add 743.5 in
    // the first slot and 1487 in the second.
    for (int j = 1; j <= 16; ++j)
    {
        const auto m = processor.getModulation (j - 1);
        sum += j * (m.amount * 1009.0 + static_cast<int> (m.source) * 37.0 + static_cast<int> (m.target) * 101.0);
    }
    return sum;
}

// Two columns of eight rows, filled downwards. In a list of 300 by 160, position 9 is the second
// row of the right column, at x 153, y 20, 144 wide and 20 high. paint and mouseDown both use
// this, so clicks match what is drawn.
juce::Rectangle<int> PlayView::MatrixList::rowBounds (int position) const
{
    const int rh = std::max (getHeight() / 8, 0);
    const int cw = getWidth() / 2;
    return { cw * (position / 8) + 3, rh * (position % 8), std::max (cw - 6, 0), rh };
}

void PlayView::MatrixList::paint (juce::Graphics& g)
{
    const auto active = slots();
    if (active.empty())
    {
        g.setFont (plugins::ui::makeFont (11.5f));
        g.setColour (theme::textSecondary);
        g.drawText (juce::translate ("No modulation yet. Drag a source by its handle onto a knob"), getLocalBounds(),
                    juce::Justification::centred, true);
        return;
    }
    g.setFont (plugins::ui::makeFont (11.0f));
    for (size_t k = 0; k < active.size(); ++k)
    {
        const auto r = rowBounds (static_cast<int> (k));
        const auto m = processor.getModulation (active[k]);
        // Because a column holds an even number of rows, the stripes line up across both columns.
        if (k % 2 == 0)
        {
            g.setColour (theme::backgroundElevated.withAlpha (0.6f));
            g.fillRoundedRectangle (r.toFloat(), 2.0f);
        }
        const int rw = r.getWidth();
        // Each part takes its width from what the earlier ones left, so nothing becomes negative
        // in a narrow row. A row of 144 gives 5, 5, 16 and 48 and leaves 70 for the names; a row
        // of 20 gives 5, 5, 10 and 0.
        const int u = std::min (rw, 5);
        const int gap = std::min (rw - u, 5);
        const int D = std::min (rw - u - gap, 16);
        const int A = std::min (rw - u - gap - D, 48);
        g.setColour (sourceColour (m.source));
        g.fillRoundedRectangle (
            juce::Rectangle<int> (r.getX(), r.getY() + 2, u, std::max (r.getHeight() - 4, 0)).toFloat(), 1.5f);
        g.setColour (theme::textSecondary);
        g.drawText ("x", r.getRight() - D, r.getY(), D, r.getHeight(), juce::Justification::centred, false);
        g.setColour (active[k] == draggedSlot ? theme::textPrimary : theme::textSecondary.brighter (0.3f));
        g.drawText (amountText (m.amount), r.getRight() - D - A, r.getY(), A, r.getHeight(),
                    juce::Justification::centredRight, false);
        g.setColour (theme::textPrimary);
        g.drawText (WaveProcessor::sourceName (m.source) + "  >  " + WaveProcessor::targetName (m.target),
                    r.getX() + u + gap, r.getY(), rw - u - gap - D - A, r.getHeight(), juce::Justification::centredLeft,
                    true);
    }
}

// A press on the last 16 pixels of a row, where the "x" is drawn, removes the modulation; a press
// elsewhere on the row starts a drag of its amount.
void PlayView::MatrixList::mouseDown (const juce::MouseEvent& event)
{
    // Stays negative after a removal or a press outside the rows, which makes mouseDrag ignore the
    // rest of that gesture.
    draggedSlot = -1;
    const auto active = slots();
    for (size_t k = 0; k < active.size(); ++k)
    {
        const auto r = rowBounds (static_cast<int> (k));
        if (!r.contains (event.getPosition()))
            continue;
        if (event.x < r.getRight() - 16)
        {
            // Stores the slot number and not the row, since rows shift when another slot becomes
            // active or inactive.
            draggedSlot = active[k];
            dragStartAmount = processor.getModulation (draggedSlot).amount;
        }
        else
            processor.removeModulation (active[k]);
        repaint();
        return;
    }
}

void PlayView::MatrixList::mouseDrag (const juce::MouseEvent& event)
{
    if (draggedSlot < 0)
        return;
    // Computed from the amount at the press and the total distance, so nothing accumulates and
    // returning to the start restores the old amount. Right and up increase it, 150 pixels per
    // 1.0: from 0.2, moving 30 right and 15 up gives 0.5. No range is applied here.
    processor.setModulationAmount (
        draggedSlot,
        dragStartAmount +
            static_cast<float> (event.getDistanceFromDragStartX() - event.getDistanceFromDragStartY()) / 150.0f);
    repaint();
}

void PlayView::MatrixList::mouseUp (const juce::MouseEvent&)
{
    draggedSlot = -1;
    repaint();
}

// Maps a kind and index to the component that shows it: positions 0 to 2 are wavetables, 3 and 4
// envelopes, 5 and 6 LFOs. Null means an index out of range, a graph not yet added, or a kind
// without a component, such as the meters.
juce::Component* PlayView::displayComponent (Kind kind, int index) const
{
    const auto graphAt = [this] (size_t position) -> juce::Component*
    { return position < graphs.size() ? graphs[position].get() : nullptr; };
    switch (kind)
    {
        case Kind::wavetable: return index >= 0 && index < 3 ? graphAt (static_cast<size_t> (index)) : nullptr;
        case Kind::filter: return const_cast<FilterDisplay*> (&filterDisplay);
        case Kind::envelope: return index >= 0 && index < 2 ? graphAt (static_cast<size_t> (3 + index)) : nullptr;
        case Kind::lfo: return index >= 0 && index < 2 ? graphAt (static_cast<size_t> (5 + index)) : nullptr;
        case Kind::matrix: return const_cast<MatrixList*> (&matrixList);
        default: return nullptr;
    }
}

// Renders one display at any scale: bounds of 100 by 40 at scale 1.5 give an image of 150 by 60.
// An entry that is absent from the layout or has no area yields a null image.
juce::Image PlayView::renderDisplay (Kind kind, int index, float scale)
{
    const auto* entry = layout.find (kind, index);
    if (entry == nullptr || entry->bounds.getWidth() <= 0 || entry->bounds.getHeight() <= 0)
        return {};
    const auto b = entry->bounds;
    juce::Image image (juce::Image::ARGB, std::max (juce::roundToInt (static_cast<float> (b.getWidth()) * scale), 1),
                       std::max (juce::roundToInt (static_cast<float> (b.getHeight()) * scale), 1), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (auto* component = displayComponent (kind, index))
    {
        // The list paints no background of its own, unlike the graphs and the filter, which draw
        // their wells.
        if (kind == Kind::matrix)
            g.fillAll (wellBottom);
        component->paintEntireComponent (g, true);
    }
    else
    {
        // Meters are painted by the view itself, so the whole view is painted, shifted so that the
        // wanted bounds start at the image origin and clipped to them.
        g.setOrigin (-b.getX(), -b.getY());
        g.reduceClipRegion (b);
        paint (g);
    }
    return image;
}

// Gives a number that follows what a display shows. Meters are reduced to counts of lit segments,
// so the factors 10, 8 and 14 must match the segment counts in paintMeters.
double PlayView::getDisplayState (Kind kind, int index) const
{
    switch (kind)
    {
        case Kind::wavetable:
        case Kind::envelope:
        case Kind::lfo:
        {
            auto* graph = dynamic_cast<Graph*> (displayComponent (kind, index));
            return graph != nullptr && graph->signature ? graph->signature() : 0.0;
        }
        case Kind::filter: return filterDisplay.signature();
        case Kind::powerMeter:
            return powerModeShown > 0 ? juce::roundToInt (juce::jlimit (0.0f, 1.0f, stageLoad) * 10.0f) : 0.0;
        case Kind::dizoMeter:
            // The boost part is at most 8, so it fits below the hundreds taken by the amount: an
            // amount of 0.5 with a boost of 9 gives 5004.
            return 100.0 * juce::roundToInt (massSlider.getValue() * 100.0) +
                   juce::roundToInt (juce::jlimit (0.0f, 1.0f, dizoBoost / 18.0f) * 8.0f);
        case Kind::outputMeter:
        {
            const auto count = [this] (int channel)
            { return juce::roundToInt (14.0f * outputLevel (outputPeak[static_cast<size_t> (channel)])); };
            // A count never exceeds 14, so both channels fit side by side: 14 and 9 segments give
            // 1409.
            return 100.0 * count (0) + count (1);
        }
        case Kind::matrix: return matrixList.signature();
        default: return 0.0;
    }
}

juce::StringArray PlayView::getMatrixRows() const
{
    juce::StringArray rows;
    for (const int slot : matrixList.slots())
    {
        const auto m = processor.getModulation (slot);
        rows.add (WaveProcessor::sourceName (m.source) + " > " + WaveProcessor::targetName (m.target) + "  " +
                  amountText (m.amount));
    }
    return rows;
}
} // namespace nq::wave::ui
