/*
 * Draws asset pictures as SVG from the library's data. createAssetVector looks up the asset's kind
 * for the canvas size, reads the style, seeds a random generator from the id and lets drawBody
 * pick the drawing routine by kind name. A guide, when given, is laid over the body with zones and
 * control marks that carry their meaning in data attributes. createAssetDrawable turns the result
 * into a JUCE drawable, and toSvgText turns an element into text. plannedPedalGuide supplies a
 * guide for pedal faces from the asset alone, without a module.
 */
#include "nq/ampsim/artwork/RigVectors.h"

#include "nq/ampsim/artwork/VectorDrawings.h"

namespace nq::ampsim
{
using namespace vectors;
using plugins::ui::FaceControl;

namespace
{

// Covering strips of 24 units frame the panel at top and bottom. The materials go first, since the
// edge lines and screws lie on top of them. The three drawMaterial calls draw on one generator in
// turn, so changing their order changes the grain of the picture.
void drawAmpFace (Document& doc, const Style& style, juce::Random& random)
{
    auto canvas = doc.bodyCanvas();
    const auto W = doc.width, H = doc.height;
    const auto coveringName = style.pattern == "tweed" ? "tweed" : "tolex";
    drawMaterial (canvas, { 0, 0, W, 24 }, coveringName, style.colour, style.colour.darker (0.4f), random);
    drawMaterial (canvas, { 0, H - 24, W, 24 }, coveringName, style.colour, style.colour.darker (0.4f), random);
    drawMaterial (canvas, { 0, 24, W, H - 48 }, style.material, style.panel, style.accent, random);
    canvas.rect (0, 24, W, 3).fill (black.withAlpha (0.35f));
    canvas.rect (0, H - 27, W, 3).fill (white.withAlpha (0.12f));
    canvas.line (0, 25.5f, W, 25.5f).stroke (style.accent.withAlpha (0.8f), 1.5f);
    canvas.line (0, H - 25.5f, W, H - 25.5f).stroke (style.accent.withAlpha (0.8f), 1.5f);
    // Spans 300 to 1150, the same stretch over which ampFace spreads its controls, and runs above
    // the knobs: one of size 80 at y 170 begins at y 130.
    canvas.line (300, 112, 1150, 112).stroke (style.accent.withAlpha (0.45f), 1.5f);
    for (const auto p : { juce::Point<float> (14, 44), { 14, H - 44 }, { W - 14, 44 }, { W - 14, H - 44 } })
        screw (canvas, p.x, p.y, 5);
}

void drawAmpBack (Document& doc, const Style& style, juce::Random& random)
{
    auto canvas = doc.bodyCanvas();
    const auto W = doc.width, H = doc.height;
    drawMaterial (canvas, { 0, 0, W, 16 }, "tolex", style.colour, style.colour, random);
    drawMaterial (canvas, { 0, H - 16, W, 16 }, "tolex", style.colour, style.colour, random);
    drawMaterial (canvas, { 0, 16, W, H - 32 }, "metal", juce::Colour (0xff7a7e84), style.accent, random);
    // Slots 16 wide repeat every 28 units, leaving gaps of 12. The upper row ends at y 50 and the
    // lower one starts at 166, so both stay clear of the band from 60 to 160 that drawKindMarks
    // reserves for jacks and switches.
    for (float x = 40; x < W - 40; x += 28)
    {
        canvas.rect (x, 24, 16, 26, 4).fill (black.withAlpha (0.75f));
        canvas.rect (x, 166, 16, 12, 4).fill (black.withAlpha (0.75f));
    }
    screw (canvas, 12, H / 2, 5);
    screw (canvas, W - 12, H / 2, 5);
}

// Shows the cabinet as a box: the side and top are the front's edges shifted by 14 to the right
// and 8 up. They are drawn before the front, whose rounded corners then lie over them.
void drawCabThumb (Document& doc, const Style& style)
{
    auto canvas = doc.bodyCanvas();
    const auto c = style.colour;
    canvas.polygon ({ { 76, 14 }, { 90, 6 }, { 90, 82 }, { 76, 90 } }).fill (c.darker (0.5f));
    canvas.polygon ({ { 6, 14 }, { 20, 6 }, { 90, 6 }, { 76, 14 } }).fill (c.brighter (0.2f));
    canvas.rect (6, 14, 70, 76, 4).fill (c);
    canvas.rect (12, 20, 58, 64, 2).fill (style.panel);
    for (const auto& s : style.speakers)
    {
        const auto x = (float)s[0], y = (float)s[1], r = (float)s[2];
        // Maps speaker positions from a 512 unit square starting at (44, 44) to the 58 x 64
        // grille. A speaker at (300, 300) with radius 100 lands at (41, 52), the middle of the
        // grille, with a radius of about 11.3. The radius uses the horizontal scale alone, so the
        // speaker stays a circle although the grille is taller than wide.
        canvas.circle (12 + (x - 44) * 58 / 512, 20 + (y - 44) * 64 / 512, r * 58 / 512).fill (black.withAlpha (0.25f));
    }
    shade (canvas, { 6, 14, 70, 76 }, 4, 1);
}

// Chooses the drawing routine by the library's kind name. A kind without a branch draws nothing
// and still yields a document of the right size, so a new kind in the manifest needs a branch here
// to become visible. The id is passed on where the picture depends on the single asset as well as
// its style.
void drawBody (Document& doc, const juce::String& kind, const juce::String& id, const Style& style,
               const juce::String& state, juce::Random& random)
{
    if (kind == "amp-face")
        drawAmpFace (doc, style, random);
    else if (kind == "amp-back")
        drawAmpBack (doc, style, random);
    else if (kind == "amp-thumb")
        drawAmpThumb (doc, style, random);
    else if (kind == "cab-face")
        drawCabFace (doc, style, random);
    else if (kind == "cab-thumb")
        drawCabThumb (doc, style);
    else if (kind.startsWith ("pedal-face") || kind == "pedal-template")
        drawPedalFace (doc, kind, style, random);
    else if (kind == "pedal-thumb")
        drawPedalThumb (doc, style);
    else if (kind == "knob")
        drawKnob (doc, style);
    else if (kind == "knob-shadow")
        drawKnobShadow (doc);
    else if (kind == "switch")
        drawSwitch (doc, style, state);
    else if (kind == "lamp")
        drawLamp (doc, style, state);
    else if (kind == "led")
        drawLed (doc, style, state);
    else if (kind == "footswitch")
        drawFootswitch (doc, style, state);
    else if (kind == "texture")
        drawTexture (doc, id, style);
    else if (kind == "builder-background")
        drawBuilderBackground (doc, id, style);
    else if (kind == "node-icon")
        drawNodeIcon (doc, id);
    else if (kind == "brand")
        drawBrand (doc, style);
}

juce::String kindText (FaceControl::Kind kind)
{
    // Indexed by the enum's value, so the names must stay in the order of FaceControl::Kind. A
    // value outside the table gives an empty text.
    static const char* const names[] = { "knob", "toggle", "selector", "footswitch", "led", "lamp", "treadle" };
    const auto index = (int)kind;
    return index >= 0 && index < 7 ? names[index] : "";
}

// Marks the area left after a margin of m on each side: a 96 x 96 icon with a margin of 8 keeps 80
// x 80.
void contentMargin (Canvas& canvas, float W, float H, float m)
{
    canvas.rect (m, m, W - 2 * m, H - 2 * m)
        .stroke (guideZone, 1)
        .dashed (4, 3)
        .data ("zone", "content")
        .data ("note", "keep the object inside, margin transparent");
}

// Adds the marks that follow from the kind alone, before any control is known. Kinds without a
// branch, such as lamps and LEDs, get none. The coordinates repeat those of the face builders and
// must be changed together with them.
void drawKindMarks (Document& doc, Canvas& canvas, const juce::String& kind, const Style& style)
{
    const auto W = doc.width, H = doc.height;
    if (kind == "amp-face")
    {
        zone (canvas, { 0, 0, W, 24 }, "covering", "visible tolex/tweed, 24 px");
        zone (canvas, { 0, H - 24, W, 24 }, "covering", "visible tolex/tweed, 24 px");
        // Covers y 120 to 230. A knob of size 80 at y 170 ends at 210 and its guide label sits at
        // 221, so both fit.
        zone (canvas, { 300, 120, 850, 110 }, "controls", "keep free, code places knobs on y = 170");
    }
    else if (kind == "amp-back")
    {
        zone (canvas, { 0, 60, W, 100 }, "controls", "keep free for jacks and switches");
    }
    else if (kind == "pedal-face-treadle")
    {
        zone (canvas, { 20, 40, W - 40, 300 }, "treadle", "part of the image");
        zone (canvas, { W - 36, 12, 24, 24 }, "led", "keep free");
    }
    else if (kind == "pedal-face" || kind == "pedal-face-wide")
    {
        // The wide face needs 20 units more for its second row: a knob of size 46 at y 124 has its
        // label at y 158, inside the zone's end at 170.
        zone (canvas, { 6, 30, W - 12, kind == "pedal-face-wide" ? 140.0f : 120.0f }, "knobs", "keep free");
        // Covers y 250 to 330, which holds the LED of size 16 at y 258 (250 to 266) and the
        // footswitch of size 56 at y 300 (272 to 328).
        zone (canvas, { 6, 250, W - 12, 80 }, "footswitch", "keep free, code places LED and footswitch");
    }
    else if (kind == "pedal-template")
    {
        zone (canvas, { 6, 30, W - 12, 120 }, "knobs", "keep free");
        zone (canvas, { 6, 160, W - 12, 80 }, "title", "name set by code, tinted by code");
        zone (canvas, { 6, 250, W - 12, 80 }, "footswitch", "keep free");
    }
    else if (kind == "cab-face")
    {
        for (const auto& s : style.speakers)
        {
            // Each speaker entry is centre x, centre y and radius, in the units of the face.
            const auto x = (float)s[0], y = (float)s[1], r = (float)s[2];
            canvas.circle (x, y, r)
                .stroke (guideControl, 1.5f)
                .dashed (6, 4)
                .data ("speaker", num (x) + "," + num (y))
                .data ("size", num (2 * r));
            canvas.line (x - 10, y, x + 10, y).stroke (guideControl, 1.5f);
            canvas.line (x, y - 10, x, y + 10).stroke (guideControl, 1.5f);
            canvas.text (x, y + 22, "speaker centre (mic target)", 11, guideControl, "middle");
        }
    }
    else if (kind == "knob")
    {
        // Half the width serves as the centre on both axes, so knob images are taken to be square.
        const auto c = W / 2;
        canvas.line (c - 6, c, c + 6, c).stroke (guideControl, 1);
        canvas.line (c, c - 6, c, c + 6).stroke (guideControl, 1);
        // This is 30 times the cosine of 45 degrees, which puts the arc's ends at the lower left
        // and lower right of a circle of radius 30. The flags 1 1 select the long way round over
        // the top, the 270 degrees a knob turns.
        const auto d = 21.213203f;
        canvas.path ("M" + num (c - d) + " " + num (c + d) + " A30 30 0 1 1 " + num (c + d) + " " + num (c + d))
            .stroke (guideZone, 1)
            .dashed (3, 3)
            .data ("note", "rotated by code -135..+135 degrees, pointer must face up");
    }
    else if (kind == "amp-thumb" || kind == "node-icon")
    {
        contentMargin (canvas, W, H, 8);
    }
    else if (kind == "cab-thumb")
    {
        contentMargin (canvas, W, H, 6);
    }
    else if (kind == "pedal-thumb")
    {
        contentMargin (canvas, W, H, 4);
    }
    else if (kind == "texture" || kind == "builder-background")
    {
        canvas.rect (0, 0, W, H)
            .stroke (guideZone, 2)
            .dashed (8, 6)
            .data ("zone", "tile")
            .data ("note", "seamless: edges must match");
    }
}

// Writes to the guide canvas, apart from the body. Zones come first, so the control marks lie over
// them.
void drawGuide (Document& doc, const juce::String& kind, const Style& style, const VectorGuide& guide)
{
    auto canvas = doc.guideCanvas();
    drawKindMarks (doc, canvas, kind, style);

    // An empty title area means that no title is planned, and the zone is left out.
    if (guide.titleArea.getWidth() > 0 && guide.titleArea.getHeight() > 0)
        zone (canvas, guide.titleArea, "title",
              "name lettering allowed: " +
                  (guide.lettering.isNotEmpty() ? guide.lettering : juce::String ("name set by code")));

    for (const auto& control : guide.controls)
    {
        // Controls without an entry in the label map show their parameter id instead.
        const auto found = guide.labels.find (control.parameterId);
        const auto label = found != guide.labels.end() ? found->second : control.parameterId;
        const auto x = control.x, y = control.y, size = control.size;
        if (control.kind == FaceControl::Kind::treadle)
        {
            const auto& a = control.bounds;
            canvas.rect (a.getX(), a.getY(), a.getWidth(), a.getHeight())
                .stroke (guideControl, 1.5f)
                .dashed (4, 3)
                .data ("control", control.parameterId)
                .data ("kind", "treadle");
            // A treadle is described by its bounds; it needs neither the centre cross nor a label.
            continue;
        }
        // Kept for the label below, which must clear the mark's real height. Switches are taller
        // than wide: a size of 24 gives a height of 40, so the label sits 31 units below the
        // centre.
        auto markHeight = size;
        if (control.kind == FaceControl::Kind::toggle || control.kind == FaceControl::Kind::selector)
        {
            markHeight = size * 5 / 3;
            canvas.rect (x - size / 2, y - markHeight / 2, size, markHeight, 3)
                .fill (guideControl.withAlpha (0.12f))
                .stroke (guideControl, 1.5f)
                .data ("control", control.parameterId)
                .data ("kind", kindText (control.kind))
                .data ("asset", control.assetId);
        }
        else
        {
            canvas.circle (x, y, size / 2)
                .fill (guideControl.withAlpha (0.12f))
                .stroke (guideControl, 1.5f)
                .data ("control", control.parameterId)
                .data ("kind", kindText (control.kind))
                .data ("asset", control.assetId)
                .data ("size", num (size));
        }
        canvas.line (x - 4, y, x + 4, y).stroke (guideControl, 1);
        canvas.line (x, y - 4, x, y + 4).stroke (guideControl, 1);
        // LEDs, lamps and footswitches get no written label; their parameter is still named in the
        // data attributes.
        if (control.kind == FaceControl::Kind::knob || control.kind == FaceControl::Kind::toggle ||
            control.kind == FaceControl::Kind::selector)
            canvas.text (x, y + markHeight / 2 + 11, label, 9, guideControl, "middle");
    }
}

// Sets the position along with the binding; bounds stay at their default, so a treadle must get
// its own afterwards.
FaceControl plannedControl (FaceControl::Kind kind, const juce::String& parameterId, float x, float y, float size,
                            const juce::String& assetId)
{
    FaceControl control;
    control.kind = kind;
    control.parameterId = parameterId;
    control.x = x;
    control.y = y;
    control.size = size;
    control.assetId = assetId;
    return control;
}
} // namespace

std::unique_ptr<juce::XmlElement> createAssetVector (const plugins::ui::AssetLibrary& library,
                                                     const juce::String& assetId, const juce::String& state,
                                                     const VectorGuide* guide)
{
    // An id unknown to the library has no canvas size and gives null, which callers must expect.
    const auto* kind = library.kindOf (assetId);
    if (kind == nullptr)
        return nullptr;

    const auto style = readStyle (library.getAssetInfo (assetId));
    // Fixed per id, so a picture's random details never change between runs.
    auto random = randomFor (assetId);
    Document doc ((float)kind->width, (float)kind->height);
    drawBody (doc, kind->name, assetId, style, state, random);
    if (guide != nullptr)
        drawGuide (doc, kind->name, style, *guide);
    // Unused definitions are removed so that the SVG has no empty element. The call also deletes
    // the element, so nothing may be drawn through doc after this point.
    if (doc.defs->getNumChildElements() == 0)
        doc.root->removeChildElement (doc.defs, true);
    // The root is a member of doc, not a local variable, so ownership has to be moved out
    // explicitly.
    return std::move (doc.root);
}

std::unique_ptr<juce::Drawable> createAssetDrawable (const plugins::ui::AssetLibrary& library,
                                                     const juce::String& assetId, const juce::String& state)
{
    const auto svg = createAssetVector (library, assetId, state);
    // Null comes back for an unknown id, and also when JUCE cannot make a drawable from the SVG.
    return svg != nullptr ? juce::Drawable::createFromSVG (*svg) : nullptr;
}

// Plans a typical control layout from the asset's size and kind, with invented parameter ids: an
// asset ending in "/fuzz" gets "fuzz.knob1", "fuzz.knob2" and so on. Kinds that are not pedal
// faces, "pedal-template" among them, get an empty guide.
VectorGuide plannedPedalGuide (const plugins::ui::AssetLibrary& library, const juce::String& assetId)
{
    const auto* kind = library.kindOf (assetId);
    if (kind == nullptr || !kind->name.startsWith ("pedal-face"))
        return {};

    VectorGuide guide;
    const auto W = (float)kind->width;
    // Becomes the allowed lettering in the title zone's note; when it is empty, drawGuide writes
    // "name set by code".
    guide.lettering = library.getAssetInfo (assetId)["subject"].toString();
    const auto name = assetId.fromLastOccurrenceOf ("/", false, false);

    if (kind->name == "pedal-face-treadle")
    {
        guide.titleArea = { 10, 345, W - 20, 30 };
        // The position can stay at 0 because drawGuide uses the bounds of a treadle and not its x
        // and y.
        auto treadle = plannedControl (FaceControl::Kind::treadle, name + ".position", 0, 0, 48, {});
        treadle.bounds = { 20, 40, W - 40, 300 };
        guide.controls.push_back (treadle);
        guide.controls.push_back (plannedControl (FaceControl::Kind::led, name + ".bypass", W - 24, 24, 16, "led/red"));
        return guide;
    }

    guide.titleArea = { 10, 175, W - 20, 50 };
    const auto wide = W > 250;
    // A wide face is planned with two rows of four and two knobs, a narrow one with a single row
    // of three.
    const auto count = wide ? 6 : 3, perRow = wide ? 4 : 3;
    const auto size = wide ? 46.0f : 60.0f;
    for (int i = 0; i < count; ++i)
    {
        const auto row = i / perRow, column = i % perRow;
        // The last row is centred by its own count. At a width of 300 the first row lies at x 45,
        // 115, 185 and 255, the second at 80 and 220.
        const auto inRow = juce::jmin (perRow, count - perRow * row);
        const auto x = 10 + ((float)column + 0.5f) * (W - 20) / (float)inRow;
        const auto y = wide ? (row == 0 ? 52.0f : 124.0f) : 80.0f;
        const auto id = name + ".knob" + juce::String (i + 1);
        guide.controls.push_back (plannedControl (FaceControl::Kind::knob, id, x, y, size, "knob/morrin-black"));
        // Keyed by the same id as the control, which is how drawGuide finds the label.
        guide.labels[id] = "Knob " + juce::String (i + 1);
    }
    // The LED and the footswitch share one bypass id and have the sizes and places that pedalFace
    // gives them.
    guide.controls.push_back (plannedControl (FaceControl::Kind::led, name + ".bypass", W / 2, 258, 16, "led/red"));
    guide.controls.push_back (
        plannedControl (FaceControl::Kind::footswitch, name + ".bypass", W / 2, 300, 56, "footswitch/chrome"));
    return guide;
}

juce::String toSvgText (const juce::XmlElement& element)
{
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    // JUCE wraps long attribute lists at this length; the high limit keeps an element's attributes
    // on one line, and the fixed newline gives the same text on every platform.
    format.lineWrapLength = 100000;
    format.newLineChars = "\n";
    return element.toString (format);
}
} // namespace nq::ampsim
