#pragma once

#include "nq/ampsim/ui3d/SceneNodes.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshData.h"
#include "nq/plugins/ui3d/Parts.h"
#include "nq/plugins/ui3d/Scene.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace nq::ampsim::ui3d::roomnodes
{
using namespace nq::plugins::ui3d;
namespace parts = nq::plugins::ui3d::parts;

/** Appends a shown node with that mesh, material and world matrix. */
inline void addNode (std::vector<Node>& nodes, std::shared_ptr<const MeshData> mesh, const Material& material,
                     const Mat4& world)
{
    Node node;
    node.mesh = std::move (mesh);
    node.material = material;
    node.world = world;
    nodes.push_back (std::move (node));
}

/** One node per piece, at m x the piece's placement. */
inline void addPartTo (std::vector<Node>& nodes, const std::vector<Piece>& pieces, const Mat4& m)
{
    for (const auto& piece : pieces)
        addNode (nodes, piece.mesh, piece.material, m * piece.placement);
}

/** The image as straight RGBA rows from the top. */
inline std::shared_ptr<const ImageData> toImageData (const juce::Image& image)
{
    auto data = std::make_shared<ImageData>();
    data->width = image.getWidth();
    data->height = image.getHeight();
    data->pixels.resize ((size_t)data->width * (size_t)data->height * 4);
    size_t i = 0;
    for (int y = 0; y < data->height; ++y)
        for (int x = 0; x < data->width; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            data->pixels[i++] = c.getRed();
            data->pixels[i++] = c.getGreen();
            data->pixels[i++] = c.getBlue();
            data->pixels[i++] = c.getAlpha();
        }
    return data;
}

/** A plain material: colour, roughness, surface with scale and bump. */
inline Material surfaceMaterial (Vec3 colour, float roughness, Surface surface = Surface::none, float scale = 1.0f,
                                 float bump = 1.0f, bool castsShadow = true)
{
    Material m;
    m.baseColour = colour;
    m.roughness = roughness;
    m.surface = surface;
    m.surfaceScale = scale;
    m.bump = bump;
    m.castsShadow = castsShadow;
    return m;
}
} // namespace nq::ampsim::ui3d::roomnodes
