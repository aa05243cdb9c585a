/*
 * Computes the synthesizer's front panel as lists of rectangles with translated texts, without
 * creating any component. frontPanelLayout fills a fresh PanelLayout through one Builder, which
 * stamps the index of the panel added last onto each control, display and source, and the current
 * page onto controls and displays. The section functions therefore depend on call order: a panel
 * has to be added before its contents, and the page has to be set back after paged entries.
 * PlayView then looks the entries up by parameter id, display kind or modulation source.
 */
#include "nq/wave/ui/PanelLayout.h"

#include "nq/wave/WaveProcessor.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::wave::ui
{
namespace
{
using Kind = LayoutControl::Kind;
using DisplayKind = LayoutDisplay::Kind;
using engine::ModSource;
using R = juce::Rectangle<int>;

// Translates the pattern before the number goes in, so a translation may place the number
// anywhere. Untranslated, "OSC {number}" with 2 gives "OSC 2".
juce::String numbered (const char* pattern, int number)
{
    return plugins::i18n::format (juce::translate (pattern), { { "number", juce::String (number) } });
}

/** Builds the layout in one pass, remembering the panel added last and the current page. */
class Builder
{
public:
    explicit Builder (PanelLayout& target) : layout (target) {}

    // Makes the new panel the owner of whatever is added next. Entries keep its index, which stays
    // valid when the vector reallocates, as a pointer would not.
    void panel (const juce::String& id, const juce::String& title, R bounds, bool accent)
    {
        layout.panels.push_back ({ id, title, bounds, accent });
        currentPanel = static_cast<int> (layout.panels.size()) - 1;
    }
    void control (const juce::String& id, Kind kind, R bounds, const juce::String& caption = {})
    {
        layout.controls.push_back ({ id, caption, kind, bounds, currentPanel, page });
    }
    // Ordinary knobs share this 58 x 86 cell, so neighbours placed 58 pixels apart touch without
    // overlapping.
    void knob (const juce::String& id, const char* caption, int x, int y)
    {
        control (id, Kind::knob, { x, y, 58, 86 }, juce::translate (caption));
    }
    void display (DisplayKind kind, int index, R bounds)
    {
        layout.displays.push_back ({ kind, index, bounds, currentPanel, page });
    }
    // Sources carry no page: their handles stay in place whichever page is showing, and
    // selectsPage only marks those that switch it.
    void source (ModSource source, const juce::String& caption, R bounds, bool selectsPage)
    {
        layout.sources.push_back ({ source, caption, bounds, currentPanel, selectsPage });
    }
    void label (R bounds, const char* text) { layout.labels.push_back ({ bounds, juce::translate (text) }); }

    // Set directly by the section functions and copied into each control and display added
    // afterwards, so a value stays in force until it is changed.
    LayoutPage page = LayoutPage::always;

private:
    PanelLayout& layout;
    int currentPanel = -1;
};

void addOscillators (Builder& b)
{
    for (int n = 1; n <= 3; ++n)
    {
        // A 270-pixel panel plus a 6-pixel gap gives the step of 276: the panels start at 8, 284
        // and 560, and the third ends at 830, 6 pixels before the filter.
        const int ox = 8 + 276 * (n - 1);
        // oscillatorId takes a zero-based index, while panel ids and titles count from 1.
        const auto id = [n] (const char* name) { return WaveProcessor::oscillatorId (n - 1, name); };
        b.panel ("osc" + juce::String (n), numbered ("OSC {number}", n), { ox, 6, 270, 228 }, false);
        b.control (id ("table"), Kind::choice, { ox + 128, 8, 136, 18 });
        b.display (DisplayKind::wavetable, n - 1, { ox + 6, 32, 142, 84 });
        b.knob (id ("pos"), "Position", ox + 150, 30);
        b.knob (id ("level"), "Level", ox + 208, 30);
        b.knob (id ("pan"), "Pan", ox + 19, 120);
        b.knob (id ("semi"), "Pitch", ox + 77, 120);
        b.knob (id ("detune"), "Detune", ox + 135, 120);
        b.knob (id ("spread"), "Stereo", ox + 193, 120);
        b.control (id ("octave"), Kind::field, { ox + 6, 208, 82, 20 }, juce::translate ("Oct"));
        b.control (id ("fine"), Kind::field, { ox + 94, 208, 82, 20 }, juce::translate ("Fine"));
        b.control (id ("unison"), Kind::field, { ox + 182, 208, 82, 20 }, juce::translate ("Unison"));
    }
}

void addMiddleRow (Builder& b, int W)
{
    // Takes up the width the oscillators leave, ending 8 pixels before the right edge: at a width
    // of 1270 it is 426 wide and ends at 1262.
    b.panel ("filter", juce::translate ("FILTER"), { 836, 6, W - 844, 228 }, true);
    b.display (DisplayKind::filter, 0, { 842, 32, W - 856, 90 });
    // The 84 x 108 cell leaves 80 pixels between the strips, so the dial measures 80 - 18 = 62
    // pixels.
    b.control ("vcf1.cutoff", Kind::largeKnob, { 842, 124, 84, 108 }, juce::translate ("Cutoff"));
    b.knob ("vcf1.resonance", "Resonance", 926, 146);
    b.knob ("vcf1.drive", "Drive", 984, 146);
    b.knob ("vcf1.env", "Env 2", 1042, 146);
    b.knob ("vcf1.keytrack", "Key", 1100, 146);
    b.label ({ 1162, 132, W - 1176, 12 }, "TYPE");
    b.control ("vcf1.type", Kind::choice, { 1162, 145, W - 1176, 20 });
    b.label ({ 1162, 174, W - 1176, 12 }, "CHARACTER");
    b.control ("vcf1.character", Kind::choice, { 1162, 187, W - 1176, 20 });

    b.panel ("sub", juce::translate ("SUB + NOISE"), { 8, 240, 190, 106 }, false);
    b.knob ("sub.level", "Sub", 10, 264);
    b.control ("sub.shape", Kind::choice, { 68, 296, 68, 20 });
    b.knob ("noise.level", "Noise", 138, 264);

    b.panel ("power", juce::translate ("POWER AMP"), { 204, 240, 196, 106 }, false);
    b.control ("power.mode", Kind::choice, { 212, 282, 96, 20 });
    b.control ("power.transistor", Kind::choice, { 212, 308, 96, 20 });
    // Shares its rectangle with the transistor selector above. The view has to show at most one of
    // the two, which PlayView::showPowerMode does.
    b.control ("power.tube", Kind::choice, { 212, 308, 96, 20 });
    b.knob ("power.drive", "Drive", 314, 264);
    b.display (DisplayKind::powerMeter, 0, { 378, 270, 8, 66 });

    b.panel ("dizo", juce::translate ("DIZO"), { 406, 240, 150, 106 }, true);
    b.control ("dizo.amount", Kind::dial, { 416, 260, 80, 80 }, juce::translate ("Dizo"));
    b.display (DisplayKind::dizoMeter, 0, { 510, 270, 30, 66 });

    b.panel ("chorus", juce::translate ("CHORUS"), { 562, 240, 182, 106 }, false);
    b.knob ("chorus.mix", "Mix", 566, 264);
    b.knob ("chorus.rate", "Rate", 624, 264);
    b.knob ("chorus.depth", "Depth", 682, 264);

    b.panel ("delay", juce::translate ("DELAY"), { 750, 240, 182, 106 }, false);
    b.knob ("delay.mix", "Mix", 754, 264);
    b.knob ("delay.time", "Time", 812, 264);
    b.knob ("delay.feedback", "Feedback", 870, 264);
    b.control ("delay.pingpong", Kind::toggle, { 836, 242, 92, 18 }, juce::translate ("Ping-pong"));

    b.panel ("reverb", juce::translate ("REVERB"), { 938, 240, 182, 106 }, false);
    b.knob ("reverb.mix", "Mix", 942, 264);
    b.knob ("reverb.size", "Size", 1000, 264);
    b.knob ("reverb.damping", "Damping", 1058, 264);

    b.panel ("output", juce::translate ("OUTPUT"), { 1126, 240, W - 1134, 106 }, false);
    b.knob ("master.volume", "Master", 1132, 264);
    // The meter absorbs the spare width, 50 pixels at 1270. The lower limit of 10 takes over below
    // a width of 1230 and keeps the rectangle from collapsing.
    b.display (DisplayKind::outputMeter, 0, { 1198, 270, std::max (W - 1220, 10), 66 });
}

void addVoicesAndModulation (Builder& b, int W, int H)
{
    // Half of the height beyond 466, added to each y below so the voice controls stay vertically
    // centred as the panel grows; a height of 516 shifts them by 25.
    const int dv = (H - 466) / 2;

    b.panel ("voices", juce::translate ("VOICES"), { W - 218, 352, 210, H - 358 }, false);
    b.control ("voice.mode", Kind::choice, { W - 210, 392 + dv, 78, 20 });
    b.control ("master.voices", Kind::field, { W - 210, 418 + dv, 78, 20 }, juce::translate ("Voices"));
    b.knob ("voice.glide", "Glide", W - 128, 374 + dv);
    b.knob ("voice.pitch", "Pitch", W - 70, 374 + dv);

    // Has to be the last panel added here, because addModulationPages adds no panel of its own and
    // its entries attach to this one.
    b.panel ("modulation", juce::translate ("MODULATION"), { 8, 352, W - 232, H - 358 }, false);
}

void addModulationPages (Builder& b, PanelLayout& layout, int W, int H)
{
    // Centres the page knobs in the same way; integer division turns 516 - 475 = 41 into 20.
    const int de = (H - 475) / 2;
    layout.hintArea = { 138, 354, W - 370, 18 };

    const std::pair<ModSource, juce::String> pageSources[] {
        { ModSource::Envelope1, juce::translate ("ENV 1  Amp") },
        { ModSource::Envelope2, juce::translate ("ENV 2  Filter") },
        { ModSource::Lfo1, WaveProcessor::sourceName (ModSource::Lfo1) },
        { ModSource::Lfo2, WaveProcessor::sourceName (ModSource::Lfo2) },
    };
    // Rows 25 pixels apart start at 377, 402, 427 and 452; the matrix button at 477 continues the
    // column as a fifth row.
    for (int i = 0; i < 4; ++i)
        b.source (pageSources[i].first, pageSources[i].second, { 14, 377 + 25 * i, 150, 22 }, true);
    layout.matrixButton = { 14, 477, 150, 22 };

    const char* stages[] { "attack", "decay", "sustain", "release" };
    const char* stageCaptions[] { "Attack", "Decay", "Sustain", "Release" };
    for (int e = 0; e < 2; ++e)
    {
        // The casts rely on the numbering of LayoutPage: envelopes are pages 0 and 1, LFOs 2 and
        // 3. Renumbering the enum would put controls on the wrong page.
        b.page = static_cast<LayoutPage> (e);
        b.display (DisplayKind::envelope, e, { 176, 377, 236, H - 389 });
        for (int k = 0; k < 4; ++k)
            b.knob ("env" + juce::String (e + 1) + "." + stages[k], stageCaptions[k], 420 + 58 * k, 377 + de);
    }
    for (int l = 0; l < 2; ++l)
    {
        b.page = static_cast<LayoutPage> (l + 2);
        b.display (DisplayKind::lfo, l, { 176, 377, 236, H - 389 });
        b.control (WaveProcessor::lfoId (l, "shape"), Kind::choice, { 424, 409 + de, 120, 20 });
        b.knob (WaveProcessor::lfoId (l, "rate"), "Rate", 554, 377 + de);
    }
    b.page = LayoutPage::matrix;
    b.display (DisplayKind::matrix, 0, { 176, 377, W - 796, H - 389 });
    // Without this reset the macro knobs below would be stamped as matrix controls and vanish on
    // the other pages.
    b.page = LayoutPage::always;

    for (int k = 0; k < 4; ++k)
    {
        b.control (WaveProcessor::macroId (k), Kind::knob, { W - 606 + 62 * k, 377, 58, 86 },
                   numbered ("Macro {number}", k + 1));
        // Requires the four macro enumerators to be consecutive in ModSource.
        const auto macro = static_cast<ModSource> (static_cast<int> (ModSource::Macro1) + k);
        b.source (macro, WaveProcessor::sourceShortName (macro), { W - 604 + 62 * k, 453, 54, 20 }, false);
    }
    const ModSource performance[] { ModSource::Velocity, ModSource::ModWheel, ModSource::Key, ModSource::Random };
    // Fills a 2 x 2 grid row by row: i % 2 picks the column and i / 2 the row, so the third
    // source, Key, starts the second row.
    for (int i = 0; i < 4; ++i)
        b.source (performance[i], WaveProcessor::sourceShortName (performance[i]),
                  { W - 350 + 60 * (i % 2), 391 + 30 * (i / 2), 56, 22 }, false);
}

struct DialSplit
{
    float top;
    float dial;
};

// Gives the top strip its height first, then the bottom strip, and the dial what is left. A height
// of 86 yields 14 and 58; at 28 or less the dial part is 0, never negative.
DialSplit splitKnob (const juce::Rectangle<int>& bounds)
{
    const float h = static_cast<float> (bounds.getHeight());
    const float top = std::min (h, 14.0f);
    const float rest = h - top;
    const float bottom = std::min (rest, 14.0f);
    return { top, rest - bottom };
}

bool isKnob (LayoutControl::Kind kind) { return kind == Kind::knob || kind == Kind::largeKnob; }
} // namespace

juce::Point<float> LayoutControl::centre() const
{
    if (!isKnob (kind))
        return bounds.toFloat().getCentre();
    // Measures from the dial area and not the whole cell: a knob at (10, 264) has its centre at x
    // = 10 + 29 = 39 and y = 264 + 14 + 29 = 307.
    const auto split = splitKnob (bounds);
    return { static_cast<float> (bounds.getX()) + static_cast<float> (bounds.getWidth()) * 0.5f,
             static_cast<float> (bounds.getY()) + split.top + split.dial * 0.5f };
}

float LayoutControl::diameter() const
{
    if (!isKnob (kind))
        return static_cast<float> (std::min (bounds.getWidth(), bounds.getHeight()));
    return std::min (splitKnob (bounds).dial, static_cast<float> (bounds.getWidth())) - 18.0f;
}

// Returns the first match, or null for an unknown id. The pointer leads into this layout's own
// vector, so it must not be kept once the layout is reassigned or extended.
const LayoutControl* PanelLayout::find (const juce::String& id) const
{
    for (const auto& c : controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

const LayoutDisplay* PanelLayout::find (LayoutDisplay::Kind kind, int index) const
{
    for (const auto& d : displays)
        if (d.kind == kind && d.index == index)
            return &d;
    return nullptr;
}

const LayoutSource* PanelLayout::find (engine::ModSource source) const
{
    for (const auto& s : sources)
        if (s.source == source)
            return &s;
    return nullptr;
}

// The result counts the same way as the panel member of controls, displays and sources; -1 means
// no such panel.
int PanelLayout::panelIndex (const juce::String& id) const
{
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i].id == id)
            return static_cast<int> (i);
    return -1;
}

// An empty result can mean an unknown id or a control laid out without a caption, as the choices
// are.
juce::String PanelLayout::titleOf (const juce::String& id) const
{
    const auto* control = find (id);
    return control != nullptr ? control->caption : juce::String();
}

PanelLayout frontPanelLayout (int width, int height)
{
    PanelLayout layout;
    layout.width = width;
    layout.height = height;
    Builder b (layout);
    addOscillators (b);
    addMiddleRow (b, width);
    addVoicesAndModulation (b, width, height);
    // Runs last because its entries belong to the modulation panel that the call before it added.
    addModulationPages (b, layout, width, height);
    return layout;
}
} // namespace nq::wave::ui
