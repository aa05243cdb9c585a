#pragma once

#include "nq/drums/ui3d/KitMaterials.h"

#include "nq/plugins/ui3d/MeshGenerators.h"

#include <vector>

namespace nq::drums::ui3d
{
/** What one drum of the 3D kit is built from: size, lugs, kind and finish. */
struct DrumSpec
{
    float radius = 0.0f; ///< outer shell radius, m
    float depth = 0.0f; ///< shell depth, m
    std::int32_t lugCount = 0;
    bool kick = false;
    bool snare = false;
    bool wires = false;
    bool heavyHoops = false;
    std::int32_t lugStyle = 0;
    bool centreBead = false;
    bool woodHoops = false;
    Material hardware;
    Material hoop;
    Material shell;
    Material batter;
    Material resonant;
};

/** Where the lugs sit: one pair per position on deep shells, else one lug centred on the shell. */
struct LugLayout
{
    bool twin = false;
    float radius = 0.0f;
    float length = 0.0f;
    float yTop = 0.0f;
    float yBottom = 0.0f;
};

LugLayout lugLayout (const DrumSpec& spec) noexcept;

/** The batter-side hoop's lathe profile. */
std::vector<plugins::ui3d::ProfilePoint> hoopProfile (const DrumSpec& spec);

/** The whole drum in its own frame (axis Y, batter edge at y = 0, shell down to -depth): the rigid
    body into one Part, the batter head (which flexes) into the other. */
void buildDrum (Part& body, Part& heads, const DrumSpec& spec);
} // namespace nq::drums::ui3d
