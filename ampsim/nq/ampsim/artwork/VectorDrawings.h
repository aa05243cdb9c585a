#pragma once

#include "nq/ampsim/artwork/VectorDocument.h"

// The drawing routines of the generated artwork, by kind. Private to the artwork.
namespace nq::ampsim::vectors
{
inline const juce::Colour guideControl { 0xff00d0ff };
inline const juce::Colour guideZone { 0xffff2d6f };
inline const juce::Colour black { 0xff000000 };
inline const juce::Colour white { 0xffffffff };

// Controls: knob caps and their shadow, switches, lamps, LEDs and footswitches. States are
// matched exactly ("down", "on"); anything else is up or dark.
void drawKnob (Document& doc, const Style& style);
void drawKnobShadow (Document& doc);
void drawSwitch (Document& doc, const Style& style, const juce::String& state);
void drawLamp (Document& doc, const Style& style, const juce::String& state);
void drawLed (Document& doc, const Style& style, const juce::String& state);
void drawFootswitch (Document& doc, const Style& style, const juce::String& state);

// Surfaces shared by the faces and the generator's own pictures.
void drawMaterial (Canvas& canvas, juce::Rectangle<float> area, const juce::String& material, juce::Colour colour,
                   juce::Colour second, juce::Random& random);
void shade (Canvas& canvas, juce::Rectangle<float> area, float corner, float strength);
void screw (Canvas& canvas, float x, float y, float radius);
/** A labelled guide zone; its rectangle carries the name and note as data. */
void zone (Canvas& canvas, juce::Rectangle<float> area, const juce::String& name, const juce::String& note);

// Device faces and tiles.
void drawAmpThumb (Document& doc, const Style& style, juce::Random& random);
void drawPedalThumb (Document& doc, const Style& style);
void drawCabFace (Document& doc, const Style& style, juce::Random& random);
void drawPedalFace (Document& doc, const juce::String& kind, const Style& style, juce::Random& random);
} // namespace nq::ampsim::vectors

namespace nq::ampsim::vectors
{
// Seamless tiles and the word mark.
void drawTexture (Document& doc, const juce::String& assetId, const Style& style);
void drawBuilderBackground (Document& doc, const juce::String& assetId, const Style& style);
void drawBrand (Document& doc, const Style& style);
/** A juce::Random seeded from the id, the same for every run. */
juce::Random randomFor (const juce::String& assetId);
/** The builder block icon of the type named after the id's last "/" (or the whole id). */
void drawNodeIcon (Document& doc, const juce::String& assetId);
} // namespace nq::ampsim::vectors
