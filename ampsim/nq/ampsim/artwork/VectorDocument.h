#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <vector>

// The thin SVG writing layer under every drawing of the rig artwork. Private to the artwork.
namespace nq::ampsim::vectors
{
/** A number as SVG text: to hundredths, no trailing zeros, never "-0". */
juce::String num (float value);
/** "#rrggbb" in lower case; alpha is written separately as an opacity. */
juce::String colourText (juce::Colour colour);
/** Six hex digits, with or without leading "#", as an opaque colour; anything else: fallback. */
juce::Colour parseColour (const juce::var& value, juce::Colour fallback);

/** One element just made by a Canvas; setters change its attributes and chain. */
class Shape
{
public:
    explicit Shape (juce::XmlElement& e) : element (&e) {}

    Shape& fill (const juce::String& paint);
    Shape& fill (juce::Colour colour);
    /** Adds "fill" "none" only when the element has no fill yet. */
    Shape& stroke (juce::Colour colour, float width);
    Shape& dashed (float dash, float gap);
    Shape& data (const juce::String& name, const juce::String& value);
    Shape& rotate (float degrees, float cx, float cy);
    Shape& rounded();

    juce::XmlElement& get() const noexcept { return *element; }

private:
    juce::XmlElement* element;
};

/** Appends shapes to one group of a document; cheap to copy, must not outlive it. */
class Canvas
{
public:
    using Adder = std::function<juce::String (std::unique_ptr<juce::XmlElement>)>;

    Canvas (juce::XmlElement& targetGroup, Adder adder) : target (&targetGroup), add (std::move (adder)) {}

    Shape path (const juce::String& data);
    /** No "rx"/"ry" unless corner is above 0. */
    Shape rect (float x, float y, float w, float h, float corner = 0.0f);
    Shape line (float x1, float y1, float x2, float y2);
    Shape circle (float cx, float cy, float r);
    Shape polygon (const std::vector<juce::Point<float>>& points);
    Shape text (float x, float y, const juce::String& content, float size, juce::Colour colour,
                const juce::String& anchor);
    /** A gradient registered with the document; returns its paint reference. */
    juce::String linear (const std::vector<juce::Colour>& colours, bool vertical);
    juce::String radial (const std::vector<juce::Colour>& colours, float cx, float cy, float r);

    juce::XmlElement& group() const noexcept { return *target; }

private:
    Shape append (const juce::String& tag);

    juce::XmlElement* target;
    Adder add;
};

/** One SVG tree of a generated picture: "svg" > "defs", "g#body" and, on demand, "g#guide". */
struct Document
{
    Document (float width, float height);

    /** Gives a gradient the next id "g0", "g1", ..., keeps it in defs, returns "url(#gN)". */
    Canvas::Adder adder();
    Canvas bodyCanvas() { return Canvas (*body, adder()); }
    /** The guide group above the body, made on first use. */
    Canvas guideCanvas();

    float width;
    float height;
    std::unique_ptr<juce::XmlElement> root;
    juce::XmlElement* defs = nullptr;
    juce::XmlElement* body = nullptr;
    juce::XmlElement* guide = nullptr;
    int nextId = 0;
};

/** The look of one asset as its manifest entry gives it. */
struct Style
{
    juce::Colour colour { 0xff3a3d42 };
    juce::Colour panel { 0xff8e9296 };
    juce::Colour accent { 0xffe8e8ea };
    juce::String material;
    juce::String form;
    juce::String pattern;
    juce::Array<juce::var> speakers; // each (x, y, r) in the cab face's coordinates
};

/** The entry's "style"; defaults for whatever is missing or not a colour. */
Style readStyle (const juce::var& entry);
} // namespace nq::ampsim::vectors
