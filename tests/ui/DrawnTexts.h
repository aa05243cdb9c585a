/*
 * Paints a component off screen and collects the text it draws, so no window is needed.
 * textsDrawnBy supplies the image and the recording context; each glyph is drawn, turned back into
 * a character and then joined to the current run or used to start a new one. The position of the
 * previous glyph decides which, so the result depends on painting order.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace nq::test
{
/** Paints into an image like the software renderer and, on the way, notes the texts drawn: the
    glyphs of one run of text on one line, read back into characters. Spaces show as the gaps
    between glyphs. */
class TextRecordingContext final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit TextRecordingContext (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
        const auto& font = getFont();
        const auto character = characterOf (font, glyph);
        const float x = t.getTranslationX(), y = t.getTranslationY();
        // A run goes on while the baseline moves less than half a pixel, x does not step back and
        // the gap stays below the font height. At height 20, a gap of 4 exceeds 3 and adds a
        // space, while a gap of 25 starts a new text.
        const bool sameRun =
            !texts.isEmpty() && std::abs (y - lastY) < 0.5f && x > lastX - 0.5f && x - lastEnd < font.getHeight();
        if (!sameRun)
            texts.add ({});
        else if (x - lastEnd > font.getHeight() * 0.15f)
            texts.getReference (texts.size() - 1) << ' ';
        texts.getReference (texts.size() - 1) << juce::String::charToString (character);
        lastX = x;
        lastY = y;
        lastEnd = x + font.getStringWidthFloat (juce::String::charToString (character));
    }

    juce::StringArray texts;

private:
    juce::juce_wchar characterOf (const juce::Font& font, int glyph)
    {
        auto* typeface = font.getTypefacePtr().get();
        auto& known = characters[typeface];
        // An empty table means this typeface has not been seen yet, so it is built once per
        // typeface and context.
        if (known.empty() && typeface != nullptr)
        {
            juce::String candidates;
            for (juce::juce_wchar c = 32; c < 127; ++c)
                candidates << juce::String::charToString (c);
            candidates << juce::String::fromUTF8 ("äöüÄÖÜßéèàáâçñ…–—°×·’“”„«»€µ±");
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface->getGlyphPositions (candidates, glyphs, offsets);
            // Glyph i is taken to belong to candidate i. When two candidates share a glyph,
            // emplace keeps the earlier one.
            for (int i = 0; i < glyphs.size() && i < candidates.length(); ++i)
                known.emplace (glyphs[i], candidates[i]);
        }
        const auto found = known.find (glyph);
        // A character outside the candidates reads as a question mark.
        return found != known.end() ? found->second : juce::juce_wchar ('?');
    }

    std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> characters;
    float lastX = 0.0f, lastY = 0.0f, lastEnd = 0.0f;
};

/** The texts a component and its children draw, in painting order. */
inline juce::StringArray textsDrawnBy (juce::Component& component)
{
    // At least one pixel each way, so a component without a size still gets a valid image.
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()),
                       true);
    TextRecordingContext context (image);
    juce::Graphics g (context);
    component.paintEntireComponent (g, false);
    return context.texts;
}
} // namespace nq::test
