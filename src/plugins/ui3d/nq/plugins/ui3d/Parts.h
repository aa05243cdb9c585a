#pragma once

#include "nq/plugins/ui3d/MeshCache.h"

#include <string>
#include <vector>

/** Ready-made panel hardware as lists of pieces. A part stands out along its local +Z from the
    panel plane z = 0, its top is +Y; sizes are part units times the scale k. Meshes come from the
    mesh cache, so parts of one style and size share them. */
namespace nq::plugins::ui3d::parts
{
/** Styles "skirt", "chicken", "dome", "machined"; any other gives the pointer knob, "ribbed"
    with ribs. */
std::vector<Piece> knob (const std::string& style, Vec3 bodyColour, Vec3 accentColour, bool metallicBody, float scale);
/** "rocker" gives the rocker bezel; any other style the toggle's nut and collar. */
std::vector<Piece> switchBase (const std::string& style, float scale);
std::vector<Piece> switchLever (const std::string& style, Vec3 colour, float scale);
/** Height of the lever's pivot above the panel. */
float switchPivot (const std::string& style, float scale);
/** Lever angle about X for position -1, 0 or +1. */
float switchTilt (const std::string& style, int position);
std::vector<Piece> footswitchBase (Vec3 colour, float scale);
std::vector<Piece> footswitchCap (Vec3 colour, float scale);
/** A panel jack at its fixed size. */
std::vector<Piece> jack();
std::vector<Piece> led (Vec3 colour, bool lit, float scale);
/** "ring" gives the ring lamp; any other style the jewel. */
std::vector<Piece> lamp (const std::string& style, Vec3 colour, bool lit, float scale);
std::vector<Piece> screw (float scale);

/** The cache key of a piece: name, style and the scale with seven decimals, of any length. */
std::string keyFor (const std::string& pieceName, const std::string& style, float scale);
} // namespace nq::plugins::ui3d::parts
