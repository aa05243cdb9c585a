/*
 * Writes SVG as a tree of XML elements and turns numbers, colours and manifest styles into the
 * values it needs. A Document owns the tree; a Canvas appends elements to one of its groups and
 * returns a Shape, whose chained setters write attributes straight onto the element. A gradient is
 * built by the Canvas, stored in the defs through the document's adder and comes back as the text
 * to pass to fill. Canvas and Shape hold plain pointers, so neither may be used after the Document
 * is gone.
 */
#include "nq/ampsim/artwork/VectorDocument.h"

#include <cmath>

namespace nq::ampsim::vectors
{
juce::String num (float value)
{
    const auto rounded = std::round (value * 100.0f) / 100.0f;
    auto text = juce::String (rounded, 2);
    // Zeros are dropped only after a decimal point, otherwise 100 could shrink to 1. So 2.50
    // becomes 2.5, and 3.00 loses its zeros and then the point.
    if (text.containsChar ('.'))
    {
        while (text.endsWithChar ('0'))
            text = text.dropLastCharacters (1);
        if (text.endsWithChar ('.'))
            text = text.dropLastCharacters (1);
    }
    // A small negative such as -0.004 rounds to negative zero, whose text can come down to "-0".
    return text == "-0" ? juce::String ("0") : text;
}

juce::String colourText (juce::Colour colour) { return "#" + colour.toDisplayString (false).toLowerCase(); }

juce::Colour parseColour (const juce::var& value, juce::Colour fallback)
{
    // A number's digits are not a colour, even when there are six of them.
    if (!value.isString())
        return fallback;
    auto text = value.toString();
    while (text.startsWithChar ('#'))
        text = text.substring (1);
    // Short three-digit forms and eight-digit ones with alpha are refused too.
    if (text.length() != 6 || !text.containsOnly ("0123456789abcdefABCDEF"))
        return fallback;
    // The text is read as alpha, red, green, blue; without the leading ff the colour would be
    // fully transparent.
    return juce::Colour::fromString ("ff" + text);
}

namespace
{
void setOpacity (juce::XmlElement& e, const char* name, juce::Colour colour)
{
    // SVG treats a missing opacity as 1, so opaque colours need no attribute. An alpha of 128 is
    // written as 0.5.
    if (colour.getAlpha() < 255)
        e.setAttribute (name, num (colour.getAlpha() / 255.0f));
}

std::unique_ptr<juce::XmlElement> withStops (std::unique_ptr<juce::XmlElement> gradient,
                                             const std::vector<juce::Colour>& colours)
{
    const auto count = colours.size();
    for (size_t i = 0; i < count; ++i)
    {
        auto* stop = gradient->createNewChildElement ("stop");
        // Spreads the stops evenly: three colours sit at 0, 0.5 and 1. A single colour gets 0,
        // which avoids dividing by zero.
        stop->setAttribute ("offset", num (count > 1 ? (float)i / (float)(count - 1) : 0.0f));
        stop->setAttribute ("stop-color", colourText (colours[i]));
        setOpacity (*stop, "stop-opacity", colours[i]);
    }
    return gradient;
}
} // namespace

// Takes ready paint text, such as the reference returned by linear or radial, and writes no
// opacity.
Shape& Shape::fill (const juce::String& paint)
{
    element->setAttribute ("fill", paint);
    return *this;
}

Shape& Shape::fill (juce::Colour colour)
{
    element->setAttribute ("fill", colourText (colour));
    setOpacity (*element, "fill-opacity", colour);
    return *this;
}

Shape& Shape::stroke (juce::Colour colour, float width)
{
    element->setAttribute ("stroke", colourText (colour));
    element->setAttribute ("stroke-width", num (width));
    setOpacity (*element, "stroke-opacity", colour);
    // SVG fills shapes black by default, so an outline needs an explicit "none". Fill and stroke
    // may come in either order, since a later fill replaces it.
    if (!element->hasAttribute ("fill"))
        element->setAttribute ("fill", "none");
    return *this;
}

Shape& Shape::dashed (float dash, float gap)
{
    element->setAttribute ("stroke-dasharray", num (dash) + " " + num (gap));
    return *this;
}

Shape& Shape::data (const juce::String& name, const juce::String& value)
{
    element->setAttribute ("data-" + name, value);
    return *this;
}

Shape& Shape::rotate (float degrees, float cx, float cy)
{
    // Sets the whole transform, so a second call replaces the first rotation instead of adding to
    // it.
    element->setAttribute ("transform", "rotate(" + num (degrees) + " " + num (cx) + " " + num (cy) + ")");
    return *this;
}

Shape& Shape::rounded()
{
    element->setAttribute ("stroke-linecap", "round");
    element->setAttribute ("stroke-linejoin", "round");
    return *this;
}

// The new element goes last in the group, so it is painted over its earlier siblings; the tree
// owns it.
Shape Canvas::append (const juce::String& tag) { return Shape (*target->createNewChildElement (tag)); }

Shape Canvas::path (const juce::String& data)
{
    auto shape = append ("path");
    shape.get().setAttribute ("d", data);
    return shape;
}

Shape Canvas::rect (float x, float y, float w, float h, float corner)
{
    auto shape = append ("rect");
    auto& e = shape.get();
    e.setAttribute ("x", num (x));
    e.setAttribute ("y", num (y));
    e.setAttribute ("width", num (w));
    e.setAttribute ("height", num (h));
    if (corner > 0.0f)
    {
        e.setAttribute ("rx", num (corner));
        e.setAttribute ("ry", num (corner));
    }
    return shape;
}

Shape Canvas::line (float x1, float y1, float x2, float y2)
{
    auto shape = append ("line");
    auto& e = shape.get();
    e.setAttribute ("x1", num (x1));
    e.setAttribute ("y1", num (y1));
    e.setAttribute ("x2", num (x2));
    e.setAttribute ("y2", num (y2));
    return shape;
}

Shape Canvas::circle (float cx, float cy, float r)
{
    auto shape = append ("circle");
    auto& e = shape.get();
    e.setAttribute ("cx", num (cx));
    e.setAttribute ("cy", num (cy));
    e.setAttribute ("r", num (r));
    return shape;
}

Shape Canvas::polygon (const std::vector<juce::Point<float>>& points)
{
    // Written as a closed path: (0, 0), (10, 0), (5, 8) gives "M0 0 L10 0 L5 8 Z".
    juce::String data;
    for (size_t i = 0; i < points.size(); ++i)
        data << (i == 0 ? "M" : " L") << num (points[i].x) << " " << num (points[i].y);
    return path (data + " Z");
}

Shape Canvas::text (float x, float y, const juce::String& content, float size, juce::Colour colour,
                    const juce::String& anchor)
{
    auto shape = append ("text");
    auto& e = shape.get();
    e.setAttribute ("x", num (x));
    e.setAttribute ("y", num (y));
    e.setAttribute ("font-family", "sans-serif");
    e.setAttribute ("font-size", num (size));
    e.setAttribute ("text-anchor", anchor);
    // Added as a text node, so characters such as "&" are escaped when the tree is written out.
    // The y given above is the baseline, not the top.
    e.addTextElement (content);
    shape.fill (colour);
    return shape;
}

juce::String Canvas::linear (const std::vector<juce::Colour>& colours, bool vertical)
{
    auto gradient = std::make_unique<juce::XmlElement> ("linearGradient");
    // Coordinates from 0 to 1 are fractions of the painted shape's bounding box, SVG's default, so
    // the gradient fits a shape of any size. Each call registers a new gradient, even for equal
    // colours.
    gradient->setAttribute ("x1", "0");
    gradient->setAttribute ("y1", "0");
    gradient->setAttribute ("x2", vertical ? "0" : "1");
    gradient->setAttribute ("y2", vertical ? "1" : "0");
    return add (withStops (std::move (gradient), colours));
}

juce::String Canvas::radial (const std::vector<juce::Colour>& colours, float cx, float cy, float r)
{
    auto gradient = std::make_unique<juce::XmlElement> ("radialGradient");
    gradient->setAttribute ("cx", num (cx));
    gradient->setAttribute ("cy", num (cy));
    gradient->setAttribute ("r", num (r));
    return add (withStops (std::move (gradient), colours));
}

Document::Document (float w, float h) : width (w), height (h), root (std::make_unique<juce::XmlElement> ("svg"))
{
    root->setAttribute ("xmlns", "http://www.w3.org/2000/svg");
    // Doubles the shown size while the viewBox keeps drawing coordinates logical: 100 by 50 gives
    // 200 by 100 around "0 0 100 50".
    root->setAttribute ("width", juce::String (juce::roundToInt (2.0f * w)));
    root->setAttribute ("height", juce::String (juce::roundToInt (2.0f * h)));
    root->setAttribute ("viewBox",
                        "0 0 " + juce::String (juce::roundToInt (w)) + " " + juce::String (juce::roundToInt (h)));
    defs = root->createNewChildElement ("defs");
    body = root->createNewChildElement ("g");
    body->setAttribute ("id", "body");
}

Canvas::Adder Document::adder()
{
    // The function captures this document's address, so a Canvas must not be used after the
    // document is moved or destroyed.
    return [this] (std::unique_ptr<juce::XmlElement> gradient)
    {
        // The counter belongs to the document, so ids stay unique across its body and guide
        // canvases.
        const auto id = "g" + juce::String (nextId++);
        gradient->setAttribute ("id", id);
        // Ownership passes to the defs element here.
        defs->addChildElement (gradient.release());
        return "url(#" + id + ")";
    };
}

Canvas Document::guideCanvas()
{
    if (guide == nullptr)
    {
        // Created after the body and therefore painted over it; later calls share this group.
        guide = root->createNewChildElement ("g");
        guide->setAttribute ("id", "guide");
    }
    return Canvas (*guide, adder());
}

Style readStyle (const juce::var& entry)
{
    // A missing style yields an empty value, and so do lookups in it: colours then keep the
    // defaults of Style and the texts stay empty.
    const auto s = entry["style"];
    Style style;
    style.colour = parseColour (s["colour"], style.colour);
    style.panel = parseColour (s["panel"], style.panel);
    style.accent = parseColour (s["accent"], style.accent);
    style.material = s["material"].toString();
    style.form = s["form"].toString();
    style.pattern = s["pattern"].toString();
    // Null unless the value is an array, in which case the speaker list stays empty.
    if (const auto* list = s["speakers"].getArray())
        style.speakers = *list;
    return style;
}
} // namespace nq::ampsim::vectors
