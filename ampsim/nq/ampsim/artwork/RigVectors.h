#pragma once

#include "nq/plugins/ui/AssetLibrary.h"
#include "nq/plugins/ui/FaceDescription.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace nq::ampsim
{
/** Marks laid over a generated picture for a painter: where code places controls and the
    title, and what must stay free. Never changes the artwork itself. */
struct VectorGuide
{
    juce::String lettering; // name lettering the painting may carry; empty: code sets the name
    juce::Rectangle<float> titleArea; // no title zone when empty
    std::vector<plugins::ui::FaceControl> controls;
    std::map<juce::String, juce::String> labels; // by parameter id; default: the id itself
};

/** The generated SVG of an asset in a state ("up", "down", "on", "off" or empty), drawn in
    its kind's logical size and meant to be shown at twice that; with the guide overlay when
    one is given. None when the library knows no kind for the id. Deterministic. */
std::unique_ptr<juce::XmlElement> createAssetVector (const plugins::ui::AssetLibrary& library,
                                                     const juce::String& assetId, const juce::String& state,
                                                     const VectorGuide* guide = nullptr);

/** createAssetVector without guide, read into a drawable; none when no picture was made. */
std::unique_ptr<juce::Drawable> createAssetDrawable (const plugins::ui::AssetLibrary& library,
                                                     const juce::String& assetId, const juce::String& state);

/** The planned guide of a pedal face from the manifest alone; empty for any other asset. */
VectorGuide plannedPedalGuide (const plugins::ui::AssetLibrary& library, const juce::String& assetId);

/** The whole tree as SVG text: no XML header, attributes unwrapped, "\n" line ends. */
juce::String toSvgText (const juce::XmlElement& element);
} // namespace nq::ampsim
