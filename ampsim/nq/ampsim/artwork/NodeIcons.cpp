/*
 * Turns an asset id into one small pictogram of a circuit block. drawNodeIcon strips the path and
 * offers the name to five group functions in turn; the first that knows it draws and returns true,
 * and a generic chip stands in when none does. A group function must draw nothing before it
 * returns false, or its shapes would stay under the next picture. Shared components come from
 * Parts, the rest is drawn straight on the canvas, and both stack in call order.
 */
#include "nq/ampsim/artwork/PartDrawings.h"
#include "nq/ampsim/artwork/VectorDrawings.h"

#include <cmath>

namespace nq::ampsim::vectors
{
namespace
{
// The outline colour; drawNodeIcon also hands it to Parts so that shared parts and shapes drawn
// here get the same edge.
const juce::Colour ink { 0xff101214 };
const juce::Colour glass { 0xffd8e8f0 };
const juce::Colour amber { 0xffffb020 };
const juce::Colour green { 0xff30c56a };
const juce::Colour resistorBody { 0xffd8c39a };
const juce::Colour filmBody { 0xffe8b02a };
const juce::Colour elkoBody { 0xff2f5fb3 };
const juce::Colour darkBody { 0xff1c1c1c };
const juce::Colour diodeRed { 0xfff04040 };
// The file with the shared parts has its own constant of this name and value, so a change here
// alone makes the metal differ between the two.
const juce::Colour brightMetal { 0xffc9ccd0 };

// Compares the whole name, with case, and not a prefix.
bool isOneOf (const juce::String& name, std::initializer_list<const char*> names)
{
    for (const auto* n : names)
        if (name == n)
            return true;
    return false;
}

// Corners go clockwise on screen because y grows downwards, and a start of -90 puts the first one
// at the top: centre (48, 48) with radius 22 starts at (48, 26). A count of zero gives an empty
// list, as the division sits inside the loop.
std::vector<juce::Point<float>> regularPolygon (float cx, float cy, float r, int corners, float startDegrees)
{
    std::vector<juce::Point<float>> points;
    for (int k = 0; k < corners; ++k)
    {
        const auto t = juce::degreesToRadians (startDegrees + 360.0f * (float)k / (float)corners);
        points.push_back ({ cx + r * std::cos (t), cy + r * std::sin (t) });
    }
    return points;
}

void screenWithCurve (Parts& parts, const juce::String& curve)
{
    // The curve area lies 6 inside the screen at the sides and 8 at top and bottom, with both
    // centred on y = 48. A curve name that Parts::wave does not know comes out as a sine.
    parts.screen ({ 10, 20, 76, 56 });
    parts.wave ({ 16, 28, 64, 40 }, curve, green);
}

// Returns false for a name that no dedicated picture knows.
bool drawTubeIcon (Parts& parts, Canvas& canvas, const juce::String& name)
{
    // Any name with this prefix is taken here, and an unlisted type gets the plain glass tint. The
    // power names below are matched whole, so "power-supply" passes through to the passive parts.
    if (name.startsWith ("triode-"))
    {
        const auto g = name == "triode-12at7"   ? juce::Colour (0xffb8d8f8)
                       : name == "triode-12au7" ? juce::Colour (0xfff0d8a8)
                       : name == "triode-12ay7" ? juce::Colour (0xffc8f0c8)
                                                : glass;
        parts.tube (48, 80, 34, 66, "noval", g);
    }
    else if (name == "cathode-follower")
    {
        // The tube sits left of the centre line to leave room for the arrow.
        parts.tube (40, 80, 32, 64, "noval", glass);
        parts.arrow (74, 24, 74, 72, amber);
    }
    else if (name == "cold-clipper")
    {
        parts.tube (32, 80, 30, 62, "noval", glass);
        parts.wave ({ 52, 34, 38, 28 }, "clip", amber);
    }
    else if (name == "power-el34")
        parts.tube (48, 78, 34, 70, "straight", glass);
    else if (name == "power-6l6gc")
        parts.tube (48, 78, 42, 70, "coke", glass);
    else if (name == "power-el84")
        parts.tube (48, 80, 28, 52, "noval", glass);
    else if (name == "power-6v6")
        parts.tube (48, 78, 30, 54, "straight", glass);
    else if (name == "power-kt88")
        parts.tube (48, 78, 46, 72, "shoulder", glass);
    else if (name == "power-kt66")
        parts.tube (48, 78, 46, 72, "coke", juce::Colour (0xffe0e0d0));
    else if (name == "power-push-pull")
    {
        // "straight" has no branch of its own in Parts::tube: it gets the default outline and,
        // unlike "noval", a base instead of pins.
        parts.tube (30, 78, 26, 60, "straight", glass);
        parts.tube (66, 78, 26, 60, "straight", glass);
    }
    else if (name == "power-single-ended")
        parts.tube (48, 78, 32, 64, "straight", glass);
    else if (name == "rectifier-tube")
        parts.tube (48, 78, 40, 70, "coke", juce::Colour (0xfff0e0c8));
    else if (name == "tube-matching")
    {
        // Tubes stand at x = 18, 38, 58 and 78, each over a bar 14 wide. The bars alternate
        // between 4 and 6 high, so neighbours read as slightly different.
        for (int i = 0; i < 4; ++i)
        {
            const auto x = 18.0f + 20.0f * (float)i;
            parts.tube (x, 60, 16, 40, "straight", glass);
            canvas.rect (x - 7, 72, 14, i % 2 == 0 ? 4.0f : 6.0f, 1).fill (green);
        }
    }
    else if (isOneOf (name, { "pi-long-tail", "pi-cathodyne" }))
    {
        parts.tube (34, 80, 30, 62, "noval", glass);
        parts.arrow (56, 48, 84, 28, amber);
        // The two arrows leave the same point. Equal colours or two different ones are all that
        // tells these two names apart.
        parts.arrow (56, 48, 84, 68, name == "pi-long-tail" ? amber : juce::Colour (0xff4aa3ff));
    }
    else
        return false;
    return true;
}

// Exact names are tested before the "filter-" prefix at the end. "filter-tone" has to be caught
// earlier, or it would show a response curve instead of a board with knobs. For other filters the
// text after the seven characters of the prefix is the curve name: "filter-lowpass" plots
// "lowpass".
bool drawPassiveIcon (Parts& parts, Canvas& canvas, const juce::String& name)
{
    if (isOneOf (name, { "gain-pot", "volume-pot", "pot", "presence", "depth", "wet-dry" }))
    {
        parts.pot (48, 42, 24);
        // The extra mark goes on after the pot because it crosses the pins, which reach down to y
        // = 78 while the curve area starts at 72. The plain pot names get no mark.
        if (name == "presence" || name == "depth")
            parts.wave ({ 14, 72, 68, 14 }, name == "presence" ? "highpass" : "lowpass", amber);
        else if (name == "wet-dry")
            canvas.path ("M14 84 L48 70 L82 84").stroke (amber, 3).rounded();
    }
    else if (name == "bias-fixed")
    {
        parts.pot (36, 42, 20);
        parts.elko (74, 42, 32, darkBody);
    }
    else if (isOneOf (name, { "coupling-cap", "capacitor-film" }))
        parts.filmCap (48, 46, filmBody);
    else if (name == "bright-cap")
    {
        parts.filmCap (42, 52, juce::Colour (0xffc0282d));
        // The regular polygon has five corners with one pointing up, at (76, 12).
        canvas.polygon (regularPolygon (76, 22, 10, 5, -90)).fill (amber);
    }
    else if (name == "capacitor-electrolytic")
        parts.elko (48, 44, 44, elkoBody);
    else if (name == "power-supply")
    {
        // Each can is 24 wide, so a spacing of 24 makes them touch: 14 to 38, 38 to 62 and 62 to
        // 86.
        for (const auto x : { 26.0f, 50.0f, 74.0f })
            parts.elko (x, 44, 44, elkoBody);
    }
    else if (isOneOf (name, { "cathode-network", "bias-cathode" }))
    {
        parts.resistor (34, 56, 30, resistorBody);
        // The colour of the can is the one difference between the two pictures.
        parts.elko (72, 44, 36, name == "cathode-network" ? elkoBody : darkBody);
    }
    else if (isOneOf (name, { "grid-stopper", "resistor" }))
        parts.resistor (48, 48, 40, resistorBody);
    else if (name == "divider")
    {
        parts.resistor (48, 32, 36, resistorBody);
        parts.resistor (48, 64, 36, resistorBody);
    }
    else if (name == "interstage-filter")
    {
        parts.resistor (34, 36, 28, resistorBody);
        parts.filmCap (60, 66, filmBody);
    }
    else if (isOneOf (name, { "tone-stack", "tone-stack-kelby", "filter-tone" }))
    {
        canvas.rect (8, 24, 80, 52, 4).fill (juce::Colour (0xff1f6a45)).stroke (ink, 1.2f);
        canvas.rect (11, 27, 74, 46, 3).stroke (juce::Colour (0xffc9a54a).withAlpha (0.5f), 1);
        // Three knobs for the full stack, two for the other names in this branch.
        const auto n = name == "tone-stack" ? 3 : 2;
        // The board is split into n equal cells with a knob in the middle of each: x = 28 and 68
        // for two, about 21.3, 48 and 74.7 for three.
        for (int j = 0; j < n; ++j)
            parts.pot (8 + ((float)j + 0.5f) * 80 / (float)n, 44, 11);
    }
    else if (name.startsWith ("filter-"))
        screenWithCurve (parts, name.substring (7));
    else
        return false;
    return true;
}

bool drawAmpHardwareIcon (Parts& parts, Canvas& canvas, const juce::String& name)
{
    if (name == "channel-switch")
    {
        canvas.rect (22, 24, 52, 44, 4).fill (elkoBody).stroke (ink, 1.2f);
        canvas.rect (22, 24, 52, 12, 4).fill (white.withAlpha (0.2f));
        // Five pins, 9 apart and centred on 48, start at the lower edge of the case.
        for (const auto x : { 30.0f, 39.0f, 48.0f, 57.0f, 66.0f })
            canvas.line (x, 68, x, 78).stroke (brightMetal, 2);
    }
    else if (isOneOf (name, { "negative-feedback", "feedback" }))
    {
        // The arc runs clockwise from the right of a circle around (48, 50) to its top, three
        // quarters of the way round. The large-arc flag matters: without it the path would bend
        // the other way round a different circle.
        canvas.path ("M74 50 A26 26 0 1 1 48 24").stroke (amber, 4).rounded();
        // The arrowhead's base is centred on the end of the arc at (48, 24), so moving one means
        // moving the other.
        canvas.polygon ({ { 48, 17 }, { 57, 24 }, { 48, 31 } }).fill (amber);
    }
    else if (name == "output-transformer")
    {
        canvas.rect (18, 26, 60, 44, 3).fill (juce::Colour (0xff3a3d42)).stroke (ink, 1.2f);
        // The core lines go on before the winding, which then hides their middle part.
        for (float y = 30; y <= 66; y += 4)
            canvas.line (20, y, 76, y).stroke (white.withAlpha (0.12f), 1);
        // The winding overlaps the core by 4 at top and bottom (22 to 74 against 26 to 70), so it
        // looks wrapped around it.
        canvas.rect (32, 22, 32, 52, 4).fill (juce::Colour (0xffb87333)).stroke (ink, 1.2f);
        canvas.rect (32, 22, 32, 10, 4).fill (white.withAlpha (0.2f));
    }
    else if (name == "speaker-load")
    {
        // Rings go from large to small, since each smaller disc would vanish under a larger one
        // drawn later.
        canvas.circle (48, 48, 30).fill (juce::Colour (0xff2a2a2a)).stroke (ink, 1.2f);
        canvas.circle (48, 48, 25)
            .fill (canvas.radial ({ juce::Colour (0xff6a5a48), juce::Colour (0xff2a241c) }, 0.4f, 0.4f, 0.8f));
        canvas.circle (48, 48, 8).fill (
            canvas.radial ({ juce::Colour (0xffb8bcc2), juce::Colour (0xff4a4d52) }, 0.35f, 0.35f, 0.8f));
    }
    else if (name == "rectifier-silicon")
    {
        parts.diode (48, 34, darkBody, juce::Colour (0xffd8dadd));
        parts.diode (48, 62, darkBody, juce::Colour (0xffd8dadd));
    }
    else if (isOneOf (name, { "input", "output" }))
    {
        canvas.polygon (regularPolygon (48, 48, 22, 6, -90))
            .fill (canvas.radial ({ juce::Colour (0xffe8eaee), juce::Colour (0xff6a6e74) }, 0.35f, 0.35f, 0.85f))
            .stroke (ink, 1.2f);
        canvas.circle (48, 48, 12).fill (juce::Colour (0xff8e9296));
        canvas.circle (48, 48, 6).fill (juce::Colour (0xff0e0e0e));
    }
    else if (isOneOf (name, { "input-buffer", "output-buffer", "level" }))
    {
        // The three names share the triangle; "level" adds a meter of four bars at y = 70, 58, 46
        // and 34, with the topmost one red.
        canvas.polygon ({ { 22, 20 }, { 78, 48 }, { 22, 76 } }).fill (juce::Colour (0xff3a3d42)).stroke (ink, 1.5f);
        if (name == "level")
            for (int j = 0; j < 4; ++j)
                canvas.rect (82, 70.0f - 12.0f * (float)j, 8, 9, 1).fill (j == 3 ? juce::Colour (0xffc0282d) : green);
    }
    else
        return false;
    return true;
}

// The numbers passed to chip are centre x, pins per side and body width, so the two delay chips
// differ in pin count and size: eight pins make a body 64 high, six make it 50.
bool drawSemiconductorIcon (Parts& parts, Canvas& canvas, const juce::String& name)
{
    if (name == "delay-digital")
        parts.chip (48, 8, 50);
    else if (name == "delay-bbd")
        parts.chip (48, 6, 40);
    else if (isOneOf (name, { "transistor-si", "jfet" }))
        parts.to92 (48, name == "jfet" ? juce::Colour (0xff3a2a1a) : darkBody);
    else if (name == "transistor-ge")
    {
        // The legs start at 54, inside the round can that reaches down to 57, so the can must be
        // drawn after them.
        for (const auto x : { 42.0f, 48.0f, 54.0f })
            canvas.line (x, 54, x, 68).stroke (juce::Colour (0xffb8bcc2), 2);
        canvas.circle (48, 42, 15)
            .fill (canvas.radial ({ juce::Colour (0xffe8eaee), juce::Colour (0xff8e9296) }, 0.35f, 0.35f, 0.8f))
            .stroke (ink, 1.2f);
        // The tab turns about its own centre, (61, 50), which lies on the rim of the can, so it
        // sticks out diagonally.
        canvas.rect (58, 48, 6, 4).fill (juce::Colour (0xff8e9296)).rotate (45, 61, 50);
    }
    else if (name == "diode-si")
        parts.diode (48, 48, diodeRed, darkBody);
    else if (name == "diode-ge")
        parts.diode (48, 48, juce::Colour (0xffe8c050), darkBody);
    else if (name == "diode-led")
    {
        // The legs differ in length, 66 against 62 at the lower end, and start 2 above the bottom
        // of the body to leave no gap.
        canvas.line (44, 46, 44, 66).stroke (juce::Colour (0xffb8bcc2), 2);
        canvas.line (52, 46, 52, 62).stroke (juce::Colour (0xffb8bcc2), 2);
        // The end points of the arc are 18 apart, twice the radius of 9, so the top is an exact
        // half circle. Changing the width without the radius would break that.
        canvas.path ("M39 48 L39 34 A9 9 0 0 1 57 34 L57 48 Z")
            .fill (juce::Colour (0xffff3030).withAlpha (0.8f))
            .stroke (ink, 1.2f);
    }
    else if (name == "diode-mosfet")
    {
        parts.to92 (32, darkBody);
        parts.to92 (64, darkBody);
    }
    else if (name == "diode-asymmetric")
    {
        parts.diode (48, 30, diodeRed, darkBody);
        parts.diode (40, 56, diodeRed, darkBody);
        parts.diode (56, 74, diodeRed, darkBody);
    }
    else
        return false;
    return true;
}

bool drawEffectIcon (Parts& parts, Canvas& canvas, const juce::String& name)
{
    if (isOneOf (name, { "lfo", "envelope-follower", "modulated-delay", "allpass" }))
    {
        // "lfo" and "modulated-delay" end up with the same picture; "allpass" is told apart by its
        // dashed ring.
        screenWithCurve (parts, name == "envelope-follower" ? "envelope" : "sine");
        if (name == "allpass")
            canvas.circle (48, 48, 18).stroke (amber, 2.5f).dashed (5, 4);
    }
    else if (name == "delay-tape")
    {
        for (const auto x : { 28.0f, 68.0f })
        {
            canvas.circle (x, 42, 18).fill (juce::Colour (0xff3a2a1a)).stroke (ink, 1.2f);
            canvas.circle (x, 42, 5).fill (brightMetal);
        }
        canvas.path ("M10 42 L10 72 L86 72 L86 42").stroke (juce::Colour (0xff6a4a2a), 3);
    }
    else if (isOneOf (name, { "photocell", "comp-opto" }))
    {
        // The case has to come before the lamp and the cell, or it would cover them. "photocell"
        // shows the same pair without a case.
        if (name == "comp-opto")
            canvas.rect (8, 22, 80, 52, 6).fill (darkBody).stroke (ink, 1.2f);
        canvas.circle (32, 48, 14).fill (amber.withAlpha (0.85f)).stroke (ink, 1.2f);
        canvas.circle (66, 48, 15).fill (juce::Colour (0xffc04030)).stroke (ink, 1.2f);
        canvas.path ("M58 42 L62 54 L66 42 L70 54 L74 42").stroke (juce::Colour (0xffe8e0c8), 2).rounded();
    }
    else if (isOneOf (name, { "comp-fet", "comp-vca" }))
    {
        if (name == "comp-fet")
            parts.to92 (34, darkBody);
        else
            parts.chip (34, 4, 28);
        parts.arrow (60, 26, 82, 66, amber);
    }
    else if (name == "gate")
    {
        canvas.rect (18, 20, 60, 56, 4).stroke (brightMetal, 4);
        for (const auto x : { 30.0f, 42.0f, 54.0f, 66.0f })
            canvas.line (x, 22, x, 74).stroke (amber, 4);
    }
    else if (name == "reverb-spring")
    {
        canvas.rect (8, 30, 80, 36, 4).fill (juce::Colour (0xff3a3d42)).stroke (ink, 1.2f);
        // A spring swings 6 above and below its line, so these two cover 36 to 48 and 50 to 62,
        // inside the tank from 30 to 66 and 2 apart.
        parts.spring (42);
        parts.spring (56);
    }
    else if (name == "reverb-plate")
    {
        canvas.rect (12, 18, 72, 60, 2)
            .fill (canvas.linear ({ juce::Colour (0xffe8eaee), juce::Colour (0xff8e9296) }, true))
            .stroke (ink, 1.2f);
        for (const auto p : { juce::Point<float> (16, 22), { 16, 74 }, { 80, 22 }, { 80, 74 } })
            canvas.circle (p.x, p.y, 2.5f).fill (ink);
    }
    else if (name == "reverb-fdn")
    {
        // Tiles of 12 at a pitch of 16 fill 18 to 78 in both directions, and the parity of j + k
        // alternates the two blues.
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                canvas.rect (18.0f + 16.0f * (float)k, 18.0f + 16.0f * (float)j, 12, 12, 2)
                    .fill ((j + k) % 2 == 1 ? juce::Colour (0xff2a5a8a) : juce::Colour (0xff4aa3ff));
    }
    else if (name == "pitch-shift")
    {
        const juce::Colour note (0xffe8e8ea);
        // The ellipse is added to the group as a bare element and then wrapped in a Shape for its
        // colour and rotation. The group owns the element, so it must not be deleted here.
        auto* head = canvas.group().createNewChildElement ("ellipse");
        head->setAttribute ("cx", "34");
        head->setAttribute ("cy", "66");
        head->setAttribute ("rx", "9");
        head->setAttribute ("ry", "7");
        Shape (*head).fill (note).rotate (-20, 34, 66);
        canvas.line (42, 64, 42, 32).stroke (note, 3);
        // The lower-case q is relative: from the top of the stem at (42, 32) the flag ends at (52,
        // 50).
        canvas.path ("M42 32 q 12 6 10 18").stroke (note, 3).rounded();
        parts.arrow (70, 72, 70, 24, amber);
    }
    else if (name == "mixer")
    {
        for (const auto x : { 28.0f, 48.0f, 68.0f })
        {
            canvas.line (x, 18, x, 78).stroke (darkBody, 5).rounded();
            // The exact float comparison holds because x comes unchanged from the list above. It
            // lifts the middle fader to 30 and leaves the others at 50.
            canvas.rect (x - 8, x == 48.0f ? 30.0f : 50.0f, 16, 10, 2).fill (brightMetal).stroke (ink, 1);
        }
    }
    else if (name == "splitter")
    {
        // The three arrows meet at (46, 48), so the first one's head marks the junction.
        parts.arrow (14, 48, 46, 48, amber);
        parts.arrow (46, 48, 82, 24, amber);
        parts.arrow (46, 48, 82, 72, amber);
    }
    else
        return false;
    return true;
}
} // namespace

void drawNodeIcon (Document& doc, const juce::String& assetId)
{
    // An id such as "a/b/gate" becomes "gate". An id that ends in a slash leaves an empty name,
    // which no group matches, so it gets the chip.
    const auto name = assetId.containsChar ('/') ? assetId.fromLastOccurrenceOf ("/", false, false) : assetId;
    auto canvas = doc.bodyCanvas();
    Parts parts (canvas, ink);
    // The chain stops at the first true, so at most one group draws.
    if (drawTubeIcon (parts, canvas, name) || drawPassiveIcon (parts, canvas, name) ||
        drawAmpHardwareIcon (parts, canvas, name) || drawSemiconductorIcon (parts, canvas, name) ||
        drawEffectIcon (parts, canvas, name))
        return;
    // "opamp" and every unknown block show the same chip.
    parts.chip (48, 4, 34);
}
} // namespace nq::ampsim::vectors
