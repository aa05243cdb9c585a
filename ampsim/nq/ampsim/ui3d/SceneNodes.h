#pragma once

#include "nq/plugins/ui3d/Scene.h"
#include "nq/plugins/ui3d/Textures.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace nq::ampsim::ui3d
{
inline constexpr float pi = 3.14159265f;
inline constexpr float halfPi = 1.5707963f;

/** Linear light of a colour's red, green and blue (alpha ignored). */
inline plugins::ui3d::Vec3 linearColour (juce::Colour colour)
{
    return plugins::ui3d::linearFromSrgb (colour.getARGB() & 0xffffffu);
}

/** The width of one line of text in the font. */
inline float textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

/** A mesh made for one build, held by its nodes only. */
inline std::shared_ptr<const plugins::ui3d::MeshData> ownMesh (plugins::ui3d::MeshData mesh)
{
    return std::make_shared<const plugins::ui3d::MeshData> (std::move (mesh));
}

/** Appends a shown node; returns its index. */
inline int appendNode (plugins::ui3d::Scene& scene, std::shared_ptr<const plugins::ui3d::MeshData> mesh,
                       const plugins::ui3d::Material& material, const plugins::ui3d::Mat4& world)
{
    plugins::ui3d::Node node;
    node.mesh = std::move (mesh);
    node.material = material;
    node.world = world;
    scene.nodes.push_back (std::move (node));
    return static_cast<int> (scene.nodes.size()) - 1;
}
} // namespace nq::ampsim::ui3d
